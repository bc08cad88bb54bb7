#pragma once

#include <QWidget>

class CapsuleProgressBar;
class PlayerViewModel;
class TextLabel;
class TickingLabel;
class WaveformView;

// The position block of the now-playing bar: the playing song's waveform (32 px high) once its peaks are
// known, else a thin 4 px progress bar, and under it the elapsed and the total time. Shown only while
// the song has a duration above 0; it never seeks.
//
// It follows only `elapsed`, `duration` and `waveformPeaks` of the player state: the poll's change of
// `elapsed` every second repaints the progress and the elapsed time, nothing else.
class NowPlayingPosition : public QWidget {
    Q_OBJECT

public:
    explicit NowPlayingPosition(PlayerViewModel *vm, QWidget *parent = nullptr);

private:
    void updateDuration();
    void updatePeaks();
    void updateElapsed();
    double fraction() const;

    PlayerViewModel *m_vm;
    WaveformView *m_waveform;
    CapsuleProgressBar *m_progress;
    TickingLabel *m_elapsed;
    TextLabel *m_duration;
};
