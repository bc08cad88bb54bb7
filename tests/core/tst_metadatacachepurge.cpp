/*
 * Tests MetadataCachePurge on a ".quenlark" folder under the home path, which init wipes before
 * each test so no test sees another's files. purgeFolders runs synchronously: it empties the
 * metadata and genres folders, leaves no covers folder, does not follow links, and leaves the
 * other files alone. start runs the purge through the shared instance, which reports once through
 * finished and also drops CoverCache entries recorded as missing.
 */
#include "core/CoverCache.h"
#include "core/MetadataCachePurge.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Parent folders are made first. Returns true only once the single byte has been written.
bool writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// Hidden and system entries are listed too, so a leftover "metadata/.hidden" would fail the
// comparison.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class MetadataCachePurgeTest : public QObject {
    Q_OBJECT

    QString m_data;

private Q_SLOTS:
    void init()
    {
        m_data = QDir::homePath() + QStringLiteral("/.quenlark");
        QDir(m_data).removeRecursively();
    }

    void emptiesTheThreeCachesAndNothingElse()
    {
        // These files sit beside the caches and must outlive the purge.
        const QStringList kept{"dr14/abc.json", "waveforms/abc.bin", "artist-avatars/ada.jpg",
                               "play_history.tsv"};
        for (const QString &file : QStringList{"metadata/mb/release.json", "metadata/.hidden",
                                               "metadata/top.json", "genres/album.json"} +
                                       kept)
            QVERIFY(writeFile(m_data + u'/' + file));

        MetadataCachePurge::purgeFolders(QDir::homePath());

        // The metadata and genres folders are emptied but kept, while covers must not exist
        // afterwards.
        QCOMPARE(entries(m_data + QStringLiteral("/metadata")), QStringList());
        QCOMPARE(entries(m_data + QStringLiteral("/genres")), QStringList());
        QVERIFY(!QFileInfo::exists(m_data + QStringLiteral("/covers")));
        for (const QString &file : kept)
            QVERIFY2(QFileInfo::exists(m_data + u'/' + file), qPrintable(file));
    }

    void linksAreNeverFollowed()
    {
        QTemporaryDir elsewhere;
        const QString coverFolder = elsewhere.filePath(QStringLiteral("my-covers"));
        const QString coverInside = coverFolder + QStringLiteral("/cover.jpg");
        const QString lonelyFile = elsewhere.filePath(QStringLiteral("notes.json"));
        QVERIFY(writeFile(coverInside));
        QVERIFY(writeFile(lonelyFile));
        QVERIFY(QDir().mkpath(m_data + QStringLiteral("/metadata")));
        // The covers folder is itself a link to a folder outside the data folder.
        QVERIFY(QFile::link(coverFolder, m_data + QStringLiteral("/covers")));
        QVERIFY(QFile::link(lonelyFile, m_data + QStringLiteral("/metadata/notes.json")));

        MetadataCachePurge::purgeFolders(QDir::homePath());

        // The link to the covers folder is left in place, and the file behind it survives.
        QVERIFY(QFileInfo(m_data + QStringLiteral("/covers")).isSymLink());
        QVERIFY(QFileInfo::exists(coverInside));
        // The linked file inside metadata is removed as a link, and its target stays untouched.
        QVERIFY(!QFileInfo(m_data + QStringLiteral("/metadata/notes.json")).isSymLink());
        QVERIFY(QFileInfo::exists(lonelyFile));
    }

    void aPurgeRunsOffTheGuiThreadAndForgetsMissingCovers()
    {
        QVERIFY(writeFile(m_data + QStringLiteral("/covers/a.jpg")));
        CoverCache::shared().set(QStringLiteral("Found"), QImage(2, 2, QImage::Format_RGB32));
        CoverCache::shared().set(QStringLiteral("Missing"), std::nullopt);
        MetadataCachePurge *purge = MetadataCachePurge::shared();
        QSignalSpy finished(purge, &MetadataCachePurge::finished);

        purge->start();
        QVERIFY(purge->running());
        // A second start while the first purge runs must not start another one, so finished fires
        // exactly once.
        purge->start(); // ignored while running
        QVERIFY(finished.wait(10000));

        QVERIFY(!purge->running());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(entries(m_data + QStringLiteral("/covers")), QStringList());
        // A cached image survives the purge; only the entry recorded as missing (nullopt) is
        // forgotten.
        QVERIFY(CoverCache::shared().get(QStringLiteral("Found")).has_value());
        QVERIFY(!CoverCache::shared().get(QStringLiteral("Missing")).has_value());
    }
};

QUENLARK_TEST_MAIN(MetadataCachePurgeTest)
#include "tst_metadatacachepurge.moc"
