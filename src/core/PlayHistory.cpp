#include "core/PlayHistory.h"

#include "core/AppPaths.h"
#include "core/AtomicFile.h"
#include "core/Text.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStringDecoder>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcHistory, "quenlark.history", QtInfoMsg)

constexpr qsizetype kFieldCount = 6;
// Far longer than any line a play writes (a path and three tags); a longer line is damage, and is passed
// over without being held.
constexpr qsizetype kLongestLine = 64 * 1024;
// The file is read this much at a time, so reading it takes memory for its entries, not for its bytes.
constexpr qint64 kReadBlock = 64 * 1024;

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

double wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    return std::trunc(seconds);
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
    entry.duration = std::max(Text::toFiniteDouble(fields.at(5)).value_or(0), 0.0);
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
    QByteArray line;      // the line read so far, never longer than kLongestLine
    bool tooLong = false; // the line has run past kLongestLine: the rest of it is dropped as it comes
    const auto endLine = [&] {
        if (tooLong) {
            ++damaged;
        } else if (!line.isEmpty()) {
            std::optional<Entry> entry = readLine(line);
            if (entry)
                entries.append(std::move(*entry));
            else
                ++damaged;
        }
        line.resize(0);
        tooLong = false;
    };

    QByteArray block(kReadBlock, Qt::Uninitialized);
    for (qint64 read = 0; (read = file.read(block.data(), kReadBlock)) > 0;) {
        QByteArrayView rest(block.constData(), read);
        while (!rest.isEmpty()) {
            const qsizetype end = rest.indexOf('\n');
            const QByteArrayView piece = end < 0 ? rest : rest.first(end);
            if (!tooLong && line.size() + piece.size() > kLongestLine) {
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
    if (damaged > 0)
        qCInfo(lcHistory).noquote() << damaged << "damaged line(s) of" << historyPath() << "skipped";
    return entries;
}

Entry entryNow(const QString &file, const QString &artist, const QString &album, const QString &title,
               double duration)
{
    return {QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC),
            field(file),
            field(artist),
            field(album),
            field(title),
            wholeSeconds(duration)};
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
