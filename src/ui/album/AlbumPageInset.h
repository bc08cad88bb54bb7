#pragma once

// The album page's standard horizontal inset, px: its sections keep their contents this far from its sides.
inline constexpr int kAlbumPageInset = 20;
