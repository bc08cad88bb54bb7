#pragma once

#include "audio/FIFOReader.h"
#include "audio/FileAudioReader.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// The visualizers' one source of the audio MPD is playing, as mono floats. It picks the source afresh
// on every call:
// - MPD's FIFO output, when MPD runs here (AppSettings' MPD host is exactly "localhost" or "127.0.0.1")
//   and the pipe exists. The pipe is the "path" of the first "fifo" output of MPD's configuration, or
//   "/tmp/mpd.fifo" when the configuration names none. A FIFOReader reads it on its own thread.
// - Otherwise the playing file, decoded whole on a worker thread (FileAudioReader), cut at the
//   playback position estimated from the last poll and the time since.
//
// Work runs only while a view needs samples: views call start() when they appear and stop() when
// they go away. While at least one view is shown the FIFO reader runs (when the FIFO is the source)
// or the playing file is decoded once per file (otherwise); after the last stop() the reader thread
// ends and no further file is decoded.
//
// The player state's poll calls update() after every successful tick. All members are called on the
// GUI thread; none of them blocks it (the sources do their waiting on threads of their own).
class AudioSampleProvider {
public:
    // Seconds on a steady clock.
    using Clock = std::function<double()>;

    static AudioSampleProvider *shared();

    explicit AudioSampleProvider(Clock clock = {});
    ~AudioSampleProvider();
    AudioSampleProvider(const AudioSampleProvider &) = delete;
    AudioSampleProvider &operator=(const AudioSampleProvider &) = delete;

    // A view appeared. A non-empty file (relative to MPD's music folder) is taken as the playing file.
    void start(const QString &file = {});
    // A view went away.
    void stop();
    // The poll's news: the playing file (empty when none), its position and whether MPD plays.
    void update(const QString &file, double elapsed, bool playing);

    // The latest block of samples (the oscilloscope's).
    QList<float> getSamples();
    // The latest 2,048 samples, or the window at the playing position (the band views').
    QList<float> getAccumulatedSamples();
    // The same, copied into the caller's list: a view that keeps its list allocates nothing per frame.
    void readSamplesInto(QList<float> &into);
    void readAccumulatedSamplesInto(QList<float> &into);

    bool fifoAvailable() const;
    // The pipe the FIFO source reads, as found in MPD's configuration when a view last appeared.
    QString fifoPath() const { return m_fifoPath; }
    bool isReadingFifo() const { return m_fifo.isRunning(); }
    FileAudioReader &fileReader() { return *m_fileReader; }

    // The "path" of the first "fifo" output of the detected MPD configuration, else "/tmp/mpd.fifo".
    static QString configuredFifoPath();

private:
    // Starts or stops the sources to match the views and the available source. True when the FIFO
    // is the source.
    bool followSource();
    void setFifoPath(const QString &path);
    double estimatedPosition() const;
    // One of the current source's two lists, into `into`.
    void read(void (FIFOReader::*fromFifo)(QList<float> &) const, QList<float> &into);

    Clock m_clock;
    // Whether AppSettings' MPD host is this machine, kept up to date by its change signal, so that
    // a frame neither locks the settings nor compares strings.
    std::atomic<bool> m_hostIsLocal{false};
    QMetaObject::Connection m_hostWatch;
    int m_views = 0;
    QString m_fifoPath;
    QByteArray m_fifoNativePath;
    bool m_fifoOutputChecked = false;
    FIFOReader m_fifo;
    std::shared_ptr<FileAudioReader> m_fileReader; // shared with decodes still running
    QString m_playingFile;                         // from the last update()
    QString m_requestedFile;                       // the file last handed to the decoder
    double m_lastElapsed = 0;
    double m_lastUpdateTime = 0;
    bool m_isPlaying = false;
};
