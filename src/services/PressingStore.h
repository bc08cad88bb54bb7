#pragma once

#include "services/PressingInfo.h"

#include <QHash>
#include <QObject>
#include <QString>

// The certified pressings of the library's albums, for the album page: read from each album's
// pressing file (PressingCertification) on first request and held for the rest of the run, and
// certified from Discogs when the pressing scanner names a release for an album.
//
// Albums are keyed by their folder's full path with links resolved, so every path that leads to the
// same folder finds the same entry. A pressing enters the cache when a file is found or a pressing is
// set, and stays until the program ends; a folder without a pressing file is read again at each get().
// Lives on the GUI thread; no operation reports an error.
class PressingStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QHash<QString, PressingInfo> cache READ cache NOTIFY cacheChanged)

public:
    // The one store, made on first use and destroyed with the application.
    static PressingStore *shared();

    explicit PressingStore(QObject *parent = nullptr);

    QHash<QString, PressingInfo> cache() const { return m_cache; }

    // The album's pressing: from the cache, else from its pressing file (then cached); none when
    // there is neither.
    std::optional<PressingInfo> get(const QString &albumFullPath);
    // Keeps `info` as the album's pressing and writes its pressing file. The cache keeps it even when
    // the file cannot be written (a read-only folder): the album page then shows it for this run.
    void set(const QString &albumFullPath, const PressingInfo &info);
    // Fetches the Discogs release `discogsId` and, when one comes back, sets it as the album's
    // pressing, replacing what was there. Returns at once; a release that cannot be fetched changes
    // nothing. The write happens only when the album folder still lies inside the music library.
    void certify(const QString &albumFullPath, qint64 discogsId);

Q_SIGNALS:
    void cacheChanged();
    // A certification has ended, with the pressing stored or (for a failed fetch) none.
    void certified(const QString &albumFullPath, std::optional<PressingInfo> info);

private:
    QHash<QString, PressingInfo> m_cache;
};
