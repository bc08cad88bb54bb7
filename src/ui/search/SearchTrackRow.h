#pragma once

#include "core/Track.h"

#include <QWidget>

class OneLineLabel;
class SymbolButton;
class TextLabel;

// A found track: a play button, the title with "artist · album" under it, an enqueue button, the DR
// text when the track has a DR above 0, and the duration (monospaced, 40 px, aligned to the trailing
// edge) when it is above 0. The row itself does nothing on a click; its buttons ask the window's queue
// (QueueRequests) to play the track's file or to add it at the end.
class SearchTrackRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDurationWidth = 40;

    explicit SearchTrackRow(QWidget *parent = nullptr);

    void setTrack(const Track &track);
    const Track &track() const { return m_track; }
    SymbolButton *playButton() const { return m_play; }
    SymbolButton *enqueueButton() const { return m_enqueue; }
    TextLabel *drLabel() const { return m_dr; }
    TextLabel *durationLabel() const { return m_duration; }

private:
    Track m_track;
    SymbolButton *m_play;
    OneLineLabel *m_title;
    TextLabel *m_artist;
    TextLabel *m_albumSeparator;
    OneLineLabel *m_album;
    SymbolButton *m_enqueue;
    TextLabel *m_dr;
    TextLabel *m_duration;
};
