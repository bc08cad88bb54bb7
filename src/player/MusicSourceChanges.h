#pragma once

#include "core/MPDClient.h"
#include "core/Result.h"

#include <QString>

// Adding and removing music sources (links inside MPD's music folder) and telling MPD about it, without
// a widget. A change that succeeds asks MPD to rescan its whole database; nothing waits for the rescan
// or reports its outcome, since the library reloads when MPD has finished.
namespace MusicSourceChanges {

// Links `folder` into the stored music folder under the folder's own name; on success asks the server
// the settings name to rescan.
Result<void> add(const QString &folder);
// Removes the link `name` of the stored music folder (a real folder is left alone); on success asks the
// server the settings name to rescan.
Result<void> remove(const QString &name);
// Sends "update" to `mpd` and returns at once.
void requestRescan(const MPDClient &mpd);

} // namespace MusicSourceChanges
