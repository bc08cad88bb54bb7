/*
 * Sets up a read-only QTextEdit as a frameless, unscrolled text that wraps to its width and can be
 * selected by mouse and keyboard. Height for width and the size hint measure on clones of the
 * document. Resizes and font changes call updateGeometry so layouts ask again. The text colour is
 * rebuilt from the parent's palette on palette and parent changes.
 */
#include "ui/kit/SelectableText.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTextDocument>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace {

constexpr int kPreferredColumns = 60; // the width asked for, in average characters, when the text is longer

} // namespace

SelectableText::SelectableText(const QString &text, TextStyle style, TextStyles::FontOptions options,
                               SystemColor color, QWidget *parent)
    : QTextEdit(parent), m_color(color)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setAcceptRichText(false);
    setFocusPolicy(Qt::ClickFocus);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::IBeamCursor);
    setFont(TextStyles::font(style, options));
    // Height for width lets a layout give a narrower width more lines.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    applyColor();
    setText(text);
}

void SelectableText::setText(const QString &text)
{
    // Unchanged text returns early, keeping the selection and skipping a relayout.
    if (text == toPlainText())
        return;
    setPlainText(text);
    updateGeometry();
}

void SelectableText::setColor(SystemColor color)
{
    m_color = color;
    applyColor();
}

int SelectableText::heightForWidth(int width) const
{
    // Measured on a copy, so the shown document keeps its own layout.
    const std::unique_ptr<QTextDocument> measure(document()->clone());
    measure->setDefaultFont(font());
    // At least 1 px, so a zero or negative width still lays out.
    measure->setTextWidth(std::max(1, width));
    const int lines = int(std::ceil(measure->size().height()));
    // At least one line of the font's height, also for empty text.
    return std::max(lines, QFontMetrics(font()).height());
}

QSize SelectableText::sizeHint() const
{
    const std::unique_ptr<QTextDocument> measure(document()->clone());
    measure->setDefaultFont(font());
    const QFontMetrics metrics(font());
    // Natural width plus 1, capped at 60 average characters: with a 7 px average, a 500 px text
    // asks for 420 and wraps, a 300 px one asks for 301.
    const int natural = int(std::ceil(measure->idealWidth())) + 1;
    const int width = std::min(natural, kPreferredColumns * metrics.averageCharWidth());
    return QSize(width, heightForWidth(width));
}

QSize SelectableText::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(QStringLiteral("WWW")), metrics.height());
}

void SelectableText::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    // The colour comes from the parent's palette, so a new parent needs it again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyColor();
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

void SelectableText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // A new width may need another number of lines.
    updateGeometry();
}

void SelectableText::wheelEvent(QWheelEvent *event)
{
    // The ignored wheel event goes on to the parent, so a scrolling page keeps scrolling over the
    // text.
    event->ignore();
}

void SelectableText::applyColor()
{
    // setPalette sends a palette change that calls back here; the flag stops that loop.
    if (m_applying)
        return;
    m_applying = true;
    const QPalette surrounding = parentWidget() ? parentWidget()->palette() : QGuiApplication::palette();
    QPalette own = palette();
    own.setColor(QPalette::Text, SystemColors::color(m_color, surrounding));
    // A transparent base, with no viewport fill, shows what lies behind.
    own.setColor(QPalette::Base, Qt::transparent);
    setPalette(own);
    m_applying = false;
}
