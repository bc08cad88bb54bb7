#include "ui/nowplaying/GalleryImageView.h"

#include "ui/nowplaying/FullScreenImage.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
// The shadow is blurred at a quarter of its size: it is soft, so nothing is lost.
constexpr int kShadowScale = 4;
} // namespace

GalleryImageView::GalleryImageView(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GalleryImageView::setImage(const QImage &image)
{
    m_image = image;
    m_preparedFor = QSize();
    update();
}

void GalleryImageView::setMaxHeight(int pixels)
{
    m_maxHeight = pixels;
    m_preparedFor = QSize();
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

void GalleryImageView::prepare()
{
    m_preparedFor = size();
    m_picture = QPixmap();
    m_shadow = QPixmap();
    const QRect target = pictureRect();
    if (target.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(target.size()) * ratio).toSize();
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), kCornerRadius * ratio, kCornerRadius * ratio);
        painter.setClipPath(rounded);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), m_image);
    }
    m_picture = QPixmap::fromImage(picture);
    m_picture.setDevicePixelRatio(ratio);

    const QSize shadowSize = (target.size() + QSize(2 * kShadowRadius, 2 * kShadowRadius)) / kShadowScale;
    QImage shadow(shadowSize, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter painter(&shadow);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal inset = qreal(kShadowRadius) / kShadowScale;
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(QPointF(inset, inset), QSizeF(target.size()) / kShadowScale),
                               kCornerRadius / kShadowScale, kCornerRadius / kShadowScale);
        painter.fillPath(rounded, QColor(0, 0, 0, 84)); // black at 0.33
    }
    m_shadow = QPixmap::fromImage(FullScreenImage::blur(shadow, qreal(kShadowRadius) / kShadowScale));
}

void GalleryImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_preparedFor = QSize();
}

void GalleryImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    if (m_preparedFor != size())
        prepare();
    const QRect target = pictureRect();
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect around = target.marginsAdded(QMargins(kShadowRadius, kShadowRadius, kShadowRadius, kShadowRadius));
    painter.drawPixmap(around, m_shadow);
    painter.drawPixmap(target.topLeft(), m_picture);
}
