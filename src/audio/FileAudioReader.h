#pragma once

#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

// The visualizers' sample source when MPD's FIFO output cannot be read (MPD on another machine, or no
// FIFO): the playing file, decoded whole by ffmpeg into memory as mono 32-bit floats at 44.1 kHz, from
// which a window of up to 2,048 samples is cut at the estimated playback position.
//
// prepare() blocks for the whole decode, so it runs on a worker thread. ffmpeg writes raw
// little-endian floats into a file of a private temporary folder (readable by the user only), which is
// read and removed with its folder after every decode. One decode runs at a time: a request for another
// file while one runs is dropped. A decode that fails (no ffmpeg, an error, a time-out) leaves the
// previous buffer in place, and windows keep coming from it.
//
// Memory: 176,400 bytes per second of audio, kept until the next successful decode.
// Every member takes the one lock; any thread may call them.
class FileAudioReader {
public:
    static constexpr qsizetype fftSize = 2048;
    static constexpr double sampleRate = 44100;

    // Decodes `file` (relative to AppSettings' music library path, links resolved) unless it is the
    // file decoded or being decoded already. Nothing happens for an empty name or a missing file.
    void prepare(const QString &file);

    // Cuts the window that starts at `elapsed` seconds: up to 2,048 samples (fewer near the end), or
    // none at or past the end and for a negative position. Without a decoded buffer nothing changes.
    void update(double elapsed);

    QList<float> samples() const;
    QList<float> accumulatedSamples() const;
    // The window copied into the caller's list, which allocates nothing once that list has room.
    void readWindowInto(QList<float> &into) const;
    // The resolved path of the decoded file; empty before the first decode.
    QString decodedFile() const;

private:
    // Runs ffmpeg on path; the decoded samples, or none on any failure.
    static std::optional<QList<float>> decode(const QString &path);

    mutable QMutex m_lock;
    QList<float> m_window; // never shared, so cutting the next window reuses its room
    QList<float> m_decodedBuffer;
    QString m_decodedFile;
    bool m_decoding = false;
};
