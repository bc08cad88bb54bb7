/*
 * Shows text on one line. Newlines become spaces, and the result is elided in the chosen mode to
 * the contents width at every use. Painting hands the elided text to drawOneLine. While the text
 * is cut and no tooltip of its own is set, tooltip events go to WholeTextTip with the whole text.
 */
#include "ui/kit/OneLineLabel.h"

#include "ui/kit/LineRoom.h"
#include "ui/kit/WholeTextTip.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>

OneLineLabel::OneLineLabel(const QString &text, TextStyle style, TextStyles::FontOptions options,
                           SystemColor color, QWidget *parent)
    : TextLabel(text, style, options, color, parent)
{
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
    // The height stays fixed at one line, while the width may shrink and the text elides.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString OneLineLabel::shownText() const
{
    QString line = text();
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Elided at the width of the moment, so a resize changes the text shown without further
    // bookkeeping.
    return fontMetrics().elidedText(line, m_elideMode, contentsRect().width());
}

bool OneLineLabel::isCut() const
{
    QString line = text();
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Compared with the newline-replaced text, so newlines alone never count as a cut.
    return shownText() != line;
}

void OneLineLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    update();
}

QSize OneLineLabel::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    // The minimum height uses LineRoom::height, so accents above capitals keep inside the widget.
    return QSize(metrics.horizontalAdvance(QStringLiteral("W\u2026")) + margins.left() + margins.right(),
                 LineRoom::height(font()) + margins.top() + margins.bottom());
}

void OneLineLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawOneLine(painter, contentsRect(), shownText());
}

bool OneLineLabel::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !toolTip().isEmpty())
        return TextLabel::event(event);
    WholeTextTip::answer(static_cast<QHelpEvent *>(event), this, text(), isCut());
    return true;
}
