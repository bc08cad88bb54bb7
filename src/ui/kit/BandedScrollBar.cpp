#include "ui/kit/BandedScrollBar.h"

#include "ui/kit/BandedFill.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

#include <cmath>

namespace {

// The application's style, but for scroll bars, which it draws band by band.
class BandedScrollBarStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        if (control != CC_ScrollBar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QRect area = option->rect;
        if (painter->hasClipping())
            area &= painter->clipBoundingRect().toAlignedRect();
        if (area.isEmpty())
            return;
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int rows = std::max(1, int(BandedFill::kPlainRows / ratio));
        QImage band(QSize(int(std::ceil(area.width() * ratio)), int(std::ceil(rows * ratio))),
                    QImage::Format_ARGB32_Premultiplied);
        band.setDevicePixelRatio(ratio);
        for (int y = area.top(); y <= area.bottom(); y += rows) {
            band.fill(Qt::transparent);
            QPainter bandPainter(&band);
            bandPainter.translate(-area.left(), -y);
            QProxyStyle::drawComplexControl(control, option, &bandPainter, widget);
            bandPainter.end();
            painter->drawImage(QPoint(area.left(), y), band);
        }
    }
};

QStyle *bandedScrollBarStyle()
{
    // One for the run, made after the application's style, whose widgets it serves.
    static QPointer<BandedScrollBarStyle> style;
    if (!style) {
        style = new BandedScrollBarStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

BandedScrollBar::BandedScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
    setStyle(bandedScrollBarStyle());
}
