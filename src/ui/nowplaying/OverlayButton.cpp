/*
 * Paints a button from a cached face image (its filled shape and symbol), draws the text over it
 * on each paint, then adds the focus cue. sizeHint() fixes the content size and contentArea()
 * centres that content in the button's actual size, so face() and paintEvent() place the symbol
 * and text alike. face() redraws its cache only when the size, device pixel ratio, fill, ink or
 * text change, and a theme or style change clears it.
 */
#include "ui/nowplaying/OverlayButton.h"

#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "ui/kit/BandedFill.h"
#include "ui/kit/FocusCue.h"
#include "ui/kit/PointingHand.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int kSymbolTextSpacing = 4;
}

OverlayButton::OverlayButton(const QString &symbol, const QString &text, Look look, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_look(std::move(look))
{
    setText(text);
    setFont(m_look.font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Tab focus only: a click does not move focus to the button.
    setFocusPolicy(Qt::TabFocus);
    PointingHand::apply(this);
}

int OverlayButton::symbolSide() const
{
    // The symbol is drawn in a square as tall as a line of the font.
    return QFontMetrics(m_look.font).height();
}

QSize OverlayButton::sizeHint() const
{
    const QFontMetrics metrics(m_look.font);
    int width = symbolSide();
    if (!text().isEmpty())
        width += kSymbolTextSpacing + metrics.horizontalAdvance(text());
    QSize size(width + m_look.padding.left() + m_look.padding.right(),
               symbolSide() + m_look.padding.top() + m_look.padding.bottom());
    if (m_look.shape == Shape::Circle) {
        const int side = std::max(size.width(), size.height());
        size = QSize(side, side);
    }
    return size;
}

QRectF OverlayButton::contentArea() const
{
    // Sized from the hint rather than the widget, so a button laid out larger keeps its content
    // centred at its natural size.
    const QSize content = sizeHint().shrunkBy(m_look.padding);
    return QRectF(QPointF((width() - content.width()) / 2.0, (height() - content.height()) / 2.0),
                  QSizeF(content));
}

const QImage &OverlayButton::face(const QColor &ink)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // The face is reused only while everything it was drawn from still matches; pressing changes
    // the ink and so makes a new face.
    if (m_face.size() == pixels && m_face.devicePixelRatio() == ratio && m_faceFill == currentFill() &&
        m_faceInk == ink && m_faceText == text())
        return m_face;
    m_face = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_face.setDevicePixelRatio(ratio);
    m_face.fill(Qt::transparent);
    // The fill, ink and text are recorded here to key the next comparison.
    m_faceFill = currentFill();
    m_faceInk = ink;
    m_faceText = text(); // the symbol's place depends on the text's width

    QPainter painter(&m_face);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    switch (m_look.shape) {
    case Shape::Circle:
        shape.addEllipse(bounds);
        break;
    case Shape::Capsule:
        shape.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        break;
    case Shape::RoundedRect:
        shape.addRoundedRect(bounds, m_look.cornerRadius, m_look.cornerRadius);
        break;
    }
    // A round edge makes a span of every soft pixel, enough for the raster painter to hand the fill to Qt's
    // global pool and wait for it (the close button's circle): filled in bands, it stays on this thread.
    BandedFill::fillPath(painter, shape, m_faceFill);
    const int side = symbolSide();
    Symbols::paint(painter, QRectF(contentArea().topLeft(), QSizeF(side, side)), m_symbol, ink);
    painter.end();
    return m_face;
}

void OverlayButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // The symbol may come from the icon theme.
    if (event->type() == QEvent::ThemeChange || event->type() == QEvent::StyleChange)
        m_face = {};
}

void OverlayButton::paintEvent(QPaintEvent *)
{
    // A pressed button shows its ink at half opacity.
    const QColor ink = isDown() ? SystemColors::withOpacity(m_look.ink, 0.5) : m_look.ink;
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), face(ink));
    if (!text().isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(ink);
        painter.setFont(m_look.font);
        // The text starts after the symbol's square and the spacing.
        painter.drawText(contentArea().adjusted(symbolSide() + kSymbolTextSpacing, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    // The cue gets the opaque fill and the shape's corner radius so it follows the button's
    // outline.
    FocusCue::paint(painter, this, {}, fillOverBackdrop(), cornerRadius());
}

QColor OverlayButton::fillOverBackdrop() const
{
    // The backdrop is dark, whatever it shows: the fill is reckoned over black.
    const QColor fill = currentFill().toRgb();
    const float alpha = fill.alphaF();
    // Example: white at alpha 0.25 over black becomes an opaque grey of 0.25.
    return QColor::fromRgbF(fill.redF() * alpha, fill.greenF() * alpha, fill.blueF() * alpha);
}

qreal OverlayButton::cornerRadius() const
{
    switch (m_look.shape) {
    case Shape::Circle:
        // A circle's radius is half its smaller side.
        return std::min(width(), height()) / 2.0;
    case Shape::Capsule:
        return height() / 2.0;
    case Shape::RoundedRect:
        break;
    }
    return m_look.cornerRadius;
}
