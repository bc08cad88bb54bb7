#pragma once

#include "core/Result.h"
#include "services/PressingInfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// The pressing file ".kovrinet-pressing.json" that keeps a certified pressing in the album's own
// folder, so that it travels with the music:
//
//   {
//       "certifiedAt": "2024-05-01T12:34:56Z",
//       "certifiedBy": "Quenlark",
//       "info": {
//           "catalogNumber": "PLR 042",
//           "country": "Sweden",
//           "cutBy": "",
//           "discogsId": 1234567,
//           "formats": ["Vinyl (LP, Album)"],
//           "label": "Polar Records",
//           "masteringEngineer": "Lena Vark",
//           "matrixRunout": "",
//           "mixedAt": "",
//           "pressedAt": "",
//           "recordedAt": "",
//           "url": "https:\/\/www.discogs.com\/release\/1234567",
//           "year": "1997"
//       },
//       "version": 2
//   }
//
// UTF-8, indented, keys in sorted order, every "/" inside a string written as "\/". All thirteen keys
// of "info" are always written. When reading, the four root keys are required and so are "info"'s
// keys up to "url" with their JSON kinds; "cutBy", "pressedAt", "recordedAt", "mixedAt" and
// "matrixRunout" read as empty when missing or not text. Dates are UTC with whole seconds and a "Z"
// ("2024-05-01T12:34:56Z"); a date with fractional seconds makes the file unreadable. The version is
// read but not compared.
namespace PressingCertification {

inline constexpr char kFileName[] = ".kovrinet-pressing.json";

struct Sidecar {
    int version = 2;
    QDateTime certifiedAt;
    QString certifiedBy = QStringLiteral("Quenlark");
    PressingInfo info;
};

QJsonObject toJson(const PressingInfo &info);
// None when a required key is missing or of another kind.
std::optional<PressingInfo> fromJson(const QJsonObject &json);

// The file's bytes, as described above; the date is written in UTC.
QByteArray encode(const Sidecar &sidecar);
std::optional<Sidecar> decode(const QByteArray &bytes);

// The pressing of the album folder's pressing file (links in the path resolved); none when the file
// is missing, unreadable or cannot be decoded.
std::optional<PressingInfo> read(const QString &albumFullPath);

// Writes the pressing file of the album folder (links in the path resolved) for `info`, certified at
// `certifiedAt`. The file is replaced whole (a new file renamed over the name), so a reader never sees
// it half written, and a symbolic link found in its place is replaced, never written through.
Result<void> write(const QString &albumFullPath, const PressingInfo &info,
                   const QDateTime &certifiedAt = QDateTime::currentDateTimeUtc());

// The path with its links resolved; the cleaned absolute path when it does not exist.
QString resolvedPath(const QString &path);

} // namespace PressingCertification
