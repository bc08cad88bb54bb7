#pragma once

#include "core/MPDRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The only component that speaks MPD's text protocol.
//
// Contract:
// - Every call opens its own TCP connection to host:port, reads MPD's greeting, logs in with
//   the password its owner's password source gives when that is not empty (asked anew at every call, so a
//   changed password applies to the next command), writes one
//   command line (or one command list), reads the reply up to MPD's end line ("OK" or "ACK …") and closes the
//   connection. Nothing is shared between calls but the read-only host, port and time limits, so any number
//   of calls may run at once; a caller that needs an order awaits each call before sending the next. The one
//   exception is a client given a kept connection (`keeping`), whose calls take turns on one connection.
// - Calls are QCoro tasks run on the thread that owns the event loop (the GUI thread). A client is a
//   small value: copy it freely; a running call keeps what it needs and outlives the client it came from.
// - Every call completes exactly once with a Reply (or a Result of one of the sticker operations); nothing
//   is thrown. A reply carries, beside its lines, either MPD's refusal (`ack`) or a connection failure
//   (`failure`):
//     * failure: MPD could not be reached, did not answer within the time limits, closed the connection
//       before its end line, sent a line or a reply beyond the bounds below (the connection is then dropped),
//       or the command was refused here because it holds a line break (MPD's protocol cannot carry one;
//       nothing is sent). `lines` is then empty.
//     * ack: MPD refused. A refused password is reported even when the command itself then succeeded,
//       since every command that needs the password will fail; otherwise it is the command's own refusal.
//       `lines` holds what MPD sent before its ACK line (usually nothing).
//   Callers that only want the data read `lines`: a refusal or a failure reads as an empty reply.
// - Bounded: a reply line may hold at most kLongestLine bytes and a reply at most kLargestReply bytes (or
//   the smaller limit the client was given, see withReplyLimit), and a whole call (connecting, greeting,
//   login, command and reply) at most Timeouts::call, so a faulty or hostile server can neither grow the
//   memory of a call without end nor keep it pending by trickling bytes.
// - Lines are decoded as UTF-8 one complete line at a time (invalid bytes become U+FFFD), so a reply of
//   any size is read in linear time and a character split between two reads decodes correctly.
// - The password line is never logged. Command lines are logged to the "quenlark.mpd" category at debug
//   level.
class MPDClient {
public:
    struct AudioOutput {
        qint64 id = 0;
        QString name;
        QString plugin;
        bool enabled = false;
        QMap<QString, QString> attributes;

        bool operator==(const AudioOutput &) const = default;
    };

    // MPD's refusal: "ACK [code@index] {command} message".
    struct Ack {
        int code = 0;
        int index = 0;
        QString command;
        QString message;

        bool operator==(const Ack &) const = default;
    };

    struct Failure {
        enum class Kind {
            Unreachable, // the connection could not be made (refused, no route, unknown host, connect time
                         // limit)
            TimedOut, // connected, but MPD sent nothing within the read time limit, or the call outlasted its
                      // limit
            Closed,   // MPD closed the connection before its end line
            Protocol, // MPD sent a line or a reply beyond the client's bounds; the connection was dropped
            InvalidCommand // the command or the password holds a line break; nothing was sent
        };
        Kind kind = Kind::Unreachable;
        QString message; // a readable explanation, e.g. "Connection refused"
    };

    struct Outcome {
        std::optional<Ack> ack;
        std::optional<Failure> failure;

        bool ok() const { return !ack && !failure; }
        bool refused() const { return ack.has_value(); }
        bool failed() const { return failure.has_value(); }
    };

    struct Reply : Outcome {
        QStringList lines; // the reply's lines without the end line; empty lines are dropped
    };

    // A reply as MPD sent it, for listings too large to decode line by line on the GUI thread.
    struct RawReply : Outcome {
        QByteArray bytes; // every line before the end line with its line feed, undecoded; empty on a failure
    };

    template <typename T> struct Result : Outcome {
        T value{};
    };

    struct Timeouts {
        std::chrono::milliseconds connect{5000};
        std::chrono::milliseconds read{15000}; // longest wait for the next bytes of a reply
        // Longest a whole call may take, from connecting to the end line: a page of the library listing
        // (about 4 MiB) takes well under a second on a local network, so a minute leaves room for a slow
        // link.
        std::chrono::milliseconds call{60000};
    };

    // The longest reply line accepted, in bytes. MPD's lines are a tag or a path (MPD bounds both to a few
    // KiB); a line past this is no MPD reply.
    static constexpr qsizetype kLongestLine = qsizetype(1) << 20;
    // The largest reply accepted, in bytes: well above MPD's own output buffer (8 MiB unless raised), which
    // is the most MPD sends in one reply.
    static constexpr qsizetype kLargestReply = qsizetype(64) << 20;
    // The largest reply of a reading that a caller repeats every second or so (the status, the current song,
    // the outputs, the database stamp): such a reply holds a few KiB even with every tag of a song, so a
    // larger one is no such reply, and reading it would cost the GUI thread at every repeat.
    static constexpr qsizetype kShortReply = qsizetype(1) << 20;

    // Gives the password to log in with; asked at every call. An empty password sends no login.
    using PasswordSource = std::function<QString()>;

    // A client without a password source never logs in.
    MPDClient(const QString &host, quint16 port);
    MPDClient(const QString &host, quint16 port, Timeouts timeouts);
    MPDClient(const QString &host, quint16 port, PasswordSource password);
    MPDClient(const QString &host, quint16 port, PasswordSource password, Timeouts timeouts);

    // A client of the server the shared settings name now, logging in with the password the settings
    // hold for that server at each call (so a password changed there applies to the next command, and a
    // password stored for another server is never sent here).
    static MPDClient fromSettings();

    QString host() const { return m_host; }
    quint16 port() const { return m_port; }
    // The server as one text, "host:port", as the settings name it: what a play is counted on.
    QString server() const { return m_host + QLatin1Char(':') + QString::number(m_port); }
    Timeouts timeouts() const { return m_timeouts; }
    // The same client whose calls each end within `limit` (or its own call limit, when shorter).
    MPDClient withCallLimit(std::chrono::milliseconds limit) const;
    // The same client whose calls fail once a reply (or a command list's whole reply) outgrows `bytes`
    // (or kLargestReply, when smaller), as a reply beyond the bounds does: a protocol failure, the
    // connection dropped.
    MPDClient withReplyLimit(qsizetype bytes) const;
    qsizetype replyLimit() const { return m_replyLimit; }

    // A connection that the calls of one caller take turns on, for a caller that reads MPD again and again
    // (the player state's poll reads it every second): see `keeping`.
    struct KeptConnection;
    static std::shared_ptr<KeptConnection> keptConnection();
    // The same client whose send and sendList calls run on `kept` instead of a connection of their own. The
    // first call opens it (greeting, login) and every call leaves it open after its reply. A call opens it
    // anew when MPD closed it meanwhile (MPD closes a connection left idle past its connection_timeout), when
    // the server or the password differs from the one it was opened with (MPD keeps a login's rights for the
    // rest of a connection, so a changed password applies to the next command only on a new one) or when its
    // login was refused; a failed call drops it. A call that finds it busy with another call uses a
    // connection of its own. Bounds and time limits hold as for every call; sendRaw and waitForChange always
    // use their own connection.
    MPDClient keeping(std::shared_ptr<KeptConnection> kept) const;

    // Runs one command, given without its line feed, e.g. "status" or
    // "add " + quoteArgument(file). Text arguments must be written with quoteArgument.
    QCoro::Task<Reply> send(const QString &command) const;
    // The same, keeping the reply's bytes as they came (see forEachField).
    QCoro::Task<RawReply> sendRaw(const QString &command) const;
    // Runs the commands, each written as for send, as one command list ("command_list_ok_begin" …
    // "command_list_end") on one connection. MPD runs a list as one step, with no other client's command
    // between its commands, so their replies show one moment of the server. One reply per command, in
    // order: a connection failure is every command's; MPD's refusal of a command is that command's (its
    // lines are what MPD sent before the ACK line) and that of every command after it, which MPD did not
    // run; a refused password is every command's, as with send. An empty list sends nothing.
    QCoro::Task<QList<Reply>> sendList(const QStringList &commands) const;

    // Waits, with MPD's "idle" on a connection of its own, until MPD reports a change of any of its parts
    // (the player, the queue, the outputs, the database …), and gives MPD's lines, one "changed: <part>" a
    // part. MPD itself never ends the wait; after `limit` without a change the call fails as timed out. A
    // server that answers "idle" with no "changed:" line, or refuses it, does not report changes.
    QCoro::Task<Reply> waitForChange(std::chrono::milliseconds limit) const;
    // The parts that a reply of waitForChange reports changed ("player", "database" …).
    static QStringList changedParts(const Reply &reply);
    // Whether the server of that reply reports its changes: it named a change, or its wait reached its
    // limit. An empty answer, a refusal or a connection dropped early comes from a server that does not.
    static bool reportsChanges(const Reply &reply);

    // Song stickers. `uri` is a song's path relative to the music folder, as in MPD's "file:" lines.
    // The value of a sticker MPD does not have is std::nullopt (MPD refuses the read: `ack` is set).
    QCoro::Task<Result<std::optional<QString>>> getSticker(const QString &uri, const QString &name) const;
    QCoro::Task<Reply> setSticker(const QString &uri, const QString &name, const QString &value) const;
    // Every song that has the sticker, song file to value; with a folder, only the songs MPD finds under
    // it (MPD matches the folder as the start of the song's path, so callers that need one folder's songs
    // exactly compare the files they get).
    QCoro::Task<Result<QMap<QString, QString>>> findSticker(const QString &name,
                                                            const QString &folder = {}) const;
    // Adds one to a numeric sticker (missing or not a number counts as 0) and returns the new count;
    // a count at the largest 64-bit value stays there. When the read fails (no connection, no answer),
    // nothing is written and the failure is returned; otherwise the outcome is that of the write. The value
    // is the count written, or none when nothing can have reached MPD: the read failed, or the write found no
    // connection. A write that failed later may have been stored.
    QCoro::Task<Result<std::optional<qint64>>> incrementSticker(const QString &uri,
                                                                const QString &name) const;

    // One text argument in protocol quoting: in double quotes, with a backslash before every backslash and
    // double quote. Command words and numbers are written bare.
    static QString quoteArgument(const QString &argument);

    // Reply parsers. Each line is split at its first colon into key and value, both trimmed of spaces and
    // tabs; lines without a colon are skipped.
    // One record; a repeated key keeps its last value.
    static MPDRecord parseResponse(const QStringList &lines);
    // Song records, a new one at every "file" key; lines before the first "file" form a record of their own.
    static QList<MPDRecord> parsePlaylist(const QStringList &lines);
    // The reply of "outputs"; an output whose "outputid" is not an integer is dropped with its lines.
    static QList<AudioOutput> parseOutputs(const QStringList &lines);

    // Calls field(key, value) for every line of a raw reply's bytes that the parsers above read, in order:
    // the line split at its first colon, both sides trimmed of spaces and tabs, as views into the bytes
    // (UTF-8, not yet decoded). Lines without a colon are skipped.
    template <typename Field> static void forEachField(QByteArrayView bytes, Field &&field);

private:
    static QByteArrayView trimmedBlanks(QByteArrayView text)
    {
        const auto blank = [](char c) { return c == ' ' || c == '\t'; };
        while (!text.isEmpty() && blank(text.front()))
            text = text.sliced(1);
        while (!text.isEmpty() && blank(text.back()))
            text.chop(1);
        return text;
    }

    QString password() const { return m_password ? m_password() : QString(); }

    QString m_host;
    quint16 m_port;
    PasswordSource m_password;
    Timeouts m_timeouts;
    qsizetype m_replyLimit = kLargestReply;
    std::shared_ptr<KeptConnection> m_kept;
};

template <typename Field> void MPDClient::forEachField(QByteArrayView bytes, Field &&field)
{
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = bytes.sliced(start, end - start);
        start = end + 1;
        const qsizetype colon = line.indexOf(':');
        if (colon >= 0)
            field(trimmedBlanks(line.first(colon)), trimmedBlanks(line.sliced(colon + 1)));
    }
}
