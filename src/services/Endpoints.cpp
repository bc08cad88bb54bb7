/*
 * Resolves the base address of each web service from three layers, read under one mutex: overrides
 * set at run time, then pairs parsed from QUENLARK_ENDPOINTS, then the built-in table. The
 * variable is parsed only when table() is first called, by the static Table's constructor, so
 * later changes to it are not seen. Stored addresses carry no trailing slash, so callers can
 * append paths that begin with "/".
 */
#include "services/Endpoints.h"

#include <QHash>
#include <QMutex>
#include <QUrl>

#include <array>

namespace Endpoints {

namespace {

struct Entry {
    Service service;
    const char *name;
    const char *address;
};

// One entry per Service value, which entryFor relies on; the names are the keys accepted in
// QUENLARK_ENDPOINTS.
constexpr std::array kDefaults{
    Entry{Service::MusicBrainz, "musicbrainz", "https://musicbrainz.org"},
    Entry{Service::CoverArtArchive, "coverartarchive", "https://coverartarchive.org"},
    Entry{Service::Discogs, "discogs", "https://api.discogs.com"},
    Entry{Service::DiscogsWeb, "discogs-web", "https://www.discogs.com"},
    Entry{Service::LastFm, "lastfm", "https://ws.audioscrobbler.com"},
    Entry{Service::Wikipedia, "wikipedia", "https://{lang}.wikipedia.org"},
    Entry{Service::Lrclib, "lrclib", "https://lrclib.net"},
    Entry{Service::DrDatabase, "drdatabase", "https://dr.loudness-war.info"},
};

const Entry &entryFor(Service service)
{
    // A linear search over the table; a Service with no entry would fall through to Q_UNREACHABLE.
    for (const Entry &entry : kDefaults) {
        if (entry.service == service)
            return entry;
    }
    Q_UNREACHABLE();
}

QString withoutTrailingSlash(QString address)
{
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

struct Table {
    QMutex mutex;
    QHash<Service, QString> fromEnvironment;
    QHash<Service, QString> overrides;

    // Runs once, on the first call of table(); when a name appears twice in the variable, insert
    // keeps the later pair.
    Table()
    {
        const QString text = qEnvironmentVariable("QUENLARK_ENDPOINTS");
        for (const auto &[service, address] : parseOverrides(text))
            fromEnvironment.insert(service, address);
    }
};

Table &table()
{
    static Table instance;
    return instance;
}

} // namespace

QList<QPair<Service, QString>> parseOverrides(const QString &text)
{
    QList<QPair<Service, QString>> result;
    for (const QString &pair : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // A pair without "=" gives -1 here, so the key and address cut from it mean nothing; the
        // pair is rejected below.
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString key = pair.left(equals).trimmed().toLower();
        const QString address = withoutTrailingSlash(pair.mid(equals + 1).trimmed());
        const auto known = std::find_if(kDefaults.cbegin(), kDefaults.cend(),
                                        [&](const Entry &e) { return key == QLatin1String(e.name); });
        const QUrl url(QString(address).replace(QStringLiteral("{lang}"), QStringLiteral("en")),
                       QUrl::StrictMode);
        const bool web = url.isValid() && !url.host().isEmpty() &&
                         (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
        if (equals < 0 || known == kDefaults.cend() || !web) {
            qWarning("QUENLARK_ENDPOINTS: ignoring \"%s\"", qPrintable(pair));
            continue;
        }
        result.append({known->service, address});
    }
    return result;
}

QString base(Service service)
{
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    // Run-time overrides win over the environment, which wins over the defaults.
    if (const auto it = t.overrides.constFind(service); it != t.overrides.cend())
        return *it;
    if (const auto it = t.fromEnvironment.constFind(service); it != t.fromEnvironment.cend())
        return *it;
    return QString::fromLatin1(entryFor(service).address);
}

QString wikipedia(const QString &language)
{
    // An address without "{lang}" comes back unchanged for every language.
    return base(Service::Wikipedia).replace(QStringLiteral("{lang}"), language);
}

QString name(Service service)
{
    return QString::fromLatin1(entryFor(service).name);
}

void setOverride(Service service, const QString &address)
{
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    // Unlike parseOverrides, the address is not checked here; only its trailing slashes are
    // dropped.
    t.overrides.insert(service, withoutTrailingSlash(address));
}

void clearOverrides()
{
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    t.overrides.clear();
}

} // namespace Endpoints
