#pragma once

#include "player/PlayerViewModel.h"
#include "services/LyricsLookup.h"

// The lyrics look-up of a now-playing view (the lyrics panel, the full-screen player, the mini player's
// lyrics): of the song the player state plays (NowPlaying::lyricsSong), keyed by the view's rule, owned by
// the view, whose `started` and `finished` receive its announcements; it joins the program's lyrics
// look-ups (PlayerViewModel::work). With FollowSong::Yes each song change asks for a look-up (the look-up's
// guard skips a key it started last); otherwise the view asks itself.
namespace PlayingLyrics {

enum class FollowSong { No, Yes };

template <class View>
LyricsLookup *lookUp(PlayerViewModel *vm, LyricsLookup::KeyRule keys, View *view, void (View::*started)(),
                     void (View::*finished)(const std::optional<LyricsResult> &), FollowSong follow)
{
    auto *lookup = new LyricsLookup(
        std::move(keys), [vm] { return vm->nowPlaying()->lyricsSong(); }, vm->work().lyrics, view);
    QObject::connect(lookup, &LyricsLookup::lookupStarted, view, started);
    QObject::connect(lookup, &LyricsLookup::lookupFinished, view, finished);
    if (follow == FollowSong::Yes)
        QObject::connect(vm->nowPlaying(), &NowPlaying::songChanged, lookup, &LyricsLookup::fetchIfNeeded);
    return lookup;
}

} // namespace PlayingLyrics
