#pragma once

// Which of the main window's larger views exist yet. Until a view exists, the action that would show it
// still sets the window's state (the open album, the search, the full-screen player), but the window
// hides nothing and shows nothing new for it, so a click never leaves an empty window behind; and the
// first tab shown is Albums rather than an empty Home tab. The change that builds a view sets its flag
// here, and these guards go with the last of them.
namespace WindowViews {

inline constexpr bool homePage = true;
inline constexpr bool albumPage = true;
inline constexpr bool searchOverlay = true;
inline constexpr bool fullPlayer = true;

} // namespace WindowViews
