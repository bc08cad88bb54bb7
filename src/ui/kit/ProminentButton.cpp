/*
 * Paints an accent-coloured rounded button with an optional leading symbol and its text, centred
 * together as one block. Its fixed size comes from the font metrics and the padding constants.
 * paintEvent repeats the same arithmetic to place the symbol and the text.
 */
#include "ui/kit/ProminentButton.h"

#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "ui/kit/FocusCue.h"
#include "ui/kit/PointingHand.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 5;
constexpr int symbolGap = 5;
constexpr qreal cornerRadius = 6;

} // namespace

ProminentButton::ProminentButton(const QString &text, const QString &symbol, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol)
{
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    PointingHand::apply(this);
}

QSize ProminentButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Text advance plus 12 px on each side, plus a symbol square of one line height and a 5 px gap
    // when there is a symbol. For example, 60 px of text on a 16 px line gives 60 + 24 + 16 + 5 =
    // 105 wide, and the height is 16 + 10 = 26.
    int width = metrics.horizontalAdvance(text()) + 2 * horizontalPadding;
    if (!m_symbol.isEmpty())
        width += metrics.height() + symbolGap;
    return QSize(width, metrics.height() + 2 * verticalPadding);
}

void ProminentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Highlight);
    if (isDown())
        fill = fill.darker(125);
    if (!isEnabled())
        fill = SystemColors::withOpacity(fill, 0.4);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(background, fill);

    const QColor ink = palette().color(QPalette::HighlightedText);
    const QFontMetrics metrics(font());
    const int symbolSide = m_symbol.isEmpty() ? 0 : metrics.height();
    const int contentWidth = metrics.horizontalAdvance(text()) + (symbolSide ? symbolSide + symbolGap : 0);
    // Uses the same content width that sizeHint counts, so at the hinted size x is the padding:
    // (105 - 81) / 2 = 12.
    int x = (width() - contentWidth) / 2;
    if (symbolSide) {
        Symbols::paint(painter, QRectF(x, (height() - symbolSide) / 2.0, symbolSide, symbolSide), m_symbol,
                       ink);
        x += symbolSide + symbolGap;
    }
    painter.setPen(ink);
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    FocusCue::paint(painter, this, {}, fill, cornerRadius);
}
