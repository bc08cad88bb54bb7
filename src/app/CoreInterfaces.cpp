/*
 * Connects each interface the core declares to the program's implementation through one setter
 * call each, then lets the release look-ups install themselves.
 */
#include "app/CoreInterfaces.h"

#include "audio/AudioDevices.h"
#include "core/Album.h"
#include "core/AppSettings.h"
#include "core/MPDConfFile.h"
#include "platform/CredentialStore.h"
#include "player/ReleaseLookUps.h"
#include "services/CoverArtService.h"

void CoreInterfaces::install()
{
    AppSettings::setSecretStore(&CredentialStore::shared());
    MPDConfFile::setOutputDevices(&AudioDevices::outputDevices());
    Album::setWebCoverLookup(CoverArtService::webLookup());
    ReleaseLookUps::install();
}
