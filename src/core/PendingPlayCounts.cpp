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
        const qsizetype lastTab = line.lastIndexOf('\t');
        if (lastTab < 0)
            continue;
        const std::optional<PlayHistory::Entry> entry = PlayHistory::readLine(line.first(lastTab));
        if (!entry)
            continue;
        const QByteArray target = line.sliced(lastTab + 1);
        plays.append({*entry, entry->file,
                      target.isEmpty() ? std::nullopt : Text::toInt64(QString::fromLatin1(target))});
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
                (play.target ? QByteArray::number(*play.target) : QByteArray()) + '\n';
    Result<void> written = AtomicFile::makeFolder(AppPaths::dataDir());
    if (written)
        written =
            AtomicFile::replaceInFolder(AppPaths::dataDir(), QStringLiteral("pending_play_counts.tsv"), text);
    if (!written)
        qCWarning(lcPending).noquote() << "Pending play counts kept for this run only:" << written.error();
}

} // namespace PendingPlayCounts
