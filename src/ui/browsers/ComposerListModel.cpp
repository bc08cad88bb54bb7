/*
 * Prepares and installs the composer rows. build derives the composer index and the search keys
 * from the albums. setRows hands the keys to replaceRows together with a store step that installs
 * the rest. tracksOf and changed then read that index.
 */
#include "ui/browsers/ComposerListModel.h"

#include "core/LibraryModel.h"
#include "ui/browsers/BrowserFilter.h"

#include <algorithm>

ComposerListModel::Rows ComposerListModel::build(const QList<Album> &albums)
{
    Rows rows;
    rows.albums = albums;
    rows.index = LibraryModel::composerIndex(albums);
    rows.keys = BrowserFilter::keysOf(rows.index.composers);
    return rows;
}

void ComposerListModel::setRows(Rows rows)
{
    QStringList keys = std::move(rows.keys);
    // The keys are taken out first, because rows is then moved whole into m_rows inside the store
    // step, between the model's reset signals.
    replaceRows(std::move(keys), [&] { m_rows = std::move(rows); });
}

TrackSelection ComposerListModel::tracksOf(const QString &composerId) const
{
    return TrackSelection(m_rows.albums, m_rows.index.tracks.value(composerId));
}

std::optional<ComposerInfo> ComposerListModel::changed(const ComposerInfo &shown) const
{
    const QList<ComposerInfo> &composers = m_rows.index.composers;
    const auto found =
        std::find_if(composers.cbegin(), composers.cend(),
                     [&shown](const ComposerInfo &composer) { return composer.id == shown.id; });
    ComposerInfo now;
    if (found != composers.cend()) {
        now = *found;
    } else {
        // A composer no longer in the library is reduced to id and name. If the page already shows
        // exactly that, nothing is returned, so no request repeats.
        now.id = shown.id;
        now.name = shown.name;
    }
    return now == shown ? std::nullopt : std::optional<ComposerInfo>(std::move(now));
}
