#include "ui/kit/SymbolLook.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

int sideFor(TextStyle style)
{
    return int(std::ceil(QFontMetricsF(TextStyles::font(style)).height()));
}

} // namespace

SymbolLook::SymbolLook(const QString &symbol, TextStyle style)
    : m_symbol(symbol)
    , m_side(sideFor(style))
{
}

void SymbolLook::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    lookChanged();
}

void SymbolLook::setTextStyle(TextStyle style)
{
    m_side = sideFor(style);
    lookChanged();
}

void SymbolLook::setPointSize(qreal points)
{
    m_side = int(std::ceil(points));
    lookChanged();
}

void SymbolLook::setColor(SystemColor color)
{
    m_systemColor = color;
    m_color.reset();
    lookChanged();
}

void SymbolLook::setColor(const QColor &color)
{
    m_color = color;
    lookChanged();
}

QColor SymbolLook::colorIn(const QPalette &palette) const
{
    return m_color.value_or(SystemColors::color(m_systemColor, palette));
}
