// The library read from a server that answers as the input says, page by page as the reader asks for them,
// and the wait for a rescan against the same server.
//
// The input: its first two bytes choose the songs of the first page and the bytes the later pages aim for;
// the rest, up to a line "---", answers "stats", "status", "update" and "idle", and what follows that line
// answers each page of the listing that starts before song 64 (later pages are empty: the listing ends).
// Without the line both answers are the whole rest. A library read is checked against the version index
// of its own albums.

#include "FuzzTarget.h"
#include "ScriptedServer.h"

#include "core/LibraryReader.h"
#include "core/TrackVersions.h"

QUENLARK_FUZZ_SET_UP

namespace {

struct Script {
    QByteArray status;
    QByteArray pages;
};

Script script;

// The start of the window of a page's command ("… window 10:20").
qint64 windowStart(const QByteArray &command)
{
    const qsizetype at = command.lastIndexOf(" window ");
    if (at < 0)
        return -1;
    const QByteArray window = command.sliced(at + 8);
    return window.left(window.indexOf(':')).toLongLong();
}

QByteArray answer(const QByteArray &command)
{
    if (!command.startsWith("find "))
        return script.status;
    return windowStart(command) < 64 ? script.pages : QByteArrayLiteral("OK\n");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::ScriptedServer server(&answer);
    if (size < 2)
        return -1;
    LibraryReader::Paging paging;
    paging.firstSongs = 1 + data[0] % 16;
    paging.pageBytes = 1 + data[1] * 64;
    const QByteArray rest = fuzz::bytes(data + 2, size - 2);
    const qsizetype cut = rest.indexOf("\n---\n");
    script.status = cut < 0 ? rest : rest.first(cut + 1);
    script.pages = cut < 0 ? rest : rest.sliced(cut + 5);

    MPDClient::Timeouts timeouts;
    timeouts.connect = std::chrono::seconds(5);
    timeouts.read = std::chrono::seconds(5);
    timeouts.call = std::chrono::seconds(10);
    const MPDClient client(QStringLiteral("127.0.0.1"), server.serverPort(), timeouts);
    if (const std::optional<LibraryReader::Library> library =
            fuzz::await(LibraryReader::read(client, paging))) {
        if (library->versionIndex != TrackVersions::indexOf(library->albums))
            abort();
    }
    LibraryReader::UpdateWait wait;
    wait.limit = std::chrono::milliseconds(20);
    wait.interval = std::chrono::milliseconds(1);
    fuzz::await(LibraryReader::update(client, std::nullopt, wait));
    return 0;
}
