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
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(file.readAll());
    if (decoder.hasError())
        return {};

    QList<Entry> entries;
    for (const QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        if (std::optional<Entry> entry = entryOf(line))
            entries.append(std::move(*entry));
    }
    return entries;
}

void append(const QString &file, const QString &artist, const QString &album, const QString &title, double duration)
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
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || out.write(line) != line.size()) {
        qCWarning(lcHistory).noquote() << "Play not written to" << path << ":" << out.errorString();
    }
}

} // namespace PlayHistory
