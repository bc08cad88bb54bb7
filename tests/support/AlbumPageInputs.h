#pragma once

// Header only: the support library itself has no widgets.

#include "support/player/NoReleaseFound.h"
#include "ui/album/AlbumDetailView.h"

#include <QCoroTask>
#include <QMap>

namespace test {

// The inputs of an album page that shows `album` in a library of that album alone, whose release look-ups
// find nothing and whose rating does nothing (with no QueueRequests above it, its plays and queueing ask
// nothing). A test sets the other actions it needs, or those it watches, after.
inline AlbumDetailView::Inputs quietAlbumPageInputs(const Album &album)
{
    AlbumDetailView::Inputs inputs;
    inputs.album = album;
    inputs.allAlbums = {album};
    inputs.releaseLookUps =
        lookUpsFindingNothing([](QString) -> QCoro::Task<QMap<QString, QString>> { co_return {}; });
    inputs.actions.onSetRating = [](const Track &, int) {};
    return inputs;
}

} // namespace test
