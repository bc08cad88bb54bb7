// MPD's replies as they come over the connection: a local server answers every command with the input after
// a greeting, and the client reads it as the answer to a command, a command list, a raw listing, sticker
// look-ups and a wait for MPD's news of a change.

#include "FuzzTarget.h"
#include "ScriptedServer.h"

#include "core/MPDClient.h"

QUENLARK_FUZZ_SET_UP

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QByteArray reply;
    static fuzz::ScriptedServer server([](const QByteArray &) { return reply; });
    reply = fuzz::bytes(data, size);
    MPDClient::Timeouts timeouts;
    timeouts.connect = std::chrono::seconds(5);
    timeouts.read = std::chrono::seconds(5);
    timeouts.call = std::chrono::seconds(10);
    const MPDClient client(QStringLiteral("127.0.0.1"), server.serverPort(), timeouts);
    fuzz::await(client.send(QStringLiteral("status")));
    fuzz::await(
        client.sendList({QStringLiteral("status"), QStringLiteral("currentsong"), QStringLiteral("stats")}));
    fuzz::await(client.sendRaw(QStringLiteral("listallinfo")));
    fuzz::await(client.getSticker(QStringLiteral("a/One.flac"), QStringLiteral("playCount")));
    fuzz::await(client.findSticker(QStringLiteral("playCount"), QStringLiteral("a")));
    const MPDClient::Reply news = fuzz::await(client.waitForChange(std::chrono::seconds(5)));
    MPDClient::changedParts(news);
    MPDClient::reportsChanges(news);
    return 0;
}
