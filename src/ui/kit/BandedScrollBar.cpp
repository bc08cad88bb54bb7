#include "ui/kit/BandedScrollBar.h"

#include "ui/kit/BandedFill.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace {

// Everything a scroll bar's look depends on but the slider's place: the size, the states and the parts
// under the pointer or pressed, the colours, and whether the value stands at either end (which a style may
// show on the arrows).
struct TrackKey {
    QSize size;
    qreal ratio = 1;
    Qt::Orientation orientation = Qt::Vertical;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    int state = 0;
    int subControls = 0;
    int activeSubControls = 0;
    qint64 palette = 0;
    bool atMinimum = false;
    bool atMaximum = false;
    bool upsideDown = false;

    bool operator==(const TrackKey &) const = default;
};

size_t qHash(const TrackKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.size.width(), key.size.height(), key.ratio, int(key.orientation),
                      int(key.direction), key.state, key.subControls, key.activeSubControls, key.palette,
                      key.atMinimum, key.atMaximum, key.upsideDown);
}

// The bar without its slider, drawn once for a look. `pagesDrawn` tells whether the style paints the pages
// on either side of the slider, which change with its place: then nothing is kept and the whole bar is drawn
// at every paint.
struct Track {
    QImage image;
    bool pagesDrawn = true;
};

// Tracks kept: a few bars, each with a few looks (resting, under the pointer, pressed).
constexpr qsizetype kKeptTracks = 16;

// The application's style, but for scroll bars, which it draws band by band. What does not move with the
// slider is drawn once and kept, so that scrolling draws only the slider.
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
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const Track *track = bar ? trackOf(*bar, ratio, widget) : nullptr;
        if (!track || track->pagesDrawn) {
            drawInBands(*option, painter, area, widget);
            return;
        }
        // The bands the slider reaches into are drawn whole, the others copied from the track. A little
        // room around the slider covers whatever a style draws past its edge.
        const int margin = 2;
        const QRect sliderArea = (bar->subControls & SC_ScrollBarSlider)
                                     ? subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget)
                                           .adjusted(-margin, -margin, margin, margin)
                                     : QRect();
        const QPoint origin = option->rect.topLeft();
        forEachBand(area, ratio, [&](const QRect &band, QImage &picture) {
            if (band.intersects(sliderArea)) {
                drawBand(*option, picture, band, painter, widget);
                return;
            }
            const QRect source = band.translated(-origin);
            painter->drawImage(QRectF(band), track->image,
                               QRectF(QPointF(source.topLeft()) * ratio, QSizeF(source.size()) * ratio));
        });
    }

private:
    // Calls `visit` for each band of a few rows across `area`, with a picture a band high to draw it in.
    template <typename Visit> static void forEachBand(const QRect &area, qreal ratio, const Visit &visit)
    {
        const int rows = std::max(1, int(BandedFill::kPlainRows / ratio));
        QImage picture(QSize(int(std::ceil(area.width() * ratio)), int(std::ceil(rows * ratio))),
                       QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        for (int y = area.top(); y <= area.bottom(); y += rows)
            visit(QRect(area.left(), y, area.width(), std::min(rows, area.bottom() + 1 - y)), picture);
    }

    // Draws the control's part in `band` into `picture`, where no clip the style sets can reach past the
    // band, and the picture onto the painter.
    void drawBand(const QStyleOptionComplex &option, QImage &picture, const QRect &band, QPainter *painter,
                  const QWidget *widget) const
    {
        picture.fill(Qt::transparent);
        QPainter bandPainter(&picture);
        bandPainter.translate(-band.left(), -band.top());
        QProxyStyle::drawComplexControl(CC_ScrollBar, &option, &bandPainter, widget);
        bandPainter.end();
        painter->drawImage(band.topLeft(), picture,
                           QRect(QPoint(), band.size() * picture.devicePixelRatio()));
    }

    void drawInBands(const QStyleOptionComplex &option, QPainter *painter, const QRect &area,
                     const QWidget *widget) const
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        forEachBand(area, ratio, [&](const QRect &band, QImage &picture) {
            drawBand(option, picture, band, painter, widget);
        });
    }

    // The bar's look without the slider, drawn on first use of that look.
    const Track *trackOf(const QStyleOptionSlider &bar, qreal ratio, const QWidget *widget) const
    {
        const TrackKey key{bar.rect.size(),
                           ratio,
                           bar.orientation,
                           bar.direction,
                           int(bar.state),
                           int(bar.subControls),
                           int(bar.activeSubControls),
                           bar.palette.cacheKey(),
                           bar.sliderValue == bar.minimum,
                           bar.sliderValue == bar.maximum,
                           bar.upsideDown};
        if (const auto known = m_tracks.constFind(key); known != m_tracks.cend())
            return &*known;
        if (m_tracks.size() >= kKeptTracks)
            m_tracks.clear();
        QStyleOptionSlider pages = bar;
        pages.rect.moveTopLeft(QPoint());
        pages.subControls = bar.subControls & (SC_ScrollBarAddPage | SC_ScrollBarSubPage);
        QStyleOptionSlider rest = pages;
        rest.subControls =
            bar.subControls & ~(SC_ScrollBarSlider | SC_ScrollBarAddPage | SC_ScrollBarSubPage);
        Track track;
        track.pagesDrawn = pages.subControls != SC_None && !drawnTransparent(pages, ratio, widget);
        if (!track.pagesDrawn)
            track.image = drawn(rest, ratio, widget);
        return &*m_tracks.insert(key, std::move(track));
    }

    // The control drawn alone, at the origin, band by band.
    QImage drawn(const QStyleOptionSlider &option, qreal ratio, const QWidget *widget) const
    {
        QImage image(
            QSize(int(std::ceil(option.rect.width() * ratio)), int(std::ceil(option.rect.height() * ratio))),
            QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawInBands(option, &painter, option.rect, widget);
        return image;
    }

    bool drawnTransparent(const QStyleOptionSlider &option, qreal ratio, const QWidget *widget) const
    {
        const QImage image = drawn(option, ratio, widget);
        for (int y = 0; y < image.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            if (std::any_of(row, row + image.width(), [](QRgb pixel) { return pixel != 0; }))
                return false;
        }
        return true;
    }

    mutable QHash<TrackKey, Track> m_tracks;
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
