#pragma once

// The program's implementations of the interfaces the core declares: the desktop's secret service for
// the credentials, the machine's audio outputs for MPD's configuration, and the web's cover sources for
// albums without a cover in their folder; and the file-tag reading of the release identification, which
// the web services cannot reach themselves. Installed once, after the application object and before the
// settings are first made.
namespace CoreInterfaces {

void install();

} // namespace CoreInterfaces
