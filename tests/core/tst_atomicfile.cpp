/*
 * Tests AtomicFile, which replaces a file's contents through temporary names beside it, and its
 * helpers that open or remove only regular files. Each test works inside one QTemporaryDir, which
 * cleanup empties afterwards, removing folders recursively but never following links. Odd entries
 * such as folders and named pipes are made with the support helpers. Work that might block on such
 * a pipe runs through runAside, which fails the test if the work waited on the pipe instead of
 * finishing.
 */
#include "core/AtomicFile.h"
#include "core/WorkPool.h"
#include "support/OddEntries.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Returns a marker instead of an empty array when the file cannot be opened, so a failed read
// never compares equal to empty content.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Stops the whole run if the fixture cannot be written in full, since every later check would rest
// on it.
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

    // Lists every entry in the folder, hidden ones included, so temporary files left beside the
    // target show up in comparisons.
    QStringList entries() const
    {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // Runs the work beside the pipe (see test::runBesidePipe), failing the test when it waited on it.
    template <typename Work> auto runAside(Work work, const QString &pipe)
    {
        // test::runBesidePipe sets ended only if the work finished by itself; if not, the failure
        // is recorded and the result is still returned, so callers check currentTestFailed before
        // using it.
        bool ended = false;
        auto result = test::runBesidePipe(std::move(work), pipe, ended);
        if (!ended)
            QTest::qFail("the work waited on the pipe", __FILE__, __LINE__);
        return result;
    }

private Q_SLOTS:
    void cleanup()
    {
        for (const QString &name : entries()) {
            const QFileInfo entry(m_dir.filePath(name));
            // A link to a folder is removed as a link, so cleanup never deletes through it.
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
    }

    void writersOfOneFileTakeTurns()
    {
        const QString path = m_dir.filePath(QStringLiteral("cache.entry"));
        QList<QFuture<bool>> writers;
        // Eight writers each write forty times; writer n writes 1000 + n copies of its own letter,
        // and ok stays false after any failed write.
        for (int writer = 0; writer < 8; ++writer) {
            writers << QtConcurrent::run(workPool(), [path, writer] {
                bool ok = true;
                for (int round = 0; round < 40; ++round)
                    ok = AtomicFile::write(path, QByteArray(1000 + writer, char('a' + writer))).ok() && ok;
                return ok;
            });
        }
        for (QFuture<bool> &writer : writers)
            QVERIFY(writer.result());
        const QByteArray last = contentOf(path);
        // Lengths 1000 to 1007 belong to writers 0 to 7; a length in that range made of one
        // repeated letter shows a single writer's whole data, not a mix.
        QVERIFY(last.size() >= 1000 && last.size() < 1008);
        QCOMPARE(last, QByteArray(last.size(), last.at(0))); // one writer's data, whole
        // No temporary file is left beside the target.
        QCOMPARE(entries(), QStringList{QStringLiteral("cache.entry")});
    }

    void modesAreKeptAndLinksFollowed()
    {
        const QString real = m_dir.filePath(QStringLiteral("real.conf"));
        writeRaw(real, "first");
        QVERIFY(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const QString link = m_dir.filePath(QStringLiteral("link.conf"));
        QVERIFY(QFile::link(real, link));

        // The write goes through the link: the link stays a link, the file it points to gets the
        // new data, and a .bak beside the link keeps the old content.
        QVERIFY(AtomicFile::write(link, "second", true).ok());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contentOf(real), QByteArray("second"));
        QCOMPARE(contentOf(link + QStringLiteral(".bak")), QByteArray("first"));
        const QFileDevice::Permissions modeBits(0x7077);
        // Both the rewritten target and the backup must keep the original's owner-only read and
        // write permissions, compared under the mask above.
        for (const QString &path : {real, link + QStringLiteral(".bak")})
            QCOMPARE(QFile::permissions(path) & modeBits, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // Something that is not a regular file under the first temporary name is someone else's: the write goes
    // through another temporary name, and neither the write nor the clean-up removes or waits on it.
    void oddEntryUnderATemporaryNameIsPassedOver_data() { test::addOddEntryRows(); }
    void oddEntryUnderATemporaryNameIsPassedOver()
    {
        QFETCH(test::OddEntry, kind);
        const QString path = m_dir.filePath(QStringLiteral("settings.conf"));
        // Same name pattern as the slot names in
        // everyTemporaryNameTakenFailsTheWriteAndKeepsTheFile, here with slot 0.
        const QString slot = m_dir.filePath(QStringLiteral(".settings.conf.quenlark-0"));
        QVERIFY(test::makeOddEntry(slot, kind));

        const Result<void> written = runAside([path] { return AtomicFile::write(path, "data"); }, slot);
        // runAside has already failed the test if the write blocked on the pipe, so the result is
        // not used.
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(written.ok(), qPrintable(written.error()));
        QCOMPARE(contentOf(path), QByteArray("data"));
        // A second write must also pass over the odd entry, not only the first one.
        QVERIFY(runAside([path] { return AtomicFile::write(path, "more"); }, slot).ok());
        QCOMPARE(contentOf(path), QByteArray("more"));
        runAside(
            [path] {
                AtomicFile::removeRemnants(path);
                return true;
            },
            slot);
        // The odd entry survives the writes and the remnant removal unchanged, and only it and the
        // target remain.
        QVERIFY(test::isOddEntry(slot, kind));
        QCOMPARE(entries(),
                 (QStringList{QStringLiteral(".settings.conf.quenlark-0"), QStringLiteral("settings.conf")}));
    }

    void everyTemporaryNameTakenFailsTheWriteAndKeepsTheFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("settings.conf"));
        writeRaw(path, "old");
        // Folders take slots 0 to 3, so the write finds no free temporary name and must fail with
        // the path in its error.
        for (int slot = 0; slot < 4; ++slot)
            QVERIFY(test::makeOddEntry(m_dir.filePath(QStringLiteral(".settings.conf.quenlark-%1").arg(slot)),
                                       test::OddEntry::Folder));
        const Result<void> written = AtomicFile::write(path, "new");
        QVERIFY(!written.ok());
        QVERIFY(written.error().contains(path));
        QCOMPARE(contentOf(path), QByteArray("old"));
        // The target plus the four folders, so the failed write left nothing of its own behind.
        QCOMPARE(entries().size(), 5);
    }

    // A folder or pipe under the file's own name is not replaced: the write fails and leaves it as it is.
    void oddEntryUnderTheNameIsNotReplaced_data()
    {
        // Only folders and pipes are tried here, not every odd kind.
        test::addOddEntryRows({test::OddEntry::Folder, test::OddEntry::Pipe});
    }
    void oddEntryUnderTheNameIsNotReplaced()
    {
        QFETCH(test::OddEntry, kind);
        const QString path = m_dir.filePath(QStringLiteral("entry.wf"));
        QVERIFY(test::makeOddEntry(path, kind));
        // Both AtomicFile::write and replaceInFolder meet the same odd entry; passing the path to
        // runAside makes an open that blocks on the pipe fail the test.
        for (const bool inFolder : {false, true}) {
            const QString folder = m_dir.path();
            const Result<void> written = runAside(
                [=] {
                    return inFolder ? AtomicFile::replaceInFolder(folder, QStringLiteral("entry.wf"), "data")
                                    : AtomicFile::write(path, "data", true);
                },
                path);
            QVERIFY(!written.ok());
            QVERIFY(test::isOddEntry(path, kind));
            QCOMPARE(entries(), QStringList{QStringLiteral("entry.wf")});
        }
    }

    // Only a regular file (or a link to one) is opened; anything else reads as a file that cannot be opened,
    // at once.
    void onlyRegularFilesAreOpened_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("regular file") << QStringLiteral("file");
        QTest::newRow("link to a file") << QStringLiteral("link");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("named pipe") << QStringLiteral("pipe");
        QTest::newRow("device") << QStringLiteral("device");
    }
    void onlyRegularFilesAreOpened()
    {
        QFETCH(QString, kind);
        const QString real = m_dir.filePath(QStringLiteral("real"));
        writeRaw(real, "content");
        QString path = m_dir.filePath(QStringLiteral("entry"));
        if (kind == QLatin1String("file"))
            path = real;
        else if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(real, path));
        else if (kind == QLatin1String("folder"))
            QVERIFY(test::makeOddEntry(path, test::OddEntry::Folder));
        else if (kind == QLatin1String("pipe"))
            QVERIFY(test::makeOddEntry(path, test::OddEntry::Pipe));
        else if (kind == QLatin1String("device"))
            path = QStringLiteral("/dev/zero");

        // Only a regular file or a link to one opens; a missing file is created only in the
        // writing mode, ReadWrite with Append.
        const bool regular = kind == QLatin1String("file") || kind == QLatin1String("link");
        for (const QIODevice::OpenMode mode :
             {QIODevice::OpenMode(QIODevice::ReadOnly), QIODevice::ReadWrite | QIODevice::Append}) {
            QFile file(path);
            const Result<void> opened = AtomicFile::openRegular(file, mode);
            const bool made = kind == QLatin1String("missing") && mode != QIODevice::ReadOnly;
            QCOMPARE(opened.ok(), regular || made);
            QCOMPARE(file.isOpen(), regular || made);
            if (regular) {
                // Append mode can leave the position at the end, so it seeks back before checking
                // that the content is unchanged.
                QVERIFY(file.seek(0));
                QCOMPARE(file.readAll(), QByteArray("content"));
            }
            // Every refusal must name the path in its error.
            if (!opened)
                QVERIFY(opened.error().contains(path));
        }
        // Still 7 bytes, the length of "content", so neither open truncated the file or wrote to
        // it.
        QCOMPARE(QFileInfo(real).size(), 7);
    }

    // Removal takes a regular file, or a link in its place (not what it points to): a folder or a pipe under
    // the name stays.
    void foldersAndPipesAreNotRemoved()
    {
        const QString file = m_dir.filePath(QStringLiteral("file"));
        const QString link = m_dir.filePath(QStringLiteral("link"));
        writeRaw(file, "x");
        QVERIFY(QFile::link(file, link));
        // Removing the link takes only the link; the file it points to stays.
        QVERIFY(AtomicFile::removeFile(link));
        QCOMPARE(entries(), QStringList{QStringLiteral("file")});
        QVERIFY(AtomicFile::removeFile(file));
        QVERIFY(entries().isEmpty());
        for (const test::OddEntry kind : {test::OddEntry::Folder, test::OddEntry::Pipe}) {
            // The enum value gives each kind its own name, so the two entries never collide.
            const QString path = m_dir.filePath(QStringLiteral("odd%1").arg(int(kind)));
            QVERIFY(test::makeOddEntry(path, kind));
            // removeFile refuses, and the entry is left as it was.
            QVERIFY(!AtomicFile::removeFile(path));
            QVERIFY(test::isOddEntry(path, kind));
        }
    }
};

QUENLARK_TEST_MAIN(AtomicFileTest)
#include "tst_atomicfile.moc"
