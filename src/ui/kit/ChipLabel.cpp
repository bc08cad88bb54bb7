/*
 * Sizes, elides and paints a chip: a rounded or capsule fill, an optional inset outline and the
 * centred text, all in the look's system colour. sizeHint and shownText both use fractional font
 * metrics, so a chip given its hinted width shows its whole text. Tooltips without an explicit
 * text are answered by WholeTextTip with the whole text and whether it is cut.
 */
#include "ui/kit/ChipLabel.h"

#include "ui/kit/WholeTextTip.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

ChipLabel::ChipLabel(const QString &text, const Look &look, QWidget *parent)
    : QWidget(parent), m_text(text), m_look(look)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// Sized and elided with the same fractional widths: a width rounded down to whole pixels would leave the
// text a fraction too narrow to fit, and it would end in "…" with room to spare.
QSize ChipLabel::sizeHint() const
{
    // Rounded up, not down: a text of 37.3 px takes 38, plus 4 px padding each side gives 46.
    const int textWidth = int(std::ceil(QFontMetricsF(m_look.font).horizontalAdvance(m_text)));
    return QSize(textWidth + 2 * m_look.horizontalPadding,
                 QFontMetrics(m_look.font).height() + 2 * m_look.verticalPadding);
}

QSize ChipLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(m_look.font);
    // Room for two wide letters and the ellipsis, but never wider than the full hint, so a text
    // narrower than that is not given extra room.
    const int fewLetters =
        metrics.horizontalAdvance(QStringLiteral("WW\u2026")) + 2 * m_look.horizontalPadding;
    return QSize(std::min(fewLetters, sizeHint().width()), sizeHint().height());
}

QString ChipLabel::shownText() const
{
    // The room left inside the horizontal padding, measured with the same fractional metrics as
    // sizeHint.
    return QFontMetricsF(m_look.font)
        .elidedText(m_text, Qt::ElideRight, width() - 2 * m_look.horizontalPadding);
}

bool ChipLabel::event(QEvent *event)
{
    // A tooltip set on the widget wins over the whole-text one, and every other event goes to
    // QWidget.
    if (event->type() != QEvent::ToolTip || !toolTip().isEmpty())
        return QWidget::event(event);
    WholeTextTip::answer(static_cast<QHelpEvent *>(event), this, m_text, shownText() != m_text);
    // Returning true marks the tooltip event handled.
    return true;
}

void ChipLabel::paintEvent(QPaintEvent *)
{
    const QColor color = SystemColors::color(m_look.color, palette());
    const QRectF box(rect());
    // Below 0 the radius is half the height: a chip 20 px high gets 10.
    const qreal radius = m_look.cornerRadius < 0 ? box.height() / 2 : m_look.cornerRadius;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, SystemColors::withOpacity(color, m_look.fillOpacity));
    if (m_look.strokeWidth > 0) {
        // The pen is centred on the path, so insetting by half its width keeps the outline inside
        // the box: a 1 px stroke is inset 0.5.
        const qreal inset = m_look.strokeWidth / 2;
        QPainterPath outline;
        outline.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), radius, radius);
        painter.strokePath(outline,
                           QPen(SystemColors::withOpacity(color, m_look.strokeOpacity), m_look.strokeWidth));
    }
    painter.setFont(m_look.font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, shownText());
}
