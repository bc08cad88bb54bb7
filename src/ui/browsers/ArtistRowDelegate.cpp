#include "ui/browsers/ArtistRowDelegate.h"

#include "platform/SystemColors.h"
#include "ui/browsers/ArtistListModel.h"

ArtistRowDelegate::ArtistRowDelegate(const ArtistListModel &model, const QObject *owner, QObject *parent)
    : PersonRowDelegate(owner, parent), m_model(model)
{
}

QString ArtistRowDelegate::countsText(qint64 albums, qint64 tracks)
{
    return QStringLiteral("%1 albums \u00b7 %2 tracks").arg(albums).arg(tracks);
}

PersonRowDelegate::Texts ArtistRowDelegate::textsOf(const QModelIndex &index) const
{
    const ArtistInfo &artist = m_model.artist(index.row());
    return {artist.name, countsText(artist.albumCount, artist.trackCount)};
}

QString ArtistRowDelegate::placeholderSymbol() const
{
    return QStringLiteral("person.fill");
}

QColor ArtistRowDelegate::placeholderColor(const QPalette &palette) const
{
    return SystemColors::color(SystemColor::Tertiary, palette);
}
