#pragma once

#include "audio/TrackMetadata.h"
#include "core/Album.h"
#include "core/LibraryRows.h"
#include "core/Track.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// What the track detail page writes about one file: its probe result as labelled rows, and the album its
// album line links to. Numbers are read from ffprobe's texts as whole decimal texts; a text that does not
// read as one counts as 0 ("N/A" gives "0 Hz", "0 kbps", "0.0 KB", "0:00 (0.000s)").
//
// Pure functions, safe on any thread.
namespace TrackFacts {

// One labelled row of a section.
struct Row {
    QString label;
    QString value;

    bool operator==(const Row &) const = default;
};

// "999 Hz" below 1000 Hz, else kHz with one decimal ("44.1 kHz").
QString sampleRateText(const QString &sampleRate);
// Whole kilobits per second, the remainder dropped ("320 kbps"; 999 gives "0 kbps").
QString bitrateText(const QString &bitrate);
// "%d:%02d (%.3fs)" from seconds ("3:35 (215.373s)"). A text that is a number but not a finite one within
// the range of whole minutes ("1e999", "inf") is shown as it stands; a negative number reads as 0.
QString durationText(const QString &duration);
// Decimal units: above 10^9 bytes "%.2f GB", above 10^6 "%.1f MB", else "%.1f KB".
QString formatFileSize(qint64 bytes);

// The audio rows: Codec, Sample Rate, Bit Depth, Sample Format, Channels, Duration, Bitrate, each as its
// condition allows.
QList<Row> audioRows(const TrackMetadata &metadata);
// The file rows: Path (the MPD path) always, Format and Size when known.
QList<Row> fileRows(const TrackMetadata &metadata, const QString &file);

// The lower-case key prefixes of tags the page does not show (identifiers, gains, counts, encoder notes).
const QStringList &hiddenTagPrefixes();
// The tags whose lower-cased key begins with none of hiddenTagPrefixes, by key in plain case-sensitive
// order ("ARTIST" before "album").
QList<Row> tagRows(const QMap<QString, QString> &tags);

// Where allAlbums holds a file: the album that holds it and the file's first track in that album; none
// when no album holds it. The album of the file's own folder is tried first, as it nearly always is the
// one; the library holds each file in one album only (an album per folder), so the answer is the same as
// the first album in order that holds it.
std::optional<TrackPosition> placeOfFile(const QString &file, const QList<Album> &allAlbums);

// The album the page's album line opens: the album of allAlbums that holds the track's file (placeOfFile);
// for a track that none holds, the first album titled as the track's album whose artist is the track's album
// artist (its artist when it has no album artist). None for a track without an album name.
std::optional<Album> albumLink(const Track &track, const QList<Album> &allAlbums);

} // namespace TrackFacts
