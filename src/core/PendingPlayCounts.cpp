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
        if (fields.size() != kHistoryFields + 1 && fields.size() != kHistoryFields + 3)
            continue;
        const std::optional<PlayHistory::Entry> entry = PlayHistory::readLine(line);
        if (!entry)
            continue;
        const QByteArray &target = fields.at(kHistoryFields);
        Play play{*entry, entry->file,
                  target.isEmpty() ? std::nullopt : Text::toInt64(QString::fromLatin1(target)), QString()};
        if (fields.size() == kHistoryFields + 3) {
            play.file = QString::fromUtf8(QByteArray::fromPercentEncoding(fields.at(kHistoryFields + 1)));
            play.server = QString::fromUtf8(QByteArray::fromPercentEncoding(fields.at(kHistoryFields + 2)));
            if (play.file.isEmpty())
                continue;
        }
        plays.append(std::move(play));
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
        text += PlayHistory::lineOf(play.entry) + '\t' +
                (play.target ? QByteArray::number(*play.target) : QByteArray()) + '\t' +
                play.file.toUtf8().toPercentEncoding() + '\t' + play.server.toUtf8().toPercentEncoding() +
                '\n';
    Result<void> written = AtomicFile::makeFolder(AppPaths::dataDir());
    if (written)
        written =
            AtomicFile::replaceInFolder(AppPaths::dataDir(), QStringLiteral("pending_play_counts.tsv"), text);
    if (!written)
        qCWarning(lcPending).noquote() << "Pending play counts kept for this run only:" << written.error();
}

} // namespace PendingPlayCounts
