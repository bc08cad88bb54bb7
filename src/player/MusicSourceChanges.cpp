/*
 * Changes the links in the stored music folder and, only when a change succeeds, asks the server
 * the settings name to rescan.
 */
#include "player/MusicSourceChanges.h"

#include "core/AppSettings.h"
#include "core/LibraryReader.h"
#include "core/MusicSources.h"

#include <QFileInfo>

namespace MusicSourceChanges {

namespace {

Result<void> rescanAfter(Result<void> change)
{
    // A failed change is returned unchanged and sends no update.
    if (change)
        requestRescan(MPDClient::fromSettings());
    return change;
}

} // namespace

Result<void> add(const QString &folder)
{
    // The link is named after the chosen folder's last path component and points at its absolute
    // path.
    const QFileInfo chosen(folder);
    const QString musicFolder = AppSettings::shared()->musicLibraryPath();
    return rescanAfter(
        MusicSources::addMusicSource(musicFolder, chosen.fileName(), chosen.absoluteFilePath()));
}

Result<void> remove(const QString &name)
{
    return rescanAfter(MusicSources::removeMusicSource(AppSettings::shared()->musicLibraryPath(), name));
}

void requestRescan(const MPDClient &mpd)
{
    // Fire and forget: the rescan's reply and any failure are of no interest here.
    LibraryReader::requestUpdate(mpd, std::nullopt);
}

} // namespace MusicSourceChanges
