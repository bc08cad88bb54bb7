#include "ui/stats/RowText.h"

#include "ui/kit/LineRoom.h"

#include <QFontMetrics>
#include <QLayout>
#include <QPainter>

RowText::RowText(TextStyle style, TextStyles::FontOptions options, SystemColor colour, Fit fit,
                 Qt::Alignment alignment)
    : RowText(TextStyles::font(style, options), colour, fit, alignment)
{
}

RowText::RowText(const QFont &font, SystemColor colour, Fit fit, Qt::Alignment alignment)
    : QLayoutItem(alignment), m_font(font), m_colour(colour), m_fit(fit)
{
    setText({});
}

void TextPane::textsChanged()
{
    // Nested layouts are measured again as the top one is activated.
    if (layout())
        layout()->invalidate();
    updateGeometry();
    update();
}

void TextPane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (const RowText *text : std::as_const(m_texts))
        text->paint(painter, palette());
}

QList<PaintedTexts::Text> TextPane::paintedTexts() const
{
    QList<PaintedTexts::Text> texts;
    for (const RowText *text : std::as_const(m_texts)) {
        if (!text->text().isEmpty())
            texts.append(text->painted());
    }
    return texts;
}

void RowText::setText(const QString &text)
{
    m_text = text;
    // As a plain one-line label measures itself.
    const QFontMetrics metrics(m_font);
    m_hint = metrics.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, m_text).size();
    if (m_fit == Fit::Elided)
        m_hint =
            m_hint.expandedTo(QSize(metrics.horizontalAdvance(QStringLiteral("W\u2026")), metrics.height()));
    // One line, as a label has it, with room for its accented capitals.
    if (oneLine())
        m_hint.rheight() += LineRoom::extraAscent(m_font);
    if (m_fixedWidth >= 0)
        m_hint.setWidth(m_fixedWidth);
}

void RowText::setFixedWidth(int width)
{
    m_fixedWidth = width;
    setText(m_text);
}

bool RowText::oneLine() const
{
    return m_fit == Fit::Elided || !m_text.contains(QLatin1Char('\n'));
}

QString RowText::shownText() const
{
    if (m_fit == Fit::Whole)
        return m_text;
    QString line = m_text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QFontMetrics(m_font).elidedText(line, Qt::ElideRight, m_geometry.width());
}

PaintedTexts::Text RowText::painted() const
{
    const QString shown = shownText();
    return {m_text, shown, m_geometry, QFontMetrics(m_font).horizontalAdvance(shown)};
}

QSize RowText::sizeHint() const
{
    return m_hint;
}

QSize RowText::minimumSize() const
{
    if (m_fit == Fit::Whole || m_fixedWidth >= 0)
        return m_hint;
    // Down to a few characters across; one line high, never less.
    return {QFontMetrics(m_font).horizontalAdvance(QStringLiteral("W\u2026")), m_hint.height()};
}

QSize RowText::maximumSize() const
{
    // A label grows in width; an elided one keeps its one line's height.
    const bool fixedHeight = m_fit == Fit::Elided && !(alignment() & Qt::AlignVertical_Mask);
    return {m_fixedWidth >= 0 ? m_fixedWidth : QLAYOUTSIZE_MAX,
            fixedHeight ? m_hint.height() : QLAYOUTSIZE_MAX};
}

void RowText::setGeometry(const QRect &rect)
{
    // As a widget item places a widget: no larger than its maximum, no larger than its hint across an
    // aligned direction, and centred where it is smaller than its place unless aligned to a side.
    QSize size = rect.size().boundedTo(maximumSize());
    const Qt::Alignment align = alignment();
    if (align & Qt::AlignHorizontal_Mask)
        size.setWidth(std::min(size.width(), m_hint.width()));
    if (align & Qt::AlignVertical_Mask)
        size.setHeight(std::min(size.height(), m_hint.height()));
    int x = rect.x();
    int y = rect.y();
    if (align & Qt::AlignRight)
        x += rect.width() - size.width();
    else if (!(align & Qt::AlignLeft))
        x += (rect.width() - size.width()) / 2;
    if (align & Qt::AlignBottom)
        y += rect.height() - size.height();
    else if (!(align & Qt::AlignTop))
        y += (rect.height() - size.height()) / 2;
    m_geometry = QRect(QPoint(x, y), size);
}

void RowText::paint(QPainter &painter, const QPalette &palette) const
{
    const QString shown = shownText();
    if (shown.isEmpty())
        return;
    // Within its place, as a label's own widget would clip it (a glyph's edge may reach out of the box).
    painter.setClipRect(m_geometry);
    painter.setFont(m_font);
    painter.setPen(m_fixedColour.value_or(SystemColors::color(m_colour, palette)));
    if (oneLine()) {
        const Qt::Alignment horizontal = m_textAlignment & Qt::AlignHorizontal_Mask;
        painter.drawText(LineRoom::drawingRect(m_geometry, m_textAlignment, m_font),
                         int(horizontal | Qt::AlignTop | Qt::TextSingleLine) | Qt::TextDontClip, shown);
        return;
    }
    painter.drawText(m_geometry, int(m_textAlignment), shown);
}
