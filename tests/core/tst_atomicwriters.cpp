// ctest-timeout: 180
#include "core/AtomicFile.h"
#include "core/WorkPool.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cstdio>

namespace {

// What writer `writer` writes: its letter, as many times as its size says, so a reader tells a whole file
// from a torn one and from another writer's.
QByteArray payload(int writer, qsizetype size)
{
    return QByteArray(size + writer, char('a' + writer));
}

bool isWhole(const QByteArray &content, qsizetype size)
{
    if (content.isEmpty())
        return false;
    const int writer = content.at(0) - 'a';
    return writer >= 0 && content == payload(writer, size);
}

Result<void> writeWith(const QString &how, const QString &path, const QByteArray &data)
{
    if (how == QLatin1String("folder")) {
        const QFileInfo info(path);
        return AtomicFile::replaceInFolder(info.absolutePath(), info.fileName(), data);
    }
    return AtomicFile::write(path, data);
}

// The writer process: "--write <how> <path> <writer> <size> <count>" writes `count` times (0: until killed),
// printing a line after each write; exits 1 at the first failed write.
int writerProcess(char *argv[])
{
    const QString how = QString::fromLocal8Bit(argv[2]);
    const QString path = QString::fromLocal8Bit(argv[3]);
    const QByteArray data = payload(std::atoi(argv[4]), std::atoll(argv[5]));
    const long count = std::atol(argv[6]);
    for (long n = 0; count == 0 || n < count; ++n) {
        if (!writeWith(how, path, data).ok())
            return 1;
        std::printf("w\n");
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

class AtomicWritersTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QStringList entries() const
    {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    static void addWays()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("write") << QStringLiteral("write");
        QTest::newRow("replaceInFolder") << QStringLiteral("folder");
    }

    QProcess *startWriter(const QString &how, const QString &path, int writer, qsizetype size, int count)
    {
        auto *process = new QProcess(this);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--write"), how, path, QString::number(writer), QString::number(size),
                        QString::number(count)});
        return process;
    }

private Q_SLOTS:
    void cleanup()
    {
        for (const QString &name : entries())
            QFile::remove(m_dir.filePath(name));
    }

    // Threads and processes write one file at once while it is read: every write succeeds, every read finds
    // one writer's data whole, and nothing is left beside the file.
    void manyWritersOfOneFile_data() { addWays(); }
    void manyWritersOfOneFile()
    {
        QFETCH(QString, how);
        constexpr qsizetype kSize = 64 * 1024;
        const QString path = m_dir.filePath(QStringLiteral("cache.entry"));
        QVERIFY(writeWith(how, path, payload(0, kSize)).ok());

        QList<QProcess *> processes;
        for (int writer = 1; writer <= 4; ++writer)
            processes << startWriter(how, path, writer, kSize, 60);
        QList<QFuture<bool>> threads;
        for (int writer = 5; writer <= 10; ++writer) {
            threads << QtConcurrent::run(workPool(), [how, path, writer] {
                bool ok = true;
                for (int round = 0; round < 60; ++round)
                    ok = writeWith(how, path, payload(writer, kSize)).ok() && ok;
                return ok;
            });
        }
        std::atomic<bool> writing{true};
        QFuture<int> reader = QtConcurrent::run(workPool(), [path, &writing] {
            int torn = 0;
            while (writing) {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly) || !isWhole(file.readAll(), kSize))
                    ++torn;
            }
            return torn;
        });
        for (QFuture<bool> &thread : threads)
            QVERIFY(thread.result());
        for (QProcess *process : processes) {
            QVERIFY(process->waitForFinished(120000));
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(process->exitCode(), 0);
            QCOMPARE(process->readAllStandardOutput().count('\n'), 60);
        }
        writing = false;
        QCOMPARE(reader.result(), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(isWhole(file.readAll(), kSize));
        QCOMPARE(entries(), QStringList{QStringLiteral("cache.entry")});
    }

    // Writers killed in the middle of their writes leave their temporary files; the next write of the same
    // file removes them all.
    void killedWritesLeaveNothingAfterTheNextWrite_data() { addWays(); }
    void killedWritesLeaveNothingAfterTheNextWrite()
    {
        QFETCH(QString, how);
        constexpr qsizetype kSize = 4 * 1024 * 1024; // long writes, so that kills land inside them
        const QString path = m_dir.filePath(QStringLiteral(".kovrinet-pressing.json"));
        int remnantsSeen = 0;
        for (int round = 0; round < 10; ++round) {
            QList<QProcess *> writers;
            for (int writer = 0; writer < 3; ++writer)
                writers << startWriter(how, path, writer, kSize, 0);
            for (QProcess *writer : writers) {
                QVERIFY(writer->waitForReadyRead(test::kProcessWait)); // it has written once, and writes on
                writer->kill();
            }
            for (QProcess *writer : writers) {
                QVERIFY(writer->waitForFinished(test::kProcessWait));
                delete writer;
            }
            remnantsSeen += int(entries().size()) - 1;
            QVERIFY(entries().size() <= 5); // the file and at most one temporary file per slot
        }
        QVERIFY2(remnantsSeen > 0, "no kill landed inside a write");

        QVERIFY(writeWith(how, path, payload(7, 10)).ok());
        QCOMPARE(entries(), QStringList{QStringLiteral(".kovrinet-pressing.json")});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), payload(7, 10));
    }

    void nameTooLongForTheAffixesStillWrites()
    {
        const QString name = QString(250, QLatin1Char('n'));
        QVERIFY(AtomicFile::replaceInFolder(m_dir.path(), name, "data").ok());
        QCOMPARE(entries(), QStringList{name});
    }
};

int main(int argc, char *argv[])
{
    if (argc == 7 && qstrcmp(argv[1], "--write") == 0)
        return writerProcess(argv);
    test::TestEnvironment environment;
    QUENLARK_TEST_APPLICATION app(argc, argv);
    AtomicWritersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_atomicwriters.moc"
