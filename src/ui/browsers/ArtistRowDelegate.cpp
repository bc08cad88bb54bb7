#include "ui/browsers/ArtistRowDelegate.h"

#include "platform/TextStyles.h"
#include "ui/browsers/ArtistListModel.h"
#include "ui/kit/ArtistPictureLoader.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

ArtistRowDelegate::ArtistRowDelegate(const ArtistListModel &model, const QObject *owner, QObject *parent)
    : BrowserRowDelegate(kPictureSide, parent), m_model(model), m_owner(owner)
{
}

BrowserRowDelegate::Row ArtistRowDelegate::rowAt(int row) const
{
    const ArtistInfo &artist = m_model.artist(row);
    return {artist.name, {{countsText(artist.albumCount, artist.trackCount), SystemColor::Secondary}}};
}

void ArtistRowDelegate::paintLeading(QPainter *painter, const QRect &picture, const QStyleOptionViewItem &option,
                                     int row) const
{
    const QString &name = m_model.artist(row).name;
    const qreal ratio = painter->device()->devicePixelRatioF();
    const int pixels = int(std::ceil(kPictureSide * ratio));
    ArtistPictureLoader &loader = ArtistPictureLoader::shared();
    const ArtistPictureLoader::Picture shown = loader.picture(name, pixels, ratio);
    if (shown.state == ArtistPictureLoader::State::Unknown)
        loader.request(name, pixels, ratio, m_owner);
    if (shown.state == ArtistPictureLoader::State::Loaded) {
        painter->drawPixmap(picture, shown.pixmap);
        return;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(SystemColors::color(SystemColor::Quaternary, option.palette));
    painter->drawEllipse(picture);
    const int glyph = QFontMetrics(TextStyles::font(TextStyle::Caption)).height();
    painter->drawPixmap(picture.center() - QPoint(glyph / 2, glyph / 2),
                        symbol(QStringLiteral("person.fill"), glyph,
                               SystemColors::color(SystemColor::Tertiary, option.palette), ratio));
}
