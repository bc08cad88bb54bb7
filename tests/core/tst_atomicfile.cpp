#include "core/AtomicFile.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

class AtomicFileTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void cleanup()
    {
        for (const QString &name : entries())
            QFile::remove(m_dir.filePath(name));
    }

    // What a write killed half-way leaves behind: its temporary file, partly written. Both kinds of write
    // take it up with the next write of the same file.
    void theRemnantOfAKilledWriteGoesWithTheNextWrite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inFolder");
        QTest::newRow("write") << QStringLiteral("mpd.conf") << false;
        QTest::newRow("replaceInFolder") << QStringLiteral(".kovrinet-pressing.json") << true;
    }
    void theRemnantOfAKilledWriteGoesWithTheNextWrite()
    {
        QFETCH(QString, name);
        QFETCH(bool, inFolder);
        const QString path = m_dir.filePath(name);
        writeRaw(path, "old");
        writeRaw(m_dir.filePath(QLatin1Char('.') + name + QStringLiteral(".quenlark-new")), "half writ");

        const Result<void> written = inFolder ? AtomicFile::replaceInFolder(m_dir.path(), name, "new")
                                              : AtomicFile::write(path, "new");
        QVERIFY2(written.ok(), qPrintable(written.error()));
        QCOMPARE(contentOf(path), QByteArray("new"));
        QCOMPARE(entries(), QStringList{name});
    }

    void aWriterWaitsForTheOneBeforeIt()
    {
        const QString path = m_dir.filePath(QStringLiteral("genres"));
        const QString temporary = m_dir.filePath(QStringLiteral(".genres.quenlark-new"));
        writeRaw(temporary, "");
        const int held = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);

        QFuture<Result<void>> writing = QtConcurrent::run([path] { return AtomicFile::write(path, "mine"); });
        QVERIFY(!writing.isFinished()); // it cannot finish while the lock is held
        QCOMPARE(::close(held), 0);      // the holder is gone without renaming: its file is a remnant
        writing.waitForFinished();
        QVERIFY(writing.result().ok());
        QCOMPARE(contentOf(path), QByteArray("mine"));
        QCOMPARE(entries(), QStringList{QStringLiteral("genres")});
    }

    void writersOfOneFileTakeTurns()
    {
        const QString path = m_dir.filePath(QStringLiteral("cache.entry"));
        QList<QFuture<bool>> writers;
        for (int writer = 0; writer < 8; ++writer) {
            writers << QtConcurrent::run([path, writer] {
                bool ok = true;
                for (int round = 0; round < 40; ++round)
                    ok = AtomicFile::write(path, QByteArray(1000 + writer, char('a' + writer))).ok() && ok;
                return ok;
            });
        }
        for (QFuture<bool> &writer : writers)
            QVERIFY(writer.result());
        const QByteArray last = contentOf(path);
        QVERIFY(last.size() >= 1000 && last.size() < 1008);
        QCOMPARE(last, QByteArray(last.size(), last.at(0))); // one writer's data, whole
        QCOMPARE(entries(), QStringList{QStringLiteral("cache.entry")});
    }

    void aLinkInPlaceOfTheTemporaryFileIsNotFollowed()
    {
        const QString outside = m_dir.filePath(QStringLiteral("elsewhere"));
        writeRaw(outside, "untouched");
        QVERIFY(QFile::link(outside, m_dir.filePath(QStringLiteral(".target.quenlark-new"))));
        QVERIFY(AtomicFile::write(m_dir.filePath(QStringLiteral("target")), "written").ok());
        QCOMPARE(contentOf(outside), QByteArray("untouched"));
        QCOMPARE(contentOf(m_dir.filePath(QStringLiteral("target"))), QByteArray("written"));
        QCOMPARE(entries(), (QStringList{QStringLiteral("elsewhere"), QStringLiteral("target")}));
    }

    void modesAreKeptAndLinksFollowed()
    {
        const QString real = m_dir.filePath(QStringLiteral("real.conf"));
        writeRaw(real, "first");
        QVERIFY(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const QString link = m_dir.filePath(QStringLiteral("link.conf"));
        QVERIFY(QFile::link(real, link));

        QVERIFY(AtomicFile::write(link, "second", true).ok());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contentOf(real), QByteArray("second"));
        QCOMPARE(contentOf(link + QStringLiteral(".bak")), QByteArray("first"));
        const QFileDevice::Permissions modeBits(0x7077);
        for (const QString &path : {real, link + QStringLiteral(".bak")})
            QCOMPARE(QFile::permissions(path) & modeBits, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

QUENLARK_TEST_MAIN(AtomicFileTest)
#include "tst_atomicfile.moc"
