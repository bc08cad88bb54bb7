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

QString wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return QStringLiteral("0");
    return QString::number(std::trunc(seconds), 'f', 0);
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
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();

    QList<Entry> entries;
    qsizetype damaged = 0;
    for (qsizetype start = 0, end = 0; start < bytes.size(); start = end + 1) {
        end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start);
        if (line.isEmpty())
            continue;
        // Each line is decoded on its own, so a line torn inside a character spoils only itself.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(line);
        std::optional<Entry> entry = decoder.hasError() ? std::nullopt : entryOf(text);
        if (entry)
            entries.append(std::move(*entry));
        else
            ++damaged;
    }
    if (damaged > 0)
        qCInfo(lcHistory).noquote() << damaged << "damaged line(s) of" << historyPath() << "skipped";
    return entries;
}

void append(const QString &file, const QString &artist, const QString &album, const QString &title,
            double duration)
{
    const QStringList fields{
        QString::number(QDateTime::currentSecsSinceEpoch()),
        field(file),
        field(artist),
        field(album),
        field(title),
        wholeSeconds(duration),
    };
    const QByteArray line = (fields.join(u'\t') + u'\n').toUtf8();

    const QString path = historyPath();
    if (const Result<void> made = AtomicFile::makeFolder(AppPaths::dataDir()); !made) {
        qCWarning(lcHistory).noquote() << "Play not written to the history:" << made.error();
        return;
    }
    // Unbuffered, so the line goes out in one write at the end of the file, beside other writers.
    QFile out(path);
    if (!out.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qCWarning(lcHistory).noquote() << "Play not written to" << path << ":" << out.errorString();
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
