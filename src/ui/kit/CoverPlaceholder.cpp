/*
 * Paints a cover placeholder: the area filled in the quaternary colour, rounded when the look has
 * a corner radius, with a symbol square centred on it. The view paints this over its whole rect,
 * the symbol as tall as a line of its text style.
 */
#include "ui/kit/CoverPlaceholder.h"

#include "platform/Symbols.h"
#include "platform/SystemColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

void CoverPlaceholder::paint(QPainter &painter, const QRectF &area, const Look &look, const QPalette &palette)
{
    const QColor fill = SystemColors::color(SystemColor::Quaternary, palette);
    // A radius of 0 or less gives a plain rectangle.
    if (look.cornerRadius > 0) {
        QPainterPath rounded;
        rounded.addRoundedRect(area, look.cornerRadius, look.cornerRadius);
        painter.fillPath(rounded, fill);
    } else {
        painter.fillRect(area, fill);
    }
    const qreal side = look.symbolSide;
    // Centred: an area 100 px square with a side of 20 puts the symbol at (40, 40).
    const QRectF symbol(area.center() - QPointF(side, side) / 2, QSizeF(side, side));
    Symbols::paint(painter, symbol, look.symbol,
                   look.symbolColor.value_or(SystemColors::color(SystemColor::Tertiary, palette)));
}

CoverPlaceholderView::CoverPlaceholderView(qreal cornerRadius, TextStyle symbolStyle, QWidget *parent)
    : QWidget(parent), m_cornerRadius(cornerRadius), m_symbolStyle(symbolStyle)
{
}

void CoverPlaceholderView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = QFontMetricsF(TextStyles::font(m_symbolStyle)).height();
    // Only the corner radius and symbol side are set; the other look fields keep their defaults.
    CoverPlaceholder::paint(painter, QRectF(rect()), {.cornerRadius = m_cornerRadius, .symbolSide = side},
                            palette());
}
