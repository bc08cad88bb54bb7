// ctest-timeout: 180
#include "core/AppPaths.h"
#include "core/MPDClient.h"
#include "core/PendingPlayCounts.h"
#include "player/PlayerViewModel.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "support/player/PlayerTicks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <memory>

using namespace std::chrono_literals;

namespace {

constexpr auto kTick = 100ms;
// What comes within a few ticks on a quiet machine, with room for one whose cores are all busy.
constexpr int kTicks = test::kProcessWait;

const QString kNorthern = QStringLiteral("Aurora Fields/Northern Lights");

QString pendingPath()
{
    return AppPaths::dataDir() + QStringLiteral("/pending_play_counts.tsv");
}

QString historyPath()
{
    return AppPaths::dataDir() + QStringLiteral("/play_history.tsv");
}

void writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The history's six fields of a play of `file` at `time`.
QByteArray historyFields(qint64 time, const QByteArray &file)
{
    return QByteArray::number(time) + '\t' + file + "\tArtist\tAlbum\tTitle\t10";
}

// A pending line as the program writes it: the history's fields, the file, the server and the target.
QByteArray pendingLine(qint64 time, const QString &file, const QString &server, const QByteArray &target)
{
    return historyFields(time, file.toUtf8()) + '\t' + file.toUtf8().toPercentEncoding() + '\t' +
           server.toUtf8().toPercentEncoding() + '\t' + target + '\n';
}

// The messages the program logs, with the thread each came from.
struct Logged {
    QString text;
    QThread *thread = nullptr;
};
QMutex loggedMutex;
QList<Logged> logged;
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    const QMutexLocker lock(&loggedMutex);
    logged.append({message, QThread::currentThread()});
}
QList<Logged> loggedSoFar()
{
    const QMutexLocker lock(&loggedMutex);
    return logged;
}
qsizetype loggedWith(const QString &part)
{
    const QList<Logged> messages = loggedSoFar();
    return std::count_if(messages.cbegin(), messages.cend(),
                         [&](const Logged &message) { return message.text.contains(part); });
}

struct Hostile {
    QByteArray line;       // a pending line written before a sound one
    QString file;          // its song, when one of the library, whose stickers must stay untouched
    qsizetype givenUp = 0; // plays given up with a log line
};

} // namespace

Q_DECLARE_METATYPE(Hostile)

class PendingOnMpdTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::startMpd(m_mpd); }
    void init()
    {
        logged.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("quenlark.history.debug=true"));
        m_previousHandler = qInstallMessageHandler(keepMessage);
    }
    void cleanup()
    {
        qInstallMessageHandler(m_previousHandler);
        QLoggingCategory::setFilterRules(QString());
        m_mpd->stopAndClear();
        for (const test::LibraryTrack &track : test::libraryTracks())
            m_mpd->command(QStringLiteral("sticker delete song ") + MPDClient::quoteArgument(track.file));
        const QDir data(AppPaths::dataDir());
        for (const QString &name : data.entryList(QDir::Files | QDir::System | QDir::Hidden))
            QFile::remove(data.filePath(name));
    }

    // A pending line that cannot be sent, or that is damaged, never holds back the plays after it: the
    // sound play after it is counted at once, with its history line; the damaged line is dropped without a
    // count, a time or a history line of its song, and a play whose own command MPD fails is given up
    // after a few tries, with one log line.
    void aHostilePendingLineHoldsNothingBack_data()
    {
        QTest::addColumn<Hostile>("hostile");
        const QString server = MPDClient::fromSettings().server();
        const qint64 time = QDateTime::currentSecsSinceEpoch() - 100;
        const QString song = test::libraryAlbum(kNorthern).tracks.at(1).file;
        QTest::newRow("a file of 100,000 characters")
            << Hostile{pendingLine(time, QString(100000, u'f'), server, {}), {}, 0};
        QTest::newRow("a file name MPD closes the connection on")
            << Hostile{pendingLine(time, QString(9000, u'f'), server, {}), {}, 1};
        QTest::newRow("a line cut after its file") << Hostile{
            historyFields(time, song.toUtf8()) + '\t' + song.toUtf8().toPercentEncoding() + '\n', song, 0};
        QTest::newRow("a negative target") << Hostile{pendingLine(time, song, server, "-3"), song, 0};
        QTest::newRow("a time beyond the year 9999")
            << Hostile{pendingLine(300000000000, song, server, {}), song, 0};
        QTest::newRow("a raw seventh field of digits") << Hostile{
            historyFields(time, "42") + "\t42\t" + server.toUtf8().toPercentEncoding() + "\t5\n", {}, 0};
    }
    void aHostilePendingLineHoldsNothingBack()
    {
        QFETCH(Hostile, hostile);
        const QString sound = test::libraryAlbum(kNorthern).tracks.at(0).file;
        const qint64 time = QDateTime::currentSecsSinceEpoch() - 50;
        writeFile(pendingPath(),
                  hostile.line + pendingLine(time, sound, MPDClient::fromSettings().server(), {}));

        PlayerViewModel model;
        test::startConnected(model, kTick);
        QTRY_COMPARE_WITH_TIMEOUT(m_mpd->sticker(sound, QStringLiteral("play_count")),
                                  std::optional(QStringLiteral("1")), kTicks);
        QTRY_COMPARE_WITH_TIMEOUT(m_mpd->sticker(sound, QStringLiteral("last_played")),
                                  std::optional(QString::number(time)), kTicks);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(pendingPath()), kTicks);
        QVERIFY(test::passTicks(model, 3));

        // A play given up keeps the line an earlier run wrote for it; a damaged one gets none.
        const QList<QByteArray> history = readFile(historyPath()).split('\n');
        QCOMPARE(history.count(historyFields(time, sound.toUtf8())), 1);
        QCOMPARE(history.size(), hostile.givenUp + 2);
        if (!hostile.file.isEmpty()) {
            QCOMPARE(m_mpd->sticker(hostile.file, QStringLiteral("play_count")), std::nullopt);
            QCOMPARE(m_mpd->sticker(hostile.file, QStringLiteral("last_played")), std::nullopt);
        }
        QCOMPARE(loggedWith(QStringLiteral("is not counted")), hostile.givenUp);
        QCOMPARE(loggedWith(QStringLiteral("damaged line(s)")), hostile.givenUp == 0 ? 1 : 0);
    }

    // The file is read, and written at each count, off the GUI thread.
    void thePendingFileIsReadAndWrittenOffTheGuiThread()
    {
        const QString sound = test::libraryAlbum(kNorthern).tracks.at(0).file;
        writeFile(pendingPath(), pendingLine(QDateTime::currentSecsSinceEpoch() - 50, sound,
                                             MPDClient::fromSettings().server(), {}));
        PlayerViewModel model;
        test::startConnected(model, kTick);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(pendingPath()), kTicks);

        qsizetype reads = 0;
        qsizetype writes = 0;
        for (const Logged &message : loggedSoFar()) {
            const bool read = message.text.contains(QLatin1String("pending play(s) read from"));
            const bool written = message.text.contains(QLatin1String("pending play(s) to be written"));
            if (read || written)
                QVERIFY2(message.thread != QThread::currentThread(), qPrintable(message.text));
            reads += read;
            writes += written;
        }
        QCOMPARE(reads, 1);
        QVERIFY(writes >= 2); // the target, then the play gone
    }

    // A file larger than pending plays take is not read: it is kept whole under another name (a link in
    // its place is moved itself, never what it points to) and logged, and the counts made afterwards write
    // a file of their own.
    void aFileTooLargeToReadIsKeptAside_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("a file") << false;
        QTest::newRow("a link to one") << true;
    }
    void aFileTooLargeToReadIsKeptAside()
    {
        QFETCH(bool, link);
        const Album northern = test::libraryAlbum(kNorthern);
        const QString kept = northern.tracks.at(1).file;
        const QByteArray line = pendingLine(QDateTime::currentSecsSinceEpoch() - 50, kept,
                                            MPDClient::fromSettings().server(), {});
        QByteArray large;
        while (large.size() <= PendingPlayCounts::kMostBytes)
            large += line;
        const QString elsewhere = AppPaths::dataDir() + QStringLiteral("/elsewhere.tsv");
        writeFile(link ? elsewhere : pendingPath(), large);
        if (link)
            QVERIFY(QFile::link(elsewhere, pendingPath()));
        const QString aside = pendingPath() + QStringLiteral(".too-large");

        PlayerViewModel model;
        test::startConnected(model, kTick);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(aside).exists(), kTicks);
        QCOMPARE(QFileInfo(aside).isSymLink(), link);
        QCOMPARE(loggedWith(QStringLiteral("kept as ") + aside), 1);

        // A play counted afterwards is kept in a file of its own; the large one stays as it was.
        const QString played = northern.tracks.at(0).file;
        model.enqueueAndPlay(played);
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->currentFile(), played, kTicks);
        model.seek(6);
        QTRY_COMPARE_WITH_TIMEOUT(m_mpd->sticker(played, QStringLiteral("play_count")),
                                  std::optional(QStringLiteral("1")), kTicks);
        QVERIFY(test::passTicks(model, 3));
        QCOMPARE(QCryptographicHash::hash(readFile(aside), QCryptographicHash::Sha256),
                 QCryptographicHash::hash(large, QCryptographicHash::Sha256));
        if (link)
            QCOMPARE(QFileInfo(aside).symLinkTarget(), elsewhere);
        QCOMPARE(m_mpd->sticker(kept, QStringLiteral("play_count")), std::nullopt);
    }

private:
    std::unique_ptr<test::RealMpd> m_mpd;
    QtMessageHandler m_previousHandler = nullptr;
};

QUENLARK_TEST_MAIN(PendingOnMpdTest)
#include "tst_pendingonmpd.moc"
