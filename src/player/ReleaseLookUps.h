#pragma once

// Joins the release identification (services) to the file probe (audio), which cannot see each other:
// install() makes ReleaseIdentifier's standard look-ups read a file's container tags with ffprobe
// (TrackProbe::readFileTags). Called once at start-up, on the GUI thread, before any album page runs.
namespace ReleaseLookUps {

void install();

} // namespace ReleaseLookUps
