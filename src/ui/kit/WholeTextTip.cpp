#include "ui/kit/WholeTextTip.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace WholeTextTip {

QString markup(const QString &text)
{
    // As rich text the tooltip wraps a long text rather than running off the screen; the explicit font
    // keeps a large title's tooltip at the tooltip's size.
    const QFont font = QToolTip::font();
    return QStringLiteral(
               "<p style=\"font-family:'%1'; font-size:%2pt; font-weight:normal; font-style:normal\">%3</p>")
        .arg(font.family().toHtmlEscaped())
        .arg(font.pointSizeF())
        .arg(text.toHtmlEscaped());
}

void answer(const QHelpEvent *event, QWidget *widget, const QString &text, bool cut)
{
    if (cut)
        QToolTip::showText(event->globalPos(), markup(text), widget);
    else
        QToolTip::hideText();
}

} // namespace WholeTextTip
