#include "core/PlayHistory.h"

#include "core/AppPaths.h"
#include "core/AtomicFile.h"
#include "core/Text.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcHistory, "quenlark.history", QtInfoMsg)

constexpr qsizetype kFieldCount = 6;
// The file is read this much at a time, so reading it takes memory for its entries, not for its bytes.
constexpr qint64 kReadBlock = 64 * 1024;
// How far back from its end the file is read for the lines since a time: the plays counted since a song
// began take a few lines, and a day of plays back to back a few hundred KiB. A damaged end, or a time
// from a faulty server's elapsed seconds, costs no more than this.
constexpr qint64 kMostReadBack = 1024 * 1024;

QString historyPath()
{
    return AppPaths::dataDir() + QStringLiteral("/play_history.tsv");
}

// Tabs and line breaks separate fields and lines, so inside a field they become spaces.
QString field(QString text)
{
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

// A play's length as a line holds it: 0 for none a play can have.
double playLength(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 && seconds <= PlayHistory::kLongestPlay ? seconds : 0;
}

double wholeSeconds(double seconds)
{
    return std::trunc(playLength(seconds));
}

// The longest start of the text whose UTF-8 form takes at most `bytes`, as the file would read it back.
QString cutToBytes(const QString &text, qsizetype bytes)
{
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= bytes)
        return QString::fromUtf8(utf8);
    // Back to the start of a character, so none is torn.
    qsizetype end = bytes;
    while (end > 0 && (uchar(utf8.at(end)) & 0xC0) == 0x80)
        --end;
    utf8.truncate(end);
    return QString::fromUtf8(utf8);
}

// The entry with its artist, album and title cut, shortest first, each to an equal share of the room left,
// so that its line keeps to the longest line the reader takes. The file is the song's name and stays whole.
PlayHistory::Entry fitted(PlayHistory::Entry entry)
{
    std::array<QString *, 3> tags{&entry.artist, &entry.album, &entry.title};
    PlayHistory::Entry bare = entry;
    bare.artist = bare.album = bare.title = QString();
    qsizetype room = PlayHistory::kLongestLine - PlayHistory::lineOf(bare).size();
    if (room < 0)
        return entry;
    std::array<qsizetype, 3> sizes{};
    for (size_t i = 0; i < tags.size(); ++i)
        sizes[i] = tags[i]->toUtf8().size();
    if (sizes[0] + sizes[1] + sizes[2] <= room)
        return entry;
    std::array<size_t, 3> order{0, 1, 2};
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a] < sizes[b]; });
    for (size_t k = 0; k < order.size(); ++k) {
        QString &tag = *tags[order[k]];
        tag = cutToBytes(tag, room / qsizetype(order.size() - k));
        room -= tag.toUtf8().size();
    }
    return entry;
}

std::optional<PlayHistory::Entry> entryOf(QStringView line)
{
    const QList<QStringView> fields = line.split(u'\t');
    if (fields.size() < kFieldCount)
        return std::nullopt;
    const std::optional<qint64> time = Text::toInt64(fields.at(0));
    if (!time)
        return std::nullopt;
    PlayHistory::Entry entry;
    entry.timestamp = QDateTime::fromSecsSinceEpoch(*time, Qt::UTC);
    entry.file = fields.at(1).toString();
    entry.artist = fields.at(2).toString();
    entry.album = fields.at(3).toString();
    entry.title = fields.at(4).toString();
    entry.duration = playLength(Text::toFiniteDouble(fields.at(5)).value_or(0));
    return entry;
}

} // namespace

namespace PlayHistory {

QList<Entry> loadAll()
{
    QFile file(historyPath());
    if (!AtomicFile::openRegular(file))
        return {};

    QList<Entry> entries;
    qsizetype damaged = 0;
    readLines(file, kLongestLine, [&](std::optional<QByteArrayView> line) {
        std::optional<Entry> entry = line ? readLine(*line) : std::nullopt;
        if (entry)
            entries.append(std::move(*entry));
        else
            ++damaged;
    });
    if (damaged > 0)
        qCInfo(lcHistory).noquote() << damaged << "damaged line(s) of" << historyPath() << "skipped";
    return entries;
}

void readLines(QIODevice &file, qsizetype longest,
               const std::function<void(std::optional<QByteArrayView>)> &take)
{
    QByteArray line;      // the line read so far, never longer than `longest`
    bool tooLong = false; // the line has run past `longest`: the rest of it is dropped as it comes
    const auto endLine = [&] {
        if (tooLong)
            take(std::nullopt);
        else if (!line.isEmpty())
            take(QByteArrayView(line));
        line.resize(0);
        tooLong = false;
    };
    QByteArray block(kReadBlock, Qt::Uninitialized);
    for (qint64 read = 0; (read = file.read(block.data(), kReadBlock)) > 0;) {
        QByteArrayView rest(block.constData(), read);
        while (!rest.isEmpty()) {
            const qsizetype end = rest.indexOf('\n');
            const QByteArrayView piece = end < 0 ? rest : rest.first(end);
            if (!tooLong && line.size() + piece.size() > longest) {
                tooLong = true;
                line = QByteArray();
            }
            if (!tooLong)
                line.append(piece);
            if (end < 0)
                break;
            endLine();
            rest = rest.sliced(end + 1);
        }
    }
    endLine();
}

QList<Entry> loadSince(const QDateTime &from)
{
    QFile file(historyPath());
    if (!AtomicFile::openRegular(file))
        return {};
    const qint64 size = file.size();
    const qint64 farthest = std::max<qint64>(0, size - kMostReadBack);
    QList<Entry> found;   // newest first
    QByteArray line;      // the end of the line read so far, never longer than kLongestLine
    bool tooLong = false; // the line has run past kLongestLine: the rest of it is passed over as it comes
    // Takes the line read whole; true once it is older than `from`.
    const auto endLine = [&] {
        std::optional<Entry> entry = tooLong || line.isEmpty() ? std::nullopt : readLine(line);
        line.resize(0);
        tooLong = false;
        if (entry && entry->timestamp < from)
            return true;
        if (entry)
            found.append(std::move(*entry));
        return false;
    };
    // Block by block from the end, each block's lines from its last to its first.
    QByteArray block;
    for (qint64 end = size; end > farthest;) {
        const qint64 begin = std::max(farthest, end - kReadBlock);
        if (!file.seek(begin))
            return {};
        block = file.read(end - begin);
        if (block.size() != end - begin)
            return {};
        end = begin;
        for (qsizetype stop = block.size(); stop > 0;) {
            const qsizetype feed = block.lastIndexOf('\n', stop - 1);
            const QByteArrayView piece = QByteArrayView(block).sliced(feed + 1, stop - feed - 1);
            if (!tooLong && line.size() + piece.size() > kLongestLine) {
                tooLong = true;
                line = QByteArray();
            }
            if (!tooLong)
                line.prepend(piece);
            if (feed < 0)
                break; // the line begins in the block before
            if (endLine()) {
                std::reverse(found.begin(), found.end());
                return found;
            }
            stop = feed;
        }
    }
    // The file's first line; a line cut by the bound is passed over.
    if (farthest == 0)
        endLine();
    std::reverse(found.begin(), found.end());
    return found;
}

QString fieldOf(const QString &text)
{
    return field(text);
}

Entry entryNow(const QString &file, const QString &artist, const QString &album, const QString &title,
               double duration)
{
    return fitted({QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC), field(file),
                   field(artist), field(album), field(title), wholeSeconds(duration)});
}

QByteArray lineOf(const Entry &entry)
{
    const QStringList fields{
        QString::number(entry.timestamp.toSecsSinceEpoch()),
        field(entry.file),
        field(entry.artist),
        field(entry.album),
        field(entry.title),
        QString::number(wholeSeconds(entry.duration), 'f', 0),
    };
    return fields.join(u'\t').toUtf8();
}

std::optional<Entry> readLine(QByteArrayView line)
{
    // Each line is decoded on its own, so a line torn inside a character spoils only itself.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(line);
    return decoder.hasError() ? std::nullopt : entryOf(text);
}

void append(const QString &file, const QString &artist, const QString &album, const QString &title,
            double duration)
{
    append(entryNow(file, artist, album, title, duration));
}

void append(const Entry &entry)
{
    const QByteArray line = lineOf(entry) + '\n';
    const QString path = historyPath();
    if (line.size() - 1 > kLongestLine) {
        qCWarning(lcHistory).noquote() << "Play not written to" << path << ": its file name is"
                                       << entry.file.size() << "characters long";
        return;
    }

    if (const Result<void> made = AtomicFile::makeFolder(AppPaths::dataDir()); !made) {
        qCWarning(lcHistory).noquote() << "Play not written to the history:" << made.error();
        return;
    }
    // Unbuffered, so the line goes out in one write at the end of the file, beside other writers.
    QFile out(path);
    if (const Result<void> opened =
            AtomicFile::openRegular(out, QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered);
        !opened) {
        qCWarning(lcHistory).noquote() << "Play not written:" << opened.error();
        return;
    }
    // A line cut short (a kill or a full disk in the middle of a write) is left to itself: the new one
    // starts on a line of its own.
    const QByteArray written =
        out.size() > 0 && out.seek(out.size() - 1) && out.read(1) != "\n" ? "\n" + line : line;
    if (out.write(written) != written.size()) {
        qCWarning(lcHistory).noquote() << "Play not written to" << path << ":" << out.errorString();
    }
}

} // namespace PlayHistory
