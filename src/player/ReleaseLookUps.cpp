/*
 * Hands TrackProbe::readFileTags to ReleaseIdentifier as its file tag reader, the one link between
 * them.
 */
#include "player/ReleaseLookUps.h"

#include "audio/TrackProbe.h"
#include "services/ReleaseIdentifier.h"

namespace ReleaseLookUps {

void install()
{
    ReleaseIdentifier::installFileTagReader(&TrackProbe::readFileTags);
}

} // namespace ReleaseLookUps
