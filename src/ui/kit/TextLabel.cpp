/*
 * Styles a QLabel from a text style and a system colour resolved against the surrounding palette,
 * and draws a lone plain line itself so accents above capitals keep their room. The colour is
 * written into the label's own WindowText whenever the palette or the parent changes. Size hints
 * and painting both add LineRoom's extra ascent only when showsOneLine() holds, so the height
 * asked for matches the height drawn into.
 */
#include "ui/kit/TextLabel.h"

#include "ui/kit/LineRoom.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QStyle>

TextLabel::TextLabel(const QString &text, TextStyle style, TextStyles::FontOptions options, SystemColor color,
                     QWidget *parent)
    : QLabel(text, parent), m_color(color)
{
    // Texts from files, MPD and the web must never render as markup; a label that wants rich text says so.
    setTextFormat(Qt::PlainText);
    setTextStyle(style, options);
    applyColor();
}

TextLabel *TextLabel::plain(const QString &text, TextStyle style, TextStyles::FontOptions options,
                            SystemColor color, QWidget *parent)
{
    auto *label = new TextLabel(text, style, options, color, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void TextLabel::setTextStyle(TextStyle style, TextStyles::FontOptions options)
{
    setFont(TextStyles::font(style, options));
}

void TextLabel::setColor(SystemColor color)
{
    m_color = color;
    applyColor();
}

void TextLabel::setFixedColor(const QColor &color)
{
    m_fixedColor = color;
    applyColor();
}

void TextLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A new parent brings a new surrounding palette, so the colour is taken again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyColor();
}

void TextLabel::applyColor()
{
    // setPalette sends a PaletteChange back to changeEvent, which would call this again; the flag
    // stops that loop.
    if (m_applying)
        return;
    m_applying = true;
    // The parent's palette, not the label's own, which already holds the colour written here last
    // time.
    const QPalette surrounding = parentWidget() ? parentWidget()->palette() : QGuiApplication::palette();
    QPalette own = palette();
    own.setColor(QPalette::WindowText, m_fixedColor.value_or(SystemColors::color(m_color, surrounding)));
    setPalette(own);
    m_applying = false;
}

bool TextLabel::showsOneLine() const
{
    const bool plain =
        textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
    const Qt::TextInteractionFlags selecting =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    // Wrapping, line breaks, pixmaps, selection, editing and a buddy all leave the drawing to
    // QLabel.
    return plain && !wordWrap() && !text().contains(QLatin1Char('\n')) && pixmap().isNull() &&
           !(textInteractionFlags() & selecting) && !buddy();
}

QSize TextLabel::sizeHint() const
{
    QSize size = QLabel::sizeHint();
    if (showsOneLine())
        size.rheight() += LineRoom::extraAscent(font());
    return size;
}

QSize TextLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    if (showsOneLine())
        size.rheight() += LineRoom::extraAscent(font());
    return size;
}

void TextLabel::paintEvent(QPaintEvent *event)
{
    // Empty text also goes through QLabel, which still draws the frame.
    if (!showsOneLine() || text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // The indent, as a label gives it: on the side the text is aligned to, half an "x" for a framed label
    // that sets none.
    int indent = this->indent();
    // indent() is −1 by default, so a framed label whose 'x' is 8 px wide indents 4 px.
    if (indent < 0 && frameWidth() > 0)
        indent = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0) {
        const Qt::Alignment aligned = QStyle::visualAlignment(layoutDirection(), alignment());
        if (aligned & Qt::AlignLeft)
            area.setLeft(area.left() + indent);
        if (aligned & Qt::AlignRight)
            area.setRight(area.right() - indent);
        if (aligned & Qt::AlignTop)
            area.setTop(area.top() + indent);
        if (aligned & Qt::AlignBottom)
            area.setBottom(area.bottom() - indent);
    }
    drawOneLine(painter, area, text());
}

void TextLabel::drawOneLine(QPainter &painter, const QRect &area, const QString &shown) const
{
    const Qt::Alignment aligned = QStyle::visualAlignment(layoutDirection(), alignment());
    // Vertical placement comes from the rect that LineRoom::drawingRect gives. The text is
    // top-aligned in that rect and not clipped to it.
    const int flags =
        int(aligned & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    style()->drawItemText(&painter, LineRoom::drawingRect(area, aligned, font()), flags, palette(),
                          isEnabled(), shown, foregroundRole());
}
