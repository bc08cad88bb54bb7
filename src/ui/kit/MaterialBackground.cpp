#include "ui/kit/MaterialBackground.h"

#include "platform/SystemColors.h"
#include "ui/kit/BandedFill.h"

#include <QPainter>
#include <QPainterPath>

MaterialBackground::MaterialBackground(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(false);
}

namespace {

// Without a compositor's blur, a thin veil of the window colour stands in for frosted glass.
QColor veil(const QPalette &palette)
{
    return SystemColors::withOpacity(palette.color(QPalette::Window), 0.72);
}

// Over it a faint tint of the text colour keeps text readable.
QColor tint(const QPalette &palette)
{
    return SystemColors::withOpacity(palette.color(QPalette::WindowText), 0.03);
}

// One fill of the tint laid over the veil gives the pixels of the two fills (drawing over is associative),
// in half the work: a large antialiased fill is costly.
QColor veilAndTint(const QPalette &palette)
{
    const QColor under = veil(palette);
    const QColor over = tint(palette);
    const double alpha = over.alphaF() + under.alphaF() * (1 - over.alphaF());
    const auto channel = [&](double top, double bottom) {
        return alpha > 0 ? (top * over.alphaF() + bottom * under.alphaF() * (1 - over.alphaF())) / alpha
                         : 0.0;
    };
    return QColor::fromRgbF(float(channel(over.redF(), under.redF())),
                            float(channel(over.greenF(), under.greenF())),
                            float(channel(over.blueF(), under.blueF())), float(alpha));
}

} // namespace

void MaterialBackground::paint(QPainter &painter, const QRectF &rect, const QPalette &palette)
{
    BandedFill::inBands(painter, rect, BandedFill::kPlainRows, [&] {
        painter.fillRect(rect, veil(palette));
        painter.fillRect(rect, tint(palette));
    });
}

void MaterialBackground::paint(QPainter &painter, const QPainterPath &shape, const QPalette &palette)
{
    painter.fillPath(shape, veilAndTint(palette));
}

void MaterialBackground::paintRounded(QPainter &painter, const QRectF &rect, qreal radius,
                                      const QPalette &palette)
{
    BandedFill::fillRoundedRect(painter, rect, radius, veilAndTint(palette));
}

void MaterialBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), palette());
}
