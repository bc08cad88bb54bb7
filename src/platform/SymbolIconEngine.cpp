/*
 * Adapts one named symbol to QIcon: each request resolves its colour first, either the fixed
 * colour or the system colour read again from SystemColors, then faded when disabled. Painting
 * goes through Symbols::paint and its shared image cache, while pixmap requests draw a fresh image
 * through Symbols::image.
 */
#include "platform/SymbolIconEngine.h"

#include "platform/Symbols.h"

#include <QPainter>
#include <QPixmap>

SymbolIconEngine::SymbolIconEngine(QString name, QColor color) : m_name(std::move(name)), m_color(color) {}

SymbolIconEngine::SymbolIconEngine(QString name, SystemColor color)
    : m_name(std::move(name)), m_systemColor(color)
{
}

QColor SymbolIconEngine::colorFor(QIcon::Mode mode) const
{
    // The system colour is looked up on every call, so a palette change shows at the next paint;
    // the fixed-colour constructor leaves m_systemColor at Primary, unused.
    const QColor base = m_color.value_or(SystemColors::color(m_systemColor));
    // Multiplies alpha: an opaque base becomes 0.35 alpha, and Primary at 0.85 becomes about 0.30.
    return mode == QIcon::Disabled ? SystemColors::withOpacity(base, 0.35) : base;
}

void SymbolIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State)
{
    Symbols::paint(*painter, rect, m_name, colorFor(mode));
}

QPixmap SymbolIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap SymbolIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale)
{
    // A 16 x 16 request at scale 2 draws 32 x 32 device pixels and marks them ratio 2, so they
    // cover 16 logical pixels.
    QImage image = Symbols::image(m_name, size * scale, colorFor(mode));
    image.setDevicePixelRatio(scale);
    return QPixmap::fromImage(std::move(image));
}

QIconEngine *SymbolIconEngine::clone() const
{
    return new SymbolIconEngine(*this);
}

QString SymbolIconEngine::key() const
{
    return QStringLiteral("quenlark-symbol");
}

QString SymbolIconEngine::iconName()
{
    return m_name;
}
