#pragma once

#include "audio/TrackMetadata.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>

// Asks ffprobe about one audio file: its technical description (TrackMetadata) or only its container
// tags. Callers pass an absolute path (the music library path, "/", the file's MPD path); symbolic
// links are resolved first. ffprobe runs on the thread pool, never on the GUI thread; nothing is
// cached. Neither operation fails: any failure (no ffprobe, a run that cannot start or is cut off by the
// time limit, output that is not the expected JSON) gives the empty result, and output that is only
// partly well-formed gives the parts that are.
//
// ffprobe's JSON carries numbers as strings ("sample_rate": "44100"), except "channels" and
// "bits_per_sample"; FLAC's bit depth is in "bits_per_raw_sample" ("bits_per_sample" is 0).
namespace TrackProbe {

// The file's format and first audio stream. The output is read whatever ffprobe's exit status was.
// (Coroutines take their arguments by value: they outlive the caller's temporaries.)
QCoro::Task<TrackMetadata> probe(QString path);

// The container's tags, keys upper-cased (values unchanged). Of keys that differ only in case, the
// one first in code-point order wins, which is the one already upper-case when there is one.
QCoro::Task<QMap<QString, QString>> readFileTags(QString path);

// The blocking forms of the two operations, for callers already off the GUI thread.
TrackMetadata runProbe(const QString &path);
QMap<QString, QString> runReadTags(const QString &path);

// ffprobe's arguments (after the program) for each operation.
QStringList probeArguments(const QString &resolvedPath);
QStringList tagArguments(const QString &resolvedPath);

// Readers of ffprobe's JSON output, for each operation.
TrackMetadata parseProbeOutput(const QByteArray &json);
QMap<QString, QString> parseTagsOutput(const QByteArray &json);

} // namespace TrackProbe
