#include "core/PendingPlayCounts.h"

#include "core/AppPaths.h"
#include "core/AtomicFile.h"
#include "core/Text.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStringDecoder>

#include <cctype>

namespace {

Q_LOGGING_CATEGORY(lcPending, "quenlark.history", QtInfoMsg)

// The fields of a history line, which a pending play's line begins with.
constexpr qsizetype kHistoryFields = 6;
// The lines of the layouts: the history's fields and the target; or three more fields after them.
constexpr qsizetype kOldestFields = kHistoryFields + 1;
constexpr qsizetype kFields = kHistoryFields + 3;
// The longest line a writer makes: the history's line, the file once more (each byte at most three as
// percent-encoded) and a server's address. A longer one is damage, dropped as it is read.
constexpr qsizetype kLongestLine = 4 * PlayHistory::kLongestLine + 4096;
// The latest time a line holds: the last second of the year 9999, the last a date of four digits shows.
constexpr qint64 kLatestTime = 253402300799;
constexpr quint16 kHighestPort = 65535;

QString pendingPath()
{
    return AppPaths::dataDir() + QStringLiteral("/pending_play_counts.tsv");
}

// A target field: nothing while the target is not worked out, else the count.
bool isTarget(QByteArrayView field)
{
    return field.isEmpty() || Text::toInt64(QString::fromLatin1(field)).has_value();
}

// A target as a writer writes it: nothing, or a count of at least 1 (a count's target is one above what MPD
// held, and a count below 0 is taken for 0).
std::optional<std::optional<qint64>> validTarget(QByteArrayView field)
{
    if (field.isEmpty())
        return std::optional<qint64>();
    const std::optional<qint64> target = Text::toInt64(QString::fromLatin1(field));
    if (!target || *target < 1)
        return std::nullopt;
    return target;
}

QByteArray encoded(const QString &text)
{
    return text.toUtf8().toPercentEncoding();
}

// A percent-encoded field as the writer makes it: every "%" starts two hex digits, and the bytes are UTF-8.
std::optional<QString> decoded(QByteArrayView field)
{
    for (qsizetype at = field.indexOf('%'); at >= 0; at = field.indexOf('%', at + 1)) {
        if (at + 2 >= field.size() || !isxdigit(uchar(field.at(at + 1))) ||
            !isxdigit(uchar(field.at(at + 2))))
            return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(QByteArray::fromPercentEncoding(field.toByteArray()));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// A server's address as MPDClient::server() gives it, "<host>:<port>", or nothing for a play kept before
// servers were.
bool isServer(const QString &server)
{
    if (server.isEmpty())
        return true;
    const qsizetype colon = server.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    const std::optional<qint64> port = Text::toInt64(QStringView(server).sliced(colon + 1));
    return port && *port >= 1 && *port <= kHighestPort && server.at(colon + 1).isDigit();
}

// The file field, which never reads as a target: that is what tells a line of today from one that holds the
// target before the file.
QByteArray fileField(const QString &file)
{
    QByteArray field = encoded(file);
    if (!field.isEmpty() && isTarget(field))
        field.replace(0, 1, '%' + QByteArray(1, field.at(0)).toHex().toUpper());
    return field;
}

// The history's fields of a pending line as a writer writes them: the history would read them, and its
// time and length are what a play has.
std::optional<PlayHistory::Entry> entryOf(QByteArrayView history, const QList<QByteArrayView> &fields)
{
    if (history.size() > PlayHistory::kLongestLine)
        return std::nullopt;
    const std::optional<qint64> time = Text::toInt64(QString::fromLatin1(fields.at(0)));
    const std::optional<double> length = Text::toFiniteDouble(QString::fromLatin1(fields.at(5)));
    if (!time || *time < 0 || *time > kLatestTime || !length || *length < 0 ||
        *length > PlayHistory::kLongestPlay)
        return std::nullopt;
    return PlayHistory::readLine(history);
}

QList<QByteArrayView> fieldsOf(QByteArrayView line)
{
    QList<QByteArrayView> fields;
    for (qsizetype tab = line.indexOf('\t'); tab >= 0; tab = line.indexOf('\t')) {
        fields.append(line.first(tab));
        line = line.sliced(tab + 1);
    }
    fields.append(line);
    return fields;
}

// The play of a line; none for a damaged one.
std::optional<PendingPlayCounts::Play> playOf(QByteArrayView line)
{
    const QList<QByteArrayView> fields = fieldsOf(line);
    if (fields.size() != kOldestFields && fields.size() != kFields)
        return std::nullopt;
    const qsizetype historyEnd = fields.at(kHistoryFields).data() - line.data() - 1;
    const std::optional<PlayHistory::Entry> entry = entryOf(line.first(historyEnd), fields);
    if (!entry)
        return std::nullopt;
    if (fields.size() == kOldestFields) {
        const auto target = validTarget(fields.at(kHistoryFields));
        if (!target || entry->file.isEmpty() || PlayHistory::fieldOf(entry->file) != entry->file)
            return std::nullopt;
        return PendingPlayCounts::Play{*entry, entry->file, *target, QString()};
    }
    // Today's lines hold the file, server and target; the version before them the target, file and server.
    const bool targetFirst = isTarget(fields.at(kHistoryFields));
    const auto target = validTarget(fields.at(targetFirst ? kHistoryFields : kFields - 1));
    const std::optional<QString> file = decoded(fields.at(targetFirst ? kHistoryFields + 1 : kHistoryFields));
    const std::optional<QString> server = decoded(fields.at(targetFirst ? kFields - 1 : kHistoryFields + 1));
    if (!target || !file || file->isEmpty() || PlayHistory::fieldOf(*file) != entry->file || !server ||
        !isServer(*server))
        return std::nullopt;
    return PendingPlayCounts::Play{*entry, *file, *target, *server};
}

// A file too large to be pending plays is kept for the user under another name, never written over.
void setAside(const QString &path, qint64 size)
{
    const Result<QString> aside = AtomicFile::moveAside(path, QStringLiteral(".too-large"));
    if (aside)
        qCWarning(lcPending).noquote() << path << "holds" << size << "bytes, more than pending plays take:"
                                       << "not read, kept as" << aside.value();
    else
        qCWarning(lcPending).noquote() << path << "holds" << size << "bytes, more than pending plays take:"
                                       << "not read, and left as it is:" << aside.error();
}

// The plays of the file, read a block at a time.
QList<PendingPlayCounts::Play> readPlays()
{
    using PendingPlayCounts::Play;
    QFile file(pendingPath());
    if (!AtomicFile::openRegular(file))
        return {};
    if (const qint64 size = file.size(); size > PendingPlayCounts::kMostBytes) {
        file.close();
        setAside(pendingPath(), size);
        return {};
    }
    QList<Play> plays;
    qsizetype damaged = 0;
    PlayHistory::readLines(file, kLongestLine, [&](std::optional<QByteArrayView> line) {
        std::optional<Play> play = line ? playOf(*line) : std::nullopt;
        if (play)
            plays.append(std::move(*play));
        else
            ++damaged;
    });
    if (damaged > 0)
        qCWarning(lcPending).noquote() << damaged << "damaged line(s) of" << pendingPath() << "dropped";
    return plays;
}

} // namespace

namespace PendingPlayCounts {

QList<Play> load()
{
    QList<Play> plays = readPlays();
    qCDebug(lcPending).noquote() << plays.size() << "pending play(s) read from" << pendingPath();
    return plays;
}

void save(const QList<Play> &plays)
{
    qCDebug(lcPending).noquote() << plays.size() << "pending play(s) to be written to" << pendingPath();
    if (plays.isEmpty()) {
        AtomicFile::removeFile(pendingPath());
        return;
    }
    QByteArray text;
    for (const Play &play : plays)
        text += PlayHistory::lineOf(play.entry) + '\t' + fileField(play.file) + '\t' + encoded(play.server) +
                '\t' + (play.target ? QByteArray::number(*play.target) : QByteArray()) + '\n';
    Result<void> written = AtomicFile::makeFolder(AppPaths::dataDir());
    if (written)
        written =
            AtomicFile::replaceInFolder(AppPaths::dataDir(), QStringLiteral("pending_play_counts.tsv"), text);
    if (!written)
        qCWarning(lcPending).noquote() << "Pending play counts kept for this run only:" << written.error();
}

} // namespace PendingPlayCounts
