#include "ui/kit/TextLabel.h"

#include <QEvent>
#include <QGuiApplication>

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
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyColor();
}

void TextLabel::applyColor()
{
    if (m_applying)
        return;
    m_applying = true;
    const QPalette surrounding = parentWidget() ? parentWidget()->palette() : QGuiApplication::palette();
    QPalette own = palette();
    own.setColor(QPalette::WindowText, m_fixedColor.value_or(SystemColors::color(m_color, surrounding)));
    setPalette(own);
    m_applying = false;
}
