// ctest-timeout: 300
#include "support/FakeMpd.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"

#include <QTcpSocket>

#include <functional>
#include <memory>

// Lets a LibraryTrack be carried as a QTest data column, one row per generated track.
Q_DECLARE_METATYPE(test::LibraryTrack)

namespace {

// Reads everything a test server sends until `until` holds or the time runs out.
QByteArray readUntil(QTcpSocket &socket, const std::function<bool(const QByteArray &)> &until)
{
    QByteArray bytes;
    const bool done = QTest::qWaitFor(
        [&] {
            // qWaitFor keeps running the event loop between calls, so each readAll adds what has
            // arrived since the last poll.
            bytes += socket.readAll();
            return until(bytes);
        },
        5000);
    // On timeout the partial bytes are still returned, so the caller's comparison fails and shows
    // them next to this warning.
    if (!done)
        qWarning("the test server did not send what was expected; got: %s", bytes.constData());
    return bytes;
}

} // namespace

// One real mpd, started in initTestCase, serves the real-server tests; the password test starts
// its own, and each FakeMpd test builds its own fake.
class MpdFixturesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all test functions, so the library is scanned a single time for every
    // real-server test.
    void initTestCase()
    {
        m_mpd = std::make_unique<test::RealMpd>();
        QVERIFY2(m_mpd->isRunning(), qPrintable(m_mpd->startError()));
    }

    void realMpdAnswersStatus()
    {
        // command returns the reply's lines including the final "OK", which the next check relies
        // on.
        const QStringList status = m_mpd->command(QStringLiteral("status"));
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last(), QStringLiteral("OK"));
        QVERIFY(status.contains(QStringLiteral("state: stop")));
    }

    void realMpdHasBothOutputs()
    {
        const QStringList outputs = m_mpd->command(QStringLiteral("outputs"));
        QVERIFY(outputs.contains(QStringLiteral("plugin: null")));
        QVERIFY(outputs.contains(QStringLiteral("plugin: fifo")));
    }

    void libraryTagsReadByMpd_data()
    {
        QTest::addColumn<test::LibraryTrack>("track");
        for (const test::LibraryTrack &track : test::libraryTracks())
            QTest::newRow(qPrintable(track.file)) << track;
    }
    void libraryTagsReadByMpd()
    {
        QFETCH(test::LibraryTrack, track);
        const QStringList reply = m_mpd->command(QStringLiteral("lsinfo \"%1\"").arg(track.file));
        // value() gives an empty string on an empty reply where last() would fail.
        QCOMPARE(reply.value(reply.size() - 1), QStringLiteral("OK"));
        // Each key is matched only at the start of a line; section from the first ": " to the end
        // keeps values that contain ": " themselves, and a missing key gives an empty string to
        // compare with the track's field.
        const auto value = [&](const QString &key) {
            const QStringList found =
                reply.filter(QRegularExpression(QLatin1Char('^') + key + QStringLiteral(": ")));
            return found.isEmpty() ? QString() : found.first().section(QStringLiteral(": "), 1);
        };
        const QList<std::pair<const char *, QString>> expected = {
            {"file", track.file},
            {"Title", track.title},
            {"Artist", track.artist},
            {"AlbumArtist", track.albumArtist},
            {"Album", track.album},
            {"Date", track.date},
            {"OriginalDate", track.originalDate},
            {"Track", QString::number(track.track)},
            {"Disc", QString::number(track.disc)},
            {"Genre", track.genre},
            {"Composer", track.composer},
            {"Performer", track.performer},
            {"Label", track.label},
            {"MUSICBRAINZ_ALBUMID", track.musicBrainzAlbumId},
            {"MUSICBRAINZ_TRACKID", track.musicBrainzTrackId},
            {"Format", track.format},
            {"Time", QStringLiteral("10")},
        };
        for (const auto &[key, wanted] : expected)
            QVERIFY2(value(QLatin1String(key)) == wanted,
                     qPrintable(QLatin1String(key) + QStringLiteral(": ") + value(QLatin1String(key))));
    }

    void realMpdListsEveryGeneratedSong()
    {
        const QStringList reply = m_mpd->command(QStringLiteral("listall"));
        // Only "file: " lines are kept, and the prefix is stripped, leaving paths comparable to
        // LibraryTrack::file.
        QStringList files = reply.filter(QRegularExpression(QStringLiteral("^file: ")));
        files.replaceInStrings(QRegularExpression(QStringLiteral("^file: ")), QString());
        QStringList expected;
        for (const test::LibraryTrack &track : test::libraryTracks())
            expected << track.file;
        // Both lists are sorted, so only which files are listed is compared, not the order mpd
        // lists them in.
        files.sort();
        expected.sort();
        QCOMPARE(files, expected);
    }

    void realMpdWithPasswordRefusesUntilLoggedIn()
    {
        test::RealMpd guarded(test::RealMpd::Options{{}, QStringLiteral("open sesame")});
        QVERIFY2(guarded.isRunning(), qPrintable(guarded.startError()));
        // command logs in with the configured password, so status answers OK here; the raw socket
        // below sends no password.
        QCOMPARE(guarded.command(QStringLiteral("status")).last(), QStringLiteral("OK"));

        QTcpSocket socket;
        socket.connectToHost(guarded.host(), guarded.port());
        QVERIFY(
            readUntil(socket, [](const QByteArray &b) { return b.endsWith('\n'); }).startsWith("OK MPD "));
        socket.write("status\n");
        const QByteArray refusal = readUntil(socket, [](const QByteArray &b) { return b.endsWith('\n'); });
        // Without a login mpd refuses with error code 4 and names the refused command.
        QCOMPARE(refusal, QByteArrayLiteral("ACK [4@0] {status} you don't have permission for \"status\"\n"));
    }

    void fakeMpdGreetsAnswersAndRecordsLines()
    {
        test::FakeMpd fake;
        fake.setReply(QStringLiteral("status"), QByteArrayLiteral("state: play\nOK\n"));
        fake.setReply(
            QStringLiteral("currentsong"),
            test::FakeMpd::Reply::split(QByteArrayLiteral("Title: Été\nOK\n"), 8)); // splits inside "É"
        QTcpSocket socket;
        socket.connectToHost(fake.host(), fake.port());
        QCOMPARE(readUntil(socket, [](const QByteArray &b) { return b.endsWith('\n'); }), "OK MPD 0.23.5\n");

        // The first command reaches the fake in two writes 20 ms apart, so the fake must buffer
        // until the newline; it still records a single "status".
        socket.write("sta");
        socket.flush();
        QTest::qWait(20);
        socket.write("tus\ncurrentsong\nping\n");
        const QByteArray replies =
            readUntil(socket, [](const QByteArray &b) { return b.count("OK\n") == 3; });
        // The reply split inside "É" arrives as whole UTF-8: É is C3 89 and é is C3 A9.
        QCOMPARE(replies, QByteArray("state: play\nOK\nTitle: \xc3\x89t\xc3\xa9\nOK\nOK\n"));
        // All three lines are recorded in order under one connection.
        QCOMPARE(fake.connections(),
                 QList<QStringList>{(QStringList{QStringLiteral("status"), QStringLiteral("currentsong"),
                                                 QStringLiteral("ping")})});
    }

    void fakeMpdClosesEarlyOrStaysSilent()
    {
        test::FakeMpd fake;
        // thenClose sends these bytes, with no OK, and then closes the connection; silence never
        // answers at all.
        fake.setReply(QStringLiteral("close-me"),
                      test::FakeMpd::Reply::thenClose(QByteArrayLiteral("file: a\n")));
        fake.setReply(QStringLiteral("hush"), test::FakeMpd::Reply::silence());

        QTcpSocket quiet;
        quiet.connectToHost(fake.host(), fake.port());
        readUntil(quiet, [](const QByteArray &b) { return b.endsWith('\n'); });
        quiet.write("hush\n");
        // The fake has read the line, and answered a later one on another connection: a reply to it
        // would have arrived first.
        QTRY_VERIFY(fake.allLines().contains(QStringLiteral("hush")));
        QTcpSocket later;
        later.connectToHost(fake.host(), fake.port());
        readUntil(later, [](const QByteArray &b) { return b.endsWith('\n'); });
        later.write("ping\n");
        QCOMPARE(readUntil(later, [](const QByteArray &b) { return b.endsWith('\n'); }),
                 QByteArrayLiteral("OK\n"));
        // Gives a late reply to "hush" one last chance to be delivered before checking that none
        // came.
        QCoreApplication::processEvents();
        QCOMPARE(quiet.bytesAvailable(), 0);
        // Silence keeps the connection open rather than closing it.
        QCOMPARE(quiet.state(), QAbstractSocket::ConnectedState);

        QTcpSocket closing;
        closing.connectToHost(fake.host(), fake.port());
        readUntil(closing, [](const QByteArray &b) { return b.endsWith('\n'); });
        closing.write("close-me\n");
        QVERIFY(QTest::qWaitFor([&] { return closing.state() == QAbstractSocket::UnconnectedState; }, 5000));
        // Bytes sent before the close can still be read after the socket has disconnected.
        QCOMPARE(closing.readAll(), QByteArrayLiteral("file: a\n"));
        QCOMPARE(fake.connections().size(), 3); // the quiet one, the later one, this one
        QCOMPARE(fake.connections().at(2), QStringList{QStringLiteral("close-me")});
    }

private:
    // Created in initTestCase and kept until the test object is destroyed, so the real mpd runs
    // through every test function.
    std::unique_ptr<test::RealMpd> m_mpd;
};

QUENLARK_TEST_MAIN(MpdFixturesTest)
#include "tst_mpdfixtures.moc"
