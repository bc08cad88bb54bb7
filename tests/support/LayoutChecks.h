#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QRect>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QWidget>

#include "ui/kit/PaintedTexts.h"

#include <algorithm>

namespace test {

// Geometry checks of laid-out pages: a page is never wider than the view that shows it, and no text on it is
// cut short other than with "…".

// Runs the layouts that are waiting, and those they set off in turn, so that what the test reads of the
// widgets' places is what the screen shows.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// Where `widget` lies, in the coordinates of `ancestor`.
inline QRect rectIn(const QWidget *widget, const QWidget *ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// A widget's class, name, text (of a label) and place on the screen, for failure messages.
inline QString describe(const QWidget *widget)
{
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text().left(30);
    return QStringLiteral("%1 \"%2\" %3 at %4,%5 %6x%7")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text)
        .arg(widget->mapToGlobal(QPoint(0, 0)).x())
        .arg(widget->mapToGlobal(QPoint(0, 0)).y())
        .arg(widget->width())
        .arg(widget->height());
}

// A strip that scrolls sideways on purpose (artwork thumbnails, a row of chips): what lies in
// it is its to scroll.
inline bool scrollsSideways(const QAbstractScrollArea *area)
{
    return area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
}

// The shown widgets of `root` that stick out sideways past what shows them: the viewport of the nearest
// scroll area around them, or `root` itself; and every page-scrolling area that has grown a sideways
// scroll bar or content wider than its viewport.
inline QStringList sticksOut(QWidget *root)
{
    QStringList found;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->isWindow() || widget->width() <= 0)
            continue;
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget); area && !scrollsSideways(area)) {
            if (area->horizontalScrollBar()->isVisible())
                found << QStringLiteral("sideways scroll bar on ") + describe(area);
            if (auto *scroll = qobject_cast<QScrollArea *>(area);
                scroll && scroll->widget() && scroll->widget()->width() > scroll->viewport()->width())
                found << QStringLiteral("content wider than its view in ") + describe(area);
        }
        QWidget *view = root;
        bool sideways = false;
        for (QWidget *up = widget->parentWidget(); up && up != root; up = up->parentWidget()) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(up->parentWidget());
                area && area->viewport() == up) {
                view = up;
                sideways = scrollsSideways(area);
                break;
            }
        }
        if (sideways)
            continue;
        const int left = widget->mapTo(view->window(), QPoint(0, 0)).x();
        const int viewLeft = view->mapTo(view->window(), QPoint(0, 0)).x();
        if (left < viewLeft - 1 || left + widget->width() > viewLeft + view->width() + 1)
            found << describe(widget);
    }
    return found;
}

// How much of `rect` (in `widget`'s coordinates) shows sideways: what the widgets around it, up to `root`,
// leave of it. In a strip that scrolls sideways on purpose it counts as shown whole unless `throughStrips`.
inline int shownWidthOf(const QRect &rect, const QWidget *widget, const QWidget *root,
                        bool throughStrips = false)
{
    const int left = widget->mapToGlobal(rect.topLeft()).x();
    int shownLeft = left;
    int shownRight = left + rect.width();
    for (const QWidget *up = widget; up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(up->parentWidget());
            up != widget && !throughStrips && area && area->viewport() == up && scrollsSideways(area))
            return rect.width();
        const int upLeft = up->mapToGlobal(QPoint(0, 0)).x();
        shownLeft = std::max(shownLeft, upLeft);
        shownRight = std::min(shownRight, upLeft + up->width());
        if (up == root)
            break;
    }
    return std::max(0, shownRight - shownLeft);
}

// How much of `widget`'s width shows: what the widgets around it, up to `root`, leave of it. In a
// strip that scrolls sideways on purpose it counts as shown whole unless `throughStrips`.
inline int shownWidth(const QWidget *widget, const QWidget *root, bool throughStrips = false)
{
    return shownWidthOf(widget->rect(), widget, root, throughStrips);
}

// The album tiles under `root` that show in part, cut sideways by what holds them (a strip that scrolls
// sideways included): such a tile cuts its title and artist without "…".
inline QStringList tilesShownInPart(QWidget *root)
{
    QStringList found;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || !widget->inherits("AlbumCell"))
            continue;
        const int shown = shownWidth(widget, root, true);
        if (shown > 0 && shown < widget->width())
            found << QStringLiteral("tile shown %1 px wide: ").arg(shown) + describe(widget);
    }
    return found;
}

// The width a text widget needs to show its whole text, or 0 when it cuts its text with "…" by itself (or
// shows none).
inline int textWidthNeeded(const QWidget *widget)
{
    for (const char *eliding : {"OneLineLabel", "LineLimitedLabel", "ChipLabel"}) {
        if (widget->inherits(eliding))
            return 0;
    }
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        QString text = label->text();
        if (text.isEmpty())
            return 0;
        if (label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            text = QTextDocumentFragment::fromHtml(text).toPlainText();
        const QFontMetrics metrics = label->fontMetrics();
        // A wrapping label breaks its lines between words: its longest word must fit.
        const QStringList pieces =
            label->wordWrap() ? text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
                              : text.split(QLatin1Char('\n'));
        int widest = 0;
        for (const QString &piece : pieces)
            widest = std::max(widest, metrics.horizontalAdvance(piece));
        const QMargins margins = label->contentsMargins();
        return widest + margins.left() + margins.right() + 2 * label->margin() + std::max(0, label->indent());
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget);
        button && !button->text().isEmpty())
        return button->sizeHint().width();
    return 0;
}

// The shown texts under `root` that are cut short without "…": a label or button narrower than its text,
// or one that the widgets around it cut off sideways.
inline QStringList cutTexts(QWidget *root)
{
    QStringList found;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->isWindow())
            continue;
        const bool showsText = qobject_cast<const QLabel *>(widget) ||
                               qobject_cast<const QAbstractButton *>(widget) || widget->inherits("ChipLabel");
        if (!showsText)
            continue;
        const int needed = textWidthNeeded(widget);
        if (needed > widget->width())
            found << QStringLiteral("text wider than its %1 (needs %2): ").arg(widget->width()).arg(needed) +
                         describe(widget);
        const bool hasText = needed > 0 || widget->inherits("OneLineLabel") ||
                             widget->inherits("LineLimitedLabel") || widget->inherits("ChipLabel");
        if (hasText && shownWidth(widget, root) < widget->width())
            found << QStringLiteral("cut off sideways to %1: ").arg(shownWidth(widget, root)) +
                         describe(widget);
    }
    return found;
}

// The texts that widgets under `root` paint themselves (PaintedTexts) and show wrongly: wider than their
// place, cut short other than with "…", painted as nothing, reaching out of their widget, cut off sideways
// by the widgets around, or painted over another text of the same widget.
inline QStringList paintedTextFaults(QWidget *root)
{
    QStringList found;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        const auto *painter = dynamic_cast<const PaintedTexts *>(widget);
        if (!painter || !widget->isVisible() || widget->isWindow())
            continue;
        const QList<PaintedTexts::Text> texts = painter->paintedTexts();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const PaintedTexts::Text &text = texts.at(i);
            const QString what = QStringLiteral(" \"%1\" painted as \"%2\" in %3,%4 %5x%6 of ")
                                     .arg(text.text.left(30), text.shown.left(30))
                                     .arg(text.rect.x())
                                     .arg(text.rect.y())
                                     .arg(text.rect.width())
                                     .arg(text.rect.height()) +
                                 describe(widget);
            if (text.shown.isEmpty()) {
                found << QStringLiteral("text painted as nothing:") + what;
                continue;
            }
            if (text.shownWidth > text.rect.width())
                found << QStringLiteral("text wider than its place (needs %1):").arg(text.shownWidth) + what;
            if (text.shown != text.text && !text.shown.endsWith(QChar(0x2026)))
                found << QStringLiteral("text cut without \u2026:") + what;
            if (!widget->rect().adjusted(-1, -1, 1, 1).contains(text.rect))
                found << QStringLiteral("text out of its widget:") + what;
            else if (shownWidthOf(text.rect, widget, root) < text.rect.width())
                found << QStringLiteral("text cut off sideways to %1:")
                                 .arg(shownWidthOf(text.rect, widget, root)) +
                             what;
            for (qsizetype j = 0; j < i; ++j) {
                if (texts.at(j).rect.intersects(text.rect))
                    found << QStringLiteral("text over \"%1\":").arg(texts.at(j).text.left(30)) + what;
            }
        }
    }
    return found;
}

// The shown widgets of a fixed size (a chart, a picture) under `root` that show in part, cut sideways by
// what holds them: a fixed size cannot give way, so a place too narrow for it slices it.
inline QStringList fixedSizesShownInPart(QWidget *root)
{
    QStringList found;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->isWindow() || widget->width() <= 0 ||
            widget->minimumWidth() != widget->maximumWidth())
            continue;
        const int shown = shownWidth(widget, root);
        if (shown < widget->width())
            found << QStringLiteral("fixed width shown %1 px wide: ").arg(shown) + describe(widget);
    }
    return found;
}

} // namespace test
