#pragma once

// The preferences file that QSettings keeps ("$XDG_CONFIG_HOME/Quenlark/Quenlark.conf"), which holds the
// settings and the smart playlists. Qt writes it by itself: a new file renamed over the old one, under
// the lock file "<file>.lock". A write killed at its rename leaves the new file beside the old one as
// "<file>.XXXXXX".
namespace SettingsFile {

// Removes what killed writes of the preferences file left. Takes QSettings' own lock first, so that a
// write of another process of the program is never cut short; when the lock cannot be had within a
// second, nothing is removed this time. Blocks; called once at start.
void removeInterruptedWrites();

} // namespace SettingsFile
