/*
 * Lays out the text with QTextLayout at a given width, line by line, up to maxLines. The last
 * allowed line takes the whole rest of the text, newlines turned to spaces, elided to the width.
 * heightForWidth counts those lines and paintEvent draws the same lines one line spacing apart, so
 * size and drawing agree.
 */
#include "ui/kit/ClampedText.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

ClampedText::ClampedText(int maxLines, TextStyle style, SystemColor color, QWidget *parent)
    : TextLabel({}, style, {}, color, parent), m_maxLines(std::max(1, maxLines))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets layouts ask for the height at the width they give.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList ClampedText::linesAt(int width) const
{
    QStringList lines;
    // A zero or negative width or an empty text gives no lines, so the height is only the margins.
    if (width <= 0 || text().isEmpty())
        return lines;
    const QString whole = text();
    QTextLayout layout(whole, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With maxLines 2 the first line is kept as laid out and the second takes the rest; with 1
        // the first line already takes the whole text.
        if (lines.size() + 1 == m_maxLines) {
            // The last line shown takes the rest of the text, cut to the width.
            const QString rest = whole.mid(line.textStart()).replace(QLatin1Char('\n'), QLatin1Char(' '));
            lines.append(fontMetrics().elidedText(rest, Qt::ElideRight, width));
            break;
        }
        // Trimmed so the space where the line broke is not drawn.
        lines.append(whole.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

int ClampedText::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const qsizetype count = linesAt(width - margins.left() - margins.right()).size();
    return int(count) * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

QSize ClampedText::sizeHint() const
{
    // Before it is laid out the widget may be narrow or 0 wide; the hint then asks for 200 px.
    const int width = std::max(this->width(), 200);
    return {width, heightForWidth(width)};
}

QSize ClampedText::minimumSizeHint() const
{
    // Room for one letter and the ellipsis; no minimum height.
    return {fontMetrics().horizontalAdvance(QStringLiteral("W\u2026")), 0};
}

void ClampedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    int top = area.top();
    for (const QString &line : linesAt(area.width())) {
        style()->drawItemText(&painter, QRect(area.left(), top, area.width(), fontMetrics().lineSpacing()),
                              int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), palette(), isEnabled(),
                              line, foregroundRole());
        top += fontMetrics().lineSpacing();
    }
}
