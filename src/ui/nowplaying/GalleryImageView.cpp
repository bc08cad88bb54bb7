#include "ui/nowplaying/GalleryImageView.h"
#include "core/ReleaseOnPool.h"
#include "core/WorkPool.h"

#include "ui/kit/BandedFill.h"
#include "ui/kit/CrossFade.h"
#include "ui/kit/ImageFill.h"
#include "ui/kit/ImageScaling.h"
#include "ui/nowplaying/FullScreenImage.h"

#include <QCoroFuture>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>
#include <QtConcurrent>

#include <algorithm>

namespace {
// The shadow is blurred at a quarter of its size: it is soft, so nothing is lost.
constexpr int kShadowScale = 4;
constexpr int kFadeMs = 500;
// Rows of a band through the round corners: each such row is a span of every soft pixel at both ends.
constexpr int kCornerBandRows = 3;
} // namespace

GalleryImageView::GalleryImageView(QWidget *parent)
    : QWidget(parent),
      m_fade(newCrossFade(this, m_fadeProgress, [this] { releaseOnPool(std::exchange(m_fadingFrom, {})); }))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fade->setDuration(kFadeMs);
}

void GalleryImageView::setImage(const QImage &image)
{
    m_image = image;
    if (image.isNull()) {
        m_fade->stop();
        m_fadeProgress = 1;
        m_drawing = {};
        m_fadingFrom = {};
    }
    update();
}

bool GalleryImageView::isFading() const
{
    return m_fade->state() == QAbstractAnimation::Running;
}

void GalleryImageView::setMaxHeight(int pixels)
{
    m_maxHeight = pixels;
    updateGeometry();
    update();
}

QRect GalleryImageView::pictureRect() const
{
    if (m_image.isNull())
        return {};
    // Room for the shadow on every side.
    QSize room = size().shrunkBy(QMargins(kShadowRadius, kShadowRadius, kShadowRadius, kShadowRadius));
    if (m_maxHeight > 0)
        room.setHeight(std::min(room.height(), m_maxHeight));
    if (room.width() <= 0 || room.height() <= 0)
        return {};
    const QSize fitted = m_image.size().scaled(room, Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

bool GalleryImageView::isPrepared() const
{
    return m_image.isNull() || (m_drawing.imageKey == m_image.cacheKey() && m_drawing.rect == pictureRect());
}

GalleryImageView::Drawing GalleryImageView::draw(const QImage &image, QRect target, qreal ratio)
{
    Drawing drawing;
    drawing.rect = target;
    drawing.imageKey = image.cacheKey();
    if (target.isEmpty())
        return drawing;
    const QSize pixels = (QSizeF(target.size()) * ratio).toSize();
    drawing.picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    drawing.picture.fill(Qt::transparent);
    {
        // In bands, so that the scaled picture stays on this background thread instead of taking Qt's global
        // pool, which the window's paints use meanwhile: short bands through the round corners, where a row
        // is a span of every soft pixel, long ones between them.
        QPainter painter(&drawing.picture);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QRectF whole(QPointF(0, 0), QSizeF(pixels));
        const qreal radius = kCornerRadius * ratio;
        QPainterPath rounded;
        rounded.addRoundedRect(whole, radius, radius);
        painter.setClipPath(rounded);
        BandedFill::inRoundedRectBands(painter, whole, radius, std::max(1, int(kCornerBandRows / ratio)),
                                       [&] { painter.drawImage(whole, image); });
    }
    drawing.picture.setDevicePixelRatio(ratio);

    const QSize around = target.size() + QSize(2 * kShadowRadius, 2 * kShadowRadius);
    QImage shadow(around / kShadowScale, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter painter(&shadow);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal inset = qreal(kShadowRadius) / kShadowScale;
        BandedFill::fillRoundedRect(painter,
                                    QRectF(QPointF(inset, inset), QSizeF(target.size()) / kShadowScale),
                                    kCornerRadius / kShadowScale, QColor(0, 0, 0, 84)); // black at 0.33
    }
    // Enlarged here once, so a repaint copies it, and on this thread: QImage::scaled would hand its rows to
    // Qt's global pool just as the cross-fade to this drawing begins.
    drawing.shadow = ImageScaling::scaled(FullScreenImage::blur(shadow, qreal(kShadowRadius) / kShadowScale),
                                          (QSizeF(around) * ratio).toSize());
    drawing.shadow.setDevicePixelRatio(ratio);
    return drawing;
}

void GalleryImageView::prepareSoon()
{
    if (m_preparing || isPrepared())
        return;
    m_preparing = true;
    prepare(m_image, pictureRect(), devicePixelRatioF());
}

QCoro::Task<> GalleryImageView::prepare(QImage image, QRect target, qreal ratio)
{
    QPointer<GalleryImageView> self(this);
    QFuture<Drawing> drawing = QtConcurrent::run(workPool(), &GalleryImageView::draw, image, target, ratio);
    Drawing made = co_await drawing;
    if (!self)
        co_return;
    self->m_preparing = false;
    // A drawing for an image or size that has changed meanwhile still beats the older one it replaces.
    if (made.imageKey == self->m_image.cacheKey()) {
        Drawing previous = std::exchange(self->m_drawing, std::move(made));
        if (!previous.picture.isNull() && previous.imageKey != self->m_drawing.imageKey) {
            std::swap(previous, self->m_fadingFrom);
            self->m_fade->stop();
            self->m_fadeProgress = 0;
            self->m_fade->start();
        }
        // The pictures let go are megabytes each, freed off this thread.
        releaseOnPool(std::move(previous));
    }
    self->update();
    if (self->isPrepared())
        Q_EMIT self->prepared();
    else
        self->prepareSoon();
}

void GalleryImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    prepareSoon();
    if (m_drawing.picture.isNull())
        return;
    QPainter painter(this);
    const auto paintShadow = [&painter](const Drawing &drawing) {
        paintImage(
            painter,
            drawing.rect.marginsAdded(QMargins(kShadowRadius, kShadowRadius, kShadowRadius, kShadowRadius)),
            drawing.shadow);
    };
    const bool fading = isFading() && !m_fadingFrom.picture.isNull();
    if (!fading) {
        paintShadow(m_drawing);
        paintImage(painter, m_drawing.rect, m_drawing.picture);
        return;
    }
    // Two pictures of one place have one shadow: it stays while the pictures cross-fade.
    const bool sameShadow = m_fadingFrom.rect == m_drawing.rect;
    if (sameShadow)
        paintShadow(m_drawing);
    painter.setOpacity(1 - m_fadeProgress);
    if (!sameShadow)
        paintShadow(m_fadingFrom);
    paintImage(painter, m_fadingFrom.rect, m_fadingFrom.picture);
    painter.setOpacity(m_fadeProgress);
    if (!sameShadow)
        paintShadow(m_drawing);
    paintImage(painter, m_drawing.rect, m_drawing.picture);
}
