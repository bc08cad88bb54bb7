#pragma once

#include <QWidget>

#include <optional>

class BackgroundTaskRow;
class PlayerViewModel;
class QFrame;

// The content of the background-tasks popover, 340 px wide: one row each for the genre enrichment of the
// last library load (with its progress), the DR and waveform caches (files in each), the polling of MPD's
// outputs and, while it is on, radio; then a note naming the cache folders. It only reads the player
// state and follows it live while open; it starts and stops nothing.
class BackgroundTasksPopover : public QWidget {
    Q_OBJECT

public:
    explicit BackgroundTasksPopover(PlayerViewModel *vm, QWidget *parent = nullptr);

    // "Processing <done>/<total> albums..." while the genre pass runs, else
    // "Completed · <genre cache entries> albums cached".
    QString genreStatus() const;
    // done / total while the genre pass runs with a total above 0; none otherwise.
    std::optional<double> genreProgress() const;

private:
    void updateGenres();
    void updateCaches();
    void updateOutputs();
    void updateRadio();

    PlayerViewModel *m_vm;
    BackgroundTaskRow *m_genres;
    BackgroundTaskRow *m_dr14;
    BackgroundTaskRow *m_waveforms;
    BackgroundTaskRow *m_outputs;
    QFrame *m_radioDivider;
    BackgroundTaskRow *m_radio;
};
