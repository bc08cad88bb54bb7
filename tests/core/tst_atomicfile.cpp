#include "core/AtomicFile.h"
#include "core/WorkPool.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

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
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void cleanup()
    {
        for (const QString &name : entries())
            QFile::remove(m_dir.filePath(name));
    }

    void writersOfOneFileTakeTurns()
    {
        const QString path = m_dir.filePath(QStringLiteral("cache.entry"));
        QList<QFuture<bool>> writers;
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
        QVERIFY(last.size() >= 1000 && last.size() < 1008);
        QCOMPARE(last, QByteArray(last.size(), last.at(0))); // one writer's data, whole
        QCOMPARE(entries(), QStringList{QStringLiteral("cache.entry")});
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
