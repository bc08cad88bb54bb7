#pragma once

#include <QMap>
#include <QString>

// The technical description of one audio file as ffprobe reports it, filled by TrackProbe. The texts
// are ffprobe's own values, unconverted (the track detail page formats them). An empty text, empty
// tags or 0 channels mean "not known": a failed probe gives a value with nothing in it, never zeros
// to be shown as facts.
struct TrackMetadata {
    QMap<QString, QString> tags; // the container's tags, keys as ffprobe printed them
    QString codec;               // short codec name ("flac")
    QString codecLong;           // descriptive codec name
    QString sampleRate;          // Hz, decimal text
    int channels = 0;            // 0 when unknown
    QString channelLayout;       // "stereo"
    QString bitDepth;            // bits per sample, decimal text; empty for lossy streams
    QString duration;            // seconds, decimal text (the stream's, else the container's)
    QString bitrate;             // bits per second of the whole file, decimal text
    QString fileSize;            // bytes, decimal text
    QString formatName;          // container format, long name when ffprobe gives one
    QString sampleFormat;        // "s16", "s32", "fltp"

    bool operator==(const TrackMetadata &) const = default;

    // True when the probe learned nothing about the file.
    bool isEmpty() const;

    // The value of a tag whatever the case of its key ("label" finds "LABEL"); empty when absent.
    // Tag keys come in mixed case: ffprobe lower-cases the keys it knows and keeps the others.
    QString tag(const QString &key) const;
};
