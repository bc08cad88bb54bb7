/*
 * Shows an album cover taken from the shared AlbumCoverLoader, or a placeholder until one is
 * known. Covers are looked up or requested only while the widget is visible: showing it looks one
 * up if none is held, hiding it cancels its request, and the loader's loaded signal looks it up
 * again for this album. setAlbum cancels the old request and clears the cover only when the album
 * id changes.
 */
#include "ui/search/AlbumThumb.h"

#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/albums/AlbumCoverLoader.h"
#include "ui/kit/CoverPlaceholder.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

AlbumThumb::AlbumThumb(const Album &album, QWidget *parent) : QWidget(parent), m_album(album)
{
    setFixedSize(kSide, kSide);
    connect(&AlbumCoverLoader::shared(), &AlbumCoverLoader::loaded, this, &AlbumThumb::onCoverLoaded);
}

void AlbumThumb::setAlbum(const Album &album)
{
    // The old id is cancelled before m_album is replaced; the same id keeps the cover and only
    // takes the new album data.
    const bool other = album.id != m_album.id;
    if (other && isVisible())
        AlbumCoverLoader::shared().cancel(this, m_album.id);
    m_album = album;
    if (!other)
        return;
    m_cover = QPixmap();
    if (isVisible())
        takeKnownCover();
    update();
}

int AlbumThumb::pixelSize() const
{
    // Example: 40 px at a ratio of 1.5 asks for 60 px.
    return int(std::lround(kSide * devicePixelRatioF()));
}

void AlbumThumb::takeKnownCover()
{
    AlbumCoverLoader &loader = AlbumCoverLoader::shared();
    const AlbumCoverLoader::Cover known =
        loader.cover(m_album, pixelSize(), devicePixelRatioF(), kCornerRadius);
    // A loaded cover is taken at once and an unknown one is requested; any other state leaves the
    // placeholder. The pixmap gets the widget's ratio so that it covers 40 logical pixels.
    if (known.state == AlbumCoverLoader::State::Loaded) {
        m_cover = known.pixmap;
        m_cover.setDevicePixelRatio(devicePixelRatioF());
        update();
    } else if (known.state == AlbumCoverLoader::State::Unknown) {
        loader.request(m_album, pixelSize(), devicePixelRatioF(), this, kCornerRadius);
    }
}

void AlbumThumb::onCoverLoaded(const QString &albumId)
{
    // The signal fires for every album the loader finishes, so only this album's cover is looked
    // up.
    if (albumId == m_album.id && isVisible())
        takeKnownCover();
}

void AlbumThumb::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_cover.isNull())
        takeKnownCover();
}

void AlbumThumb::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    AlbumCoverLoader::shared().cancel(this, m_album.id);
}

void AlbumThumb::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(rect());
    if (!m_cover.isNull()) {
        // Scales the whole pixmap into the widget's square.
        painter.drawPixmap(square, m_cover, QRectF(m_cover.rect()));
        return;
    }
    CoverPlaceholder::paint(painter, square,
                            {.cornerRadius = kCornerRadius,
                             .symbolSide = QFontMetricsF(TextStyles::font(TextStyle::Caption2)).height()},
                            palette());
}
