#include "core/LibraryModel.h"
#include "core/LibraryReader.h"
#include "core/TrackVersions.h"
#include "support/AudioFixture.h"
#include "support/FakeMpd.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

using Reply = test::FakeMpd::Reply;

namespace {

// A scripted MPD that lists its songs by window as MPD does, and, like MPD, drops the connection without a
// byte when a reply would outgrow its output buffer. It refuses regular expressions when told to.
class ListingServer {
public:
    ListingServer(const QList<QByteArray> &songs, qsizetype bufferBytes, bool patterns = true)
        : m_songs(songs), m_bufferBytes(bufferBytes), m_patterns(patterns)
    {
        fake.setResponder([this](const QString &line) { return reply(line); });
    }

    // The whole listing in one piece.
    QByteArray listing() const { return m_songs.join(); }

    test::FakeMpd fake;

private:
    std::optional<Reply> reply(const QString &line) const
    {
        static const QRegularExpression page(
            QStringLiteral(R"re(^find "\(file (=~|!=) \\"\\"\)" window (\d+):(\d+)$)re"));
        const QRegularExpressionMatch match = page.match(line);
        if (!match.hasMatch())
            return std::nullopt;
        if (match.captured(1) == QLatin1String("=~") && !m_patterns)
            return Reply::text("ACK [2@0] {find} Regular expressions are not supported\n");
        const qsizetype start = qMin(match.captured(2).toLongLong(), m_songs.size());
        const qsizetype end = qMin(match.captured(3).toLongLong(), m_songs.size());
        QByteArray bytes = m_songs.mid(start, qMax<qsizetype>(end - start, 0)).join();
        if (bytes.size() > m_bufferBytes)
            return Reply::thenClose({});
        return Reply::text(bytes + "OK\n");
    }

    QList<QByteArray> m_songs;
    qsizetype m_bufferBytes;
    bool m_patterns;
};

// Song n of a listing, four to a folder, padded to `bytes` bytes at least with a tag that no track reads,
// placed between the path and the tags that name the song's album.
QByteArray song(int n, qsizetype bytes)
{
    const auto named = [n](const char *text) {
        return QString::fromLatin1(text).arg(n / 8).arg(n / 4).arg(n).toUtf8();
    };
    const QByteArray file = named("file: Artist %1/Album %2/%3.flac\n");
    // Titles repeat within each artist's songs, some as live versions, so that the songs have versions.
    const QByteArray title = "Title: Song " + QByteArray::number(n % 5) + (n % 3 == 0 ? " (Live)\n" : "\n");
    const QByteArray tags = title + named("Artist: Artist %1\nAlbum: Album %2\n");
    const qsizetype padding = qMax<qsizetype>(bytes - file.size() - tags.size() - 10, 0);
    return file + "Comment: " + QByteArray(padding, 'x') + '\n' + tags;
}

// `count` songs of `bytes` bytes each, the songs from `heavyFrom` on of `heavyBytes`.
QList<QByteArray> songs(int count, qsizetype bytes, int heavyFrom = -1, qsizetype heavyBytes = 0)
{
    QList<QByteArray> list;
    for (int n = 0; n < count; ++n)
        list.append(song(n, heavyFrom >= 0 && n >= heavyFrom ? heavyBytes : bytes));
    return list;
}

QList<Album> albumsOf(const QByteArray &listing)
{
    return LibraryModel::groupIntoAlbums(
        QList<QList<LibraryModel::FolderRun>>{LibraryModel::readSongs(listing)});
}

struct Case {
    QList<QByteArray> songs;
    qsizetype bufferBytes = 0;
    bool patterns = true;
    LibraryReader::Paging paging;
};

} // namespace

Q_DECLARE_METATYPE(Case)

class LibraryReaderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsTheWholeListingWhateverItsSongsWeigh_data()
    {
        QTest::addColumn<Case>("row");
        QTest::newRow("light songs, the first page outgrows the buffer")
            << Case{songs(300, 200), 4000, true, {100, 1000}};
        QTest::newRow("songs that grow heavy past what the first pages measured")
            << Case{songs(300, 100, 120, 1500), 8000, true, {20, 2000}};
        QTest::newRow("pages that fit from the start") << Case{songs(95, 300), 1 << 20, true, {10, 3000}};
        QTest::newRow("an MPD without regular expressions")
            << Case{songs(120, 200), 4000, false, {100, 1000}};
        QTest::newRow("one song heavier than a page") << Case{songs(30, 100, 10, 900), 1000, true, {8, 50}};
        QTest::newRow("an empty library") << Case{{}, 1000, true, {}};
        // A page of 600 KB, parsed in pieces that cut through an album's folder.
        QTest::newRow("a page parsed in pieces") << Case{songs(1200, 500), 1 << 21, true, {1200, 1 << 20}};
    }
    void readsTheWholeListingWhateverItsSongsWeigh()
    {
        QFETCH(Case, row);
        ListingServer server(row.songs, row.bufferBytes, row.patterns);
        const std::optional<LibraryReader::Library> library = QCoro::waitFor(
            LibraryReader::read(MPDClient(server.fake.host(), server.fake.port()), row.paging));
        QVERIFY(library);
        QCOMPARE(library->songCount, qint64(row.songs.size()));
        QCOMPARE(library->albums, albumsOf(server.listing()));
        // The versions are counted across pages and pieces as over the whole library.
        QCOMPARE(library->versionIndex, TrackVersions::indexOf(library->albums));
        QCOMPARE(library->versionIndex.isEmpty(), row.songs.size() < 2);
    }

    void unreadableListingGivesNoLibrary_data()
    {
        QTest::addColumn<Case>("row");
        QTest::newRow("a song that outgrows the buffer alone")
            << Case{songs(40, 100, 25, 2000), 1500, true, {10, 500}};
        QTest::newRow("both filters refused") << Case{songs(10, 100), 1000, false, {}};
    }
    void unreadableListingGivesNoLibrary()
    {
        QFETCH(Case, row);
        ListingServer server(row.songs, row.bufferBytes, row.patterns);
        if (!row.patterns)
            server.fake.setReply(
                LibraryReader::pageCommand(0, row.paging.firstSongs, LibraryReader::Filter::Plain),
                "ACK [4@0] {find} you don't have permission for \"find\"\n");
        const std::optional<LibraryReader::Library> library = QCoro::waitFor(
            LibraryReader::read(MPDClient(server.fake.host(), server.fake.port()), row.paging));
        QVERIFY(!library);
    }

    void plainFilterListsWhatThePatternLists()
    {
        test::RealMpd mpd;
        QVERIFY2(mpd.isRunning(), qPrintable(mpd.startError()));
        const MPDClient client(mpd.host(), mpd.port());
        for (const auto &[start, end] : {std::pair{0, 100}, std::pair{2, 5}}) {
            const MPDClient::RawReply pattern = QCoro::waitFor(
                client.sendRaw(LibraryReader::pageCommand(start, end, LibraryReader::Filter::Pattern)));
            const MPDClient::RawReply plain = QCoro::waitFor(
                client.sendRaw(LibraryReader::pageCommand(start, end, LibraryReader::Filter::Plain)));
            QVERIFY(pattern.ok());
            QVERIFY(plain.ok());
            QCOMPARE(plain.bytes.count("file: "), qsizetype(qMin(end, 11) - start));
            QCOMPARE(plain.bytes, pattern.bytes);
        }
    }

    void libraryOverMpdsBufferLoadsWhole()
    {
        // Six hundred songs in ten folders: hard links to one short file, so the library costs no disk.
        QTemporaryDir music;
        const QString source = music.filePath(QStringLiteral("source.flac"));
        QVERIFY(test::makeSignal(source, QStringLiteral("0.1*sin(2*PI*440*t)"), 0.1));
        for (int folder = 0; folder < 10; ++folder) {
            const QString dir = music.filePath(QStringLiteral("Album %1").arg(folder));
            QVERIFY(QDir().mkpath(dir));
            for (int n = 0; n < 60; ++n) {
                const QString file = QStringLiteral("%1/%2.flac").arg(dir).arg(n, 2, 10, QLatin1Char('0'));
                QCOMPARE(::link(QFile::encodeName(source).constData(), QFile::encodeName(file).constData()),
                         0);
            }
        }
        QVERIFY(QFile::remove(source));
        test::RealMpd mpd({music.path(), {}, 1});
        QVERIFY2(mpd.isRunning(), qPrintable(mpd.startError()));
        const MPDClient client(mpd.host(), mpd.port());
        // The whole listing in one reply outgrows the buffer.
        const MPDClient::RawReply whole = QCoro::waitFor(client.sendRaw(LibraryReader::pageCommand(0, 1000)));
        QVERIFY(whole.failure && whole.failure->kind == MPDClient::Failure::Kind::Closed);

        const std::optional<LibraryReader::Library> library = QCoro::waitFor(LibraryReader::read(client));
        QVERIFY(library);
        QCOMPARE(library->songCount, qint64(600));
        QCOMPARE(library->albums.size(), qsizetype(10));
        for (const Album &album : library->albums)
            QCOMPARE(album.tracks.size(), qsizetype(60));
    }
};

QUENLARK_TEST_MAIN(LibraryReaderTest)
#include "tst_libraryreader.moc"
