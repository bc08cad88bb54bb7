/*
 * Takes "quenlark:" links from the command line of this launch or of later launches, and certifies
 * an album's pressing for each identify link that passes every check. The constructor routes a
 * later launch's arguments through take and then asks for activation. start settles through
 * SingleInstance which process runs, and only the primary one takes its own links. handle parses
 * with parseIdentify, checks the album, asks MPD through holdsListedSongs and writes through
 * PressingStore, reporting each rejection with one diagnostic line.
 */
#include "player/UrlIntake.h"

#include "core/AppSettings.h"
#include "core/Diagnostics.h"
#include "core/LibraryFolders.h"
#include "core/MPDClient.h"
#include "services/PressingStore.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

void ignore(const QString &reason)
{
    // Every rejection in handle goes through here, so each ignored link leaves exactly one line
    // naming its reason.
    Diagnostics::write(QStringLiteral("[URL] Ignored a quenlark: link: ") + reason);
}

// Scheme and host as written: URL parsers lower-case both, but only "quenlark://identify" counts.
const QRegularExpression kIdentifyPrefix(QStringLiteral(R"(^quenlark://identify(?=[/?#]|$))"));
// Accepts an optional sign: "+42" and "-5" both match, and the sign and range are judged after
// conversion, so "-5" is later rejected as below 1.
const QRegularExpression kDecimal(QStringLiteral(R"(^[+-]?[0-9]+$)"));

// Whether MPD lists a song directly inside one of the folders (named as MPD names them): an album
// folder of the library. A folder MPD does not know, or cannot be asked about, is none.
QCoro::Task<bool> holdsListedSongs(QStringList folders)
{
    // One client, built from the current settings, serves every folder of this call.
    const MPDClient mpd = MPDClient::fromSettings();
    for (const QString &folder : folders) {
        const MPDClient::Reply listing =
            co_await mpd.send(QStringLiteral("lsinfo ") + MPDClient::quoteArgument(folder));
        // A folder MPD fails on or refuses is skipped rather than ending the search, so another
        // folder can still answer yes.
        if (listing.failed() || listing.refused())
            continue;
        for (const QString &line : listing.lines) {
            if (!line.startsWith(QLatin1String("file: ")))
                continue;
            const QString file = line.mid(6);
            // Only a song directly inside counts: "Artist/Album/01.flac" has the parent
            // "Artist/Album", while "Artist/Album/CD1/01.flac" has "Artist/Album/CD1".
            if (file.section(QLatin1Char('/'), 0, -2) == folder)
                co_return true;
        }
    }
    co_return false;
}

} // namespace

UrlIntake::UrlIntake(QString socketPath, QObject *parent) : QObject(parent), m_instance(std::move(socketPath))
{
    // A later launch's arguments arrive here without the program name, since start drops it before
    // forwarding them.
    connect(&m_instance, &SingleInstance::messageReceived, this, [this](const QStringList &arguments) {
        take(arguments);
        Q_EMIT activationRequested();
    });
}

UrlIntake::Launch UrlIntake::start(const QStringList &arguments)
{
    // The program name is dropped before anything is forwarded or taken.
    const QStringList handed = arguments.mid(1);
    switch (m_instance.start(handed)) {
    case SingleInstance::Role::Forwarded:
        return Launch::Forwarded;
    case SingleInstance::Role::Refused:
        return Launch::Refused;
    case SingleInstance::Role::Primary:
        break;
    }
    // Only reached as primary: forwarded or refused arguments are never handled in this process.
    take(handed);
    return Launch::Primary;
}

void UrlIntake::take(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        // The prefix test ignores case, so "Quenlark:..." reaches handle and is logged as ignored
        // by the case-sensitive identify pattern.
        if (argument.startsWith(QLatin1String("quenlark:"), Qt::CaseInsensitive))
            handle(argument);
    }
}

std::optional<UrlIntake::IdentifyRequest> UrlIntake::parseIdentify(const QString &url)
{
    if (!kIdentifyPrefix.match(url).hasMatch())
        return std::nullopt;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || !parsed.hasQuery())
        return std::nullopt;
    const QUrlQuery query(parsed);
    if (query.isEmpty())
        return std::nullopt;

    IdentifyRequest request;
    request.album = query.queryItemValue(QStringLiteral("album"), QUrl::FullyDecoded);
    const QString id = query.queryItemValue(QStringLiteral("discogsId"), QUrl::FullyDecoded);
    // A missing or non-numeric value leaves the id at 0, and so does "99999999999999999999": it
    // matches the pattern, but toLongLong fails and gives ok false.
    if (kDecimal.match(id).hasMatch()) {
        bool ok = false;
        const qint64 value = id.toLongLong(&ok);
        request.discogsId = ok ? value : 0;
    }
    return request;
}

QCoro::Task<bool> UrlIntake::handle(QString url)
{
    const std::optional<IdentifyRequest> request = parseIdentify(url);
    if (!request) {
        ignore(QStringLiteral("not a quenlark://identify link with a query"));
        co_return false;
    }
    if (request->album.isEmpty()) {
        ignore(QStringLiteral("no album"));
        co_return false;
    }
    if (request->discogsId < 1) {
        ignore(QStringLiteral("the Discogs id is not a number of at least 1"));
        co_return false;
    }
    // The cheap text checks come first; the folder is resolved and MPD is asked only for a
    // well-formed request, and certify runs only after all of them pass.
    const QString musicFolder = AppSettings::shared()->musicLibraryPath();
    const std::optional<QString> album =
        LibraryFolders::canonicalFolderInside(request->album, LibraryFolders::roots(musicFolder));
    if (!album) {
        ignore(QStringLiteral("the album is not a folder inside the music library"));
        co_return false;
    }
    if (!co_await holdsListedSongs(LibraryFolders::mpdFolders(*album, musicFolder))) {
        ignore(QStringLiteral("the folder holds no song of MPD's library"));
        co_return false;
    }
    PressingStore::shared()->certify(*album, request->discogsId);
    co_return true;
}
