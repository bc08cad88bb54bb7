#pragma once

#include "ui/kit/OneLineLabel.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace test {

// Whether a text line shows whole: the rows of device pixels its ink takes when a widget draws it, against
// the same text painted in the same font with room all round. A widget that cuts the tops of accented
// capitals ("Í" read as "İ") inks fewer rows than the text has.

// The rows of an image that hold ink (any pixel not fully transparent).
struct InkRows {
    int first = -1;
    int last = -1;
    int count() const { return first < 0 ? 0 : last - first + 1; }
};

inline InkRows inkRows(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    InkRows rows;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                if (rows.first < 0)
                    rows.first = y;
                rows.last = y;
                break;
            }
        }
    }
    return rows;
}

// `widget` as it draws itself on a transparent image at `ratio` device pixels to the pixel, clipped to its
// rectangle as on the screen (no background, no children).
inline QImage drawnAlone(QWidget *widget, qreal ratio)
{
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget->render(&image, {}, {}, QWidget::RenderFlags());
    return image;
}

// `text` painted in `font` at `ratio` with a line's height of room above and below it.
inline QImage drawnWhole(const QString &text, const QFont &font, qreal ratio)
{
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(text) + 2 * metrics.height(), 3 * metrics.height());
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(metrics.height(), metrics.height() + metrics.ascent()), text);
    return image;
}

// The one-line labels shown under `root` that, drawn at `ratio`, ink fewer rows than their text, or that the
// widgets around them cut at the top or bottom.
inline QStringList linesCutShort(QWidget *root, qreal ratio)
{
    QStringList found;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(root) || label->text().isEmpty() || label->wordWrap() ||
            label->textFormat() == Qt::RichText || label->text().contains(QLatin1Char('\n')))
            continue;
        const auto *oneLine = qobject_cast<const OneLineLabel *>(label);
        const QString shown = oneLine ? oneLine->shownText() : label->text();
        const int drawn = inkRows(drawnAlone(label, ratio)).count();
        const int whole = inkRows(drawnWhole(shown, label->font(), ratio)).count();
        if (drawn != whole)
            found << QStringLiteral("\"%1\" inks %2 of its %3 rows in a line %4 px high")
                         .arg(shown)
                         .arg(drawn)
                         .arg(whole)
                         .arg(label->height());
        QRect kept(label->mapTo(root, QPoint(0, 0)), label->size());
        for (QWidget *up = label->parentWidget(); up && up != root; up = up->parentWidget())
            kept &= QRect(up->mapTo(root, QPoint(0, 0)), up->size());
        kept &= root->rect();
        if (kept.height() < label->height())
            found << QStringLiteral("\"%1\" shows %2 of its %3 px height")
                         .arg(shown)
                         .arg(kept.height())
                         .arg(label->height());
    }
    return found;
}

} // namespace test
