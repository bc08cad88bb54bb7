/*
 * Feeds the shared person row drawing for the artist list: the name and the counts line come from
 * the model's artist at each row, and the placeholder is the person symbol in the tertiary colour.
 */
#include "ui/browsers/ArtistRowDelegate.h"

#include "ui/browsers/ArtistListModel.h"

ArtistRowDelegate::ArtistRowDelegate(const ArtistListModel &model, const QObject *owner, QObject *parent)
    : PersonRowDelegate(owner, parent), m_model(model)
{
}

BrowserRowDelegate::Row ArtistRowDelegate::rowAt(int row) const
{
    const ArtistInfo &artist = m_model.artist(row);
    return {artist.name, {{countsText(artist.albumCount, artist.trackCount), SystemColor::Secondary}}};
}

QString ArtistRowDelegate::placeholderSymbol() const
{
    return QStringLiteral("person.fill");
}

QColor ArtistRowDelegate::placeholderColor(const QPalette &palette) const
{
    return SystemColors::color(SystemColor::Tertiary, palette);
}
