/*
 * Lays the text out with QTextLayout at a given width and keeps at most one line beyond the limit,
 * which tells whether the text is cut. No layout is cached: shown lines, the cut state, height for
 * width, painting and the tooltip each run it again at the width they need. When the text is cut,
 * the last shown line is elided to the width with QFontMetrics. Painting draws the shown lines one
 * line spacing apart, starting LineRoom::ascent below the top, which matches the extra ascent
 * counted in the height.
 */
#include "ui/kit/LineLimitedLabel.h"

#include "ui/kit/LineRoom.h"
#include "ui/kit/WholeTextTip.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

constexpr int kPreferredColumns = 40; // the width asked for, in average characters, when the text is longer

// Turns each newline into a line separator (U+2028), the character layOut looks for to tell where
// a paragraph ends.
QString withLineSeparators(QString text)
{
    return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

} // namespace

// A limit of 0 or less becomes 1.
LineLimitedLabel::LineLimitedLabel(const QString &text, int maxLines, TextStyle style,
                                   TextStyles::FontOptions options, SystemColor color, QWidget *parent)
    : TextLabel(text, style, options, color, parent), m_maxLines(std::max(1, maxLines))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height for width lets layouts ask heightForWidth, so the label grows to the lines its width
    // needs.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

LineLimitedLabel::Lines LineLimitedLabel::layOut(int width) const
{
    const QString text = withLineSeparators(this->text());
    QTextLayout layout(text, font());
    QTextOption option;
    // A word wider than the line is broken inside itself instead of overflowing.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    struct Span {
        int start;
        int length;
    };
    QList<Span> spans;
    layout.beginLayout();
    // One line more than shown tells whether the text goes on.
    while (spans.size() <= m_maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();

    Lines lines;
    // For example, with maxLines 2 and text needing 4 lines, the loop stops at 3 spans, so cut is
    // true and 2 lines are shown.
    lines.cut = spans.size() > m_maxLines;
    const qsizetype shown = std::min<qsizetype>(spans.size(), m_maxLines);
    for (qsizetype i = 0; i < shown; ++i) {
        const Span &span = spans.at(i);
        QString own = text.mid(span.start, span.length);
        // Only a line that closes a paragraph holds a separator. Its presence marks a paragraph's
        // end, and the separator and the spaces left by wrapping are stripped.
        const bool endsParagraph = own.contains(QChar::LineSeparator);
        own.remove(QChar::LineSeparator);
        while (own.endsWith(QLatin1Char(' ')))
            own.chop(1);
        if (!lines.cut || i < shown - 1) {
            lines.lines << own;
            continue;
        }
        // The last line shown ends with "…": a wrapped paragraph where it no longer fits, a line that ends
        // its paragraph right after its own text.
        const QString rest = text.mid(span.start).replace(QChar::LineSeparator, QLatin1Char(' '));
        // For example, with maxLines 1 and "Title\nSubtitle", the first line ends its paragraph
        // and becomes "Title…". A wrapped line is instead elided from the rest of the text, with
        // later paragraphs joined by spaces.
        const QString cut = endsParagraph ? own + QStringLiteral("\u2026") : rest;
        lines.lines << fontMetrics().elidedText(cut, Qt::ElideRight, width);
    }
    return lines;
}

QStringList LineLimitedLabel::shownLines(int width) const
{
    // A negative width means the current contents width.
    return layOut(width < 0 ? contentsRect().width() : width).lines;
}

bool LineLimitedLabel::isCut() const
{
    return layOut(contentsRect().width()).cut;
}

int LineLimitedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // The text width never drops below 1, even when the margins take the whole width.
    const int textWidth = std::max(1, width - margins.left() - margins.right());
    // Empty text still gets the height of one line.
    const qsizetype lines = std::max<qsizetype>(1, layOut(textWidth).lines.size());
    // The first line's accented capitals may reach above the ascent; those of the others lie in the leading
    // and descent of the line above.
    return int(lines) * fontMetrics().lineSpacing() + LineRoom::extraAscent(font()) + margins.top() +
           margins.bottom();
}

QSize LineLimitedLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // Newlines become spaces, so the text is measured as one long line.
    const QString oneLine = withLineSeparators(text()).replace(QChar::LineSeparator, QLatin1Char(' '));
    const QMargins margins = contentsMargins();
    // For example, text 120 px wide with a 7 px average character gives min(120, 280) = 120, plus
    // the margins and 1.
    const int width =
        std::min(metrics.horizontalAdvance(oneLine), kPreferredColumns * metrics.averageCharWidth()) +
        margins.left() + margins.right() + 1;
    return QSize(width, heightForWidth(width));
}

QSize LineLimitedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    // Room for "W…", the least that shows a cut word, and for one line including its accents.
    return QSize(metrics.horizontalAdvance(QStringLiteral("W\u2026")) + margins.left() + margins.right(),
                 metrics.lineSpacing() + LineRoom::extraAscent(font()) + margins.top() + margins.bottom());
}

void LineLimitedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect box = contentsRect();
    const QFontMetrics metrics = fontMetrics();
    int baseline = box.top() + LineRoom::ascent(font());
    // shownLines() lays the text out again at the current width on every paint.
    for (const QString &line : shownLines()) {
        painter.drawText(QPoint(box.left(), baseline), line);
        baseline += metrics.lineSpacing();
    }
}

bool LineLimitedLabel::event(QEvent *event)
{
    // Other events, and tooltips when the label has a tooltip of its own, go to the base class.
    if (event->type() != QEvent::ToolTip || !toolTip().isEmpty())
        return TextLabel::event(event);
    // WholeTextTip gets the whole text and whether it is cut, and the event counts as handled.
    WholeTextTip::answer(static_cast<QHelpEvent *>(event), this, text(), isCut());
    return true;
}
