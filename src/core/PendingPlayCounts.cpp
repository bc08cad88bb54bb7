#include "core/PendingPlayCounts.h"

#include "core/AppPaths.h"
#include "core/AtomicFile.h"
#include "core/Text.h"

#include <QFile>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcPending, "quenlark.history", QtInfoMsg)

// A few plays are pending at most times; a file far larger than any list of them is not read.
constexpr qint64 kMostBytes = 16 * 1024 * 1024;

// The fields of a history line, which a pending play's line begins with.
constexpr qsizetype kHistoryFields = 6;

QString pendingPath()
{
    return AppPaths::dataDir() + QStringLiteral("/pending_play_counts.tsv");
}

// A target field: nothing while the target is not worked out, else the count.
bool isTarget(QByteArrayView field)
{
    return field.isEmpty() || Text::toInt64(QString::fromLatin1(field)).has_value();
}

std::optional<qint64> targetOf(QByteArrayView field)
{
    return field.isEmpty() ? std::nullopt : Text::toInt64(QString::fromLatin1(field));
}

QByteArray encoded(const QString &text)
{
    return text.toUtf8().toPercentEncoding();
}

QString decoded(const QByteArray &field)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(field));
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

// The play of a line, from its history fields and the fields after them; none for a damaged line.
std::optional<PendingPlayCounts::Play> playOf(const PlayHistory::Entry &entry, const QList<QByteArray> &rest)
{
    PendingPlayCounts::Play play{entry, entry.file, std::nullopt, QString()};
    if (rest.size() == 1) {
        play.target = targetOf(rest.at(0));
    } else if (rest.size() == 3 && isTarget(rest.at(0))) {
        play = {entry, decoded(rest.at(1)), targetOf(rest.at(0)), decoded(rest.at(2))};
    } else if (rest.size() == 3) {
        play = {entry, decoded(rest.at(0)), targetOf(rest.at(2)), decoded(rest.at(1))};
    } else {
        return std::nullopt;
    }
    if (play.file.isEmpty())
        return std::nullopt;
    return play;
}

} // namespace

namespace PendingPlayCounts {

QList<Play> load()
{
    QFile file(pendingPath());
    if (!AtomicFile::openRegular(file) || file.size() > kMostBytes)
        return {};
    QList<Play> plays;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        const std::optional<PlayHistory::Entry> entry = PlayHistory::readLine(line);
        if (!entry || fields.size() <= kHistoryFields)
            continue;
        if (std::optional<Play> play = playOf(*entry, fields.sliced(kHistoryFields)))
            plays.append(std::move(*play));
    }
    return plays;
}

void save(const QList<Play> &plays)
{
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
