/*
 * Checks that SongPath, TrackId and MusicBrainzId each keep the exact text they were built from,
 * whichever constructor built them. It also checks that equality and qHash agree with that text,
 * so the types can stand in for QString in comparisons and in QHash lookups. Data-driven slots
 * feed edge cases (empty, odd slashes, non-Latin text, malformed ids) through one shared check per
 * type. Other slots cover ids built from a folder and an index, paths differing in one part, and
 * bytes that are not valid UTF-8.
 */
#include "core/MusicBrainzId.h"
#include "core/SongPath.h"
#include "core/TrackId.h"

#include "support/TestEnvironment.h"

#include <QHash>

// A song's own texts: its path, held as directory and name, its id, held as a folder and an index where
// it has that form, and its MusicBrainz id, held as 16 bytes where it has MusicBrainz's form. Each reads back
// as the text it was made from, and compares and hashes as that text.
class TrackTextsTest : public QObject {
    Q_OBJECT

private slots:
    void aPathReadsAndComparesAsItsText_data()
    {
        QTest::addColumn<QString>("path");
        // The empty row checks that a null QString makes an empty path and that isEmpty reports
        // it.
        QTest::newRow("empty") << QString();
        QTest::newRow("a name alone") << QStringLiteral("song.flac");
        // Folders, spaces, parentheses and non-ASCII letters must all survive the split into
        // directory and name.
        QTest::newRow("folders") << QStringLiteral("Björk/1997 - Homogenic (Remastered)/01 - Hunter.flac");
        QTest::newRow("a leading slash only") << QStringLiteral("/song.flac");
        QTest::newRow("a trailing slash") << QStringLiteral("Album/");
        // The part before the last slash here ends in a file name, yet the whole text must still
        // come back unchanged.
        QTest::newRow("a cue sheet's track") << QStringLiteral("Jazz/Kind/album.cue/track0001");
        // Includes fullwidth characters and one outside the Basic Multilingual Plane, which takes
        // a surrogate pair in QString and four bytes in UTF-8.
        QTest::newRow("not Latin") << QStringLiteral("坂本龍一/Ｂ-２ユニット/01 - 𝄞.flac");
    }

    void aPathReadsAndComparesAsItsText()
    {
        QFETCH(QString, path);
        const SongPath fromText(path);
        const QByteArray utf8 = path.toUtf8();
        // Builds the same path from its UTF-8 bytes, so both constructors go through the identical
        // checks below.
        const SongPath fromBytes{QByteArrayView(utf8)};
        for (const SongPath &made : {fromText, fromBytes}) {
            QCOMPARE(made.text(), path);
            QCOMPARE(made.isEmpty(), path.isEmpty());
            QVERIFY(made == path);
            // One appended character must break equality, so == cannot stop at a prefix or at the
            // directory alone.
            QVERIFY(made != path + QLatin1Char('x'));
            // Hashing with the same seed must give QString's result for the same text.
            QCOMPARE(qHash(made, 7), qHash(path, 7));
        }
        QVERIFY(fromText == fromBytes);
        // Copies the path and then reassigns the copy; the original must keep its text afterwards.
        SongPath copied = fromText;
        QVERIFY(copied == fromText);
        copied = SongPath(QStringLiteral("Other/x.flac"));
        QVERIFY(copied != fromText);
        QCOMPARE(fromText.text(), path); // the copy's change left the original alone
    }

    void pathsDifferingInOnePartAreDifferent()
    {
        QVERIFY(SongPath("A/b.flac") != SongPath("A/c.flac"));
        QVERIFY(SongPath("A/b.flac") != SongPath("B/b.flac"));
        // A trailing slash makes a different path, so comparison does no normalising of slashes.
        QVERIFY(SongPath("A/b.flac") != SongPath("A/b.flac/"));
        // The same characters without the slash split into directory and name differently, and
        // must still compare unequal.
        QVERIFY(SongPath("Ab.flac") != SongPath("A/b.flac"));
        QVERIFY(SongPath("A/b.flac") == "A/b.flac");
        const QHash<QString, int> byPath{{QStringLiteral("A/b.flac"), 2}};
        // A QString-keyed hash must find the entry stored under the same text when looked up with
        // a SongPath.
        QCOMPARE(byPath.value(SongPath("A/b.flac")), 2);
    }

    // Bytes that are not UTF-8 read as QString::fromUtf8 reads them, and equal texts stay equal paths.
    void bytesThatAreNotUtf8ReadAsTheirDecodedText()
    {
        const QByteArray bytes = "Caf\xe9/\xff song.flac";
        const SongPath path(QByteArrayView{bytes});
        // QString::fromUtf8 replaces invalid sequences with the replacement character, and the
        // path must show exactly that text.
        QCOMPARE(path.text(), QString::fromUtf8(bytes));
        QVERIFY(path == SongPath(QString::fromUtf8(bytes)));
        // Different invalid bytes in the same places decode to the same replacement characters, so
        // these two paths compare equal.
        QVERIFY(path == SongPath(QByteArrayView("Caf\xfe/\xfe song.flac")));
    }

    void anIdReadsAndComparesAsItsText_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        QTest::newRow("a library track") << QStringLiteral("Björk/1997 - Homogenic (Remastered)-3");
        // The folder part may be empty, so the top folder's track is just a dash and its index.
        QTest::newRow("the top folder's track") << QStringLiteral("-0");
        QTest::newRow("a queue position") << QStringLiteral("12");
        // From here on each row strays from the plain folder-dash-number form, so the id must keep
        // the text as given; "07" must not come back as "7".
        QTest::newRow("a leading zero") << QStringLiteral("Album-07");
        QTest::newRow("a sign") << QStringLiteral("Album--3");
        // 99999999999 is more than a 32-bit int holds, yet the text must read back unchanged.
        QTest::newRow("too large an index") << QStringLiteral("Album-99999999999");
        QTest::newRow("no index") << QStringLiteral("Album-");
        QTest::newRow("a name") << QStringLiteral("t1");
    }

    void anIdReadsAndComparesAsItsText()
    {
        QFETCH(QString, id);
        const TrackId made(id);
        QCOMPARE(made.text(), id);
        QCOMPARE(made.isEmpty(), id.isEmpty());
        QVERIFY(made == id);
        // Adding a digit could still parse as a folder and an index, so equality must look at the
        // whole index.
        QVERIFY(made != id + QLatin1Char('1'));
        QCOMPARE(qHash(made, 7), qHash(id, 7));
    }

    // An id made of a folder and an index is the same id as its text, however it was made.
    void anIdOfAFolderAndAnIndexIsItsText()
    {
        const TrackId parts(SharedText("Jazz/Kind"), 12);
        // Folder and index join with one dash: "Jazz/Kind" and 12 give "Jazz/Kind-12".
        QCOMPARE(parts.text(), QStringLiteral("Jazz/Kind-12"));
        QVERIFY(parts == TrackId(QStringLiteral("Jazz/Kind-12")));
        QVERIFY(parts != TrackId(QStringLiteral("Jazz/Kind-1")));
        // Folder "Jazz/Kind-1" with index 2 reads as "Jazz/Kind-1-2", not "Jazz/Kind-12", so
        // equal-looking parts do not make equal ids.
        QVERIFY(parts != TrackId(SharedText("Jazz/Kind-1"), 2));
        // An empty folder with index 0 reads as "-0", the same text as the top folder's row above.
        QVERIFY(TrackId(SharedText(), 0) == "-0");
    }

    void aMusicBrainzIdReadsAndComparesAsItsText_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        // Only text of this exact shape, 32 hex digits grouped 8-4-4-4-12, fits in 16 bytes; every
        // other row must still read back as given.
        QTest::newRow("MusicBrainz's form") << QStringLiteral("5b11f4ce-a62d-471e-81fc-a69a8278c7da");
        QTest::newRow("every digit") << QStringLiteral("01234567-89ab-cdef-fedc-ba9876543210");
        // Upper case must read back in upper case, so holding the id as bytes cannot re-spell its
        // digits in lower case.
        QTest::newRow("upper case") << QStringLiteral("5B11F4CE-A62D-471E-81FC-A69A8278C7DA");
        QTest::newRow("all zeros") << QStringLiteral("00000000-0000-0000-0000-000000000000");
        // Each row from here breaks the form in one way and so must be kept as text.
        QTest::newRow("a dash moved") << QStringLiteral("5b11f4cea-62d-471e-81fc-a69a8278c7da");
        QTest::newRow("one digit short") << QStringLiteral("5b11f4ce-a62d-471e-81fc-a69a8278c7d");
        QTest::newRow("not hexadecimal") << QStringLiteral("5b11f4ce-a62d-471e-81fc-a69a8278c7dg");
        QTest::newRow("two ids") << QStringLiteral("5b11f4ce-a62d-471e-81fc-a69a8278c7da/"
                                                   "0b11f4ce-a62d-471e-81fc-a69a8278c7da");
    }

    void aMusicBrainzIdReadsAndComparesAsItsText()
    {
        QFETCH(QString, id);
        const QByteArray utf8 = id.toUtf8();
        const MusicBrainzId fromText(id);
        const MusicBrainzId fromBytes{QByteArrayView(utf8)};
        for (const MusicBrainzId &made : {fromText, fromBytes}) {
            QCOMPARE(made.text(), id);
            QCOMPARE(made.isEmpty(), id.isEmpty());
            QVERIFY(made == id);
            QCOMPARE(qHash(made, 7), qHash(id, 7));
        }
        QVERIFY(fromText == fromBytes);
        // An id that differs only in its last hex digit must compare unequal, so every byte
        // counts.
        QVERIFY(fromText != MusicBrainzId(QStringLiteral("5b11f4ce-a62d-471e-81fc-a69a8278c7db")));
    }
};

QUENLARK_TEST_MAIN(TrackTextsTest)
#include "tst_tracktexts.moc"
