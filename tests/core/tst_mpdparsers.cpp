/*
 * Table-driven tests of MPDClient's static helpers: quoteArgument, which wraps an argument in
 * double quotes and escapes quotes and backslashes, and three parsers that take a reply's lines,
 * given here without the final OK. parseResponse folds all lines into one record, parsePlaylist
 * starts a new record at each "file" line, and parseOutputs builds one AudioOutput per "outputid"
 * line. Each _data function lists rows, and its partner compares the call's result with the row.
 */
#include "core/MPDClient.h"
#include "support/TestEnvironment.h"

using Output = MPDClient::AudioOutput;
using Attributes = QMap<QString, QString>;

// These registrations let records, record lists and output lists be QTest data columns.
Q_DECLARE_METATYPE(MPDRecord)
Q_DECLARE_METATYPE(QList<MPDRecord>)
Q_DECLARE_METATYPE(QList<MPDClient::AudioOutput>)

namespace {
QStringList lines(const char *text)
{
    // split keeps empty parts, but no row ends in a newline, so no empty last line is produced.
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}
} // namespace

class MpdParsersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quoteArgumentEscapesQuotesAndBackslashes_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "Album/01.flac"
                               << "\"Album/01.flac\"";
        QTest::newRow("empty") << ""
                               << "\"\"";
        QTest::newRow("spaces kept") << "a  b"
                                     << "\"a  b\"";
        QTest::newRow("double quote") << "Say \"Hi\""
                                      << "\"Say \\\"Hi\\\"\"";
        QTest::newRow("backslash") << "a\\b"
                                   << "\"a\\\\b\"";
        // A backslash followed by a quote has each character escaped on its own: the two
        // characters become backslash-backslash and backslash-quote inside the outer quotes.
        QTest::newRow("backslash before quote") << "\\\""
                                                << "\"\\\\\\\"\"";
        QTest::newRow("single quote untouched") << "Don't"
                                                << "\"Don't\"";
        QTest::newRow("non-ASCII untouched")
            << QString::fromUtf8("Café/Été") << QString::fromUtf8("\"Café/Été\"");
    }
    void quoteArgumentEscapesQuotesAndBackslashes()
    {
        QFETCH(QString, argument);
        QFETCH(QString, quoted);
        QCOMPARE(MPDClient::quoteArgument(argument), quoted);
    }

    void parseResponseReadsOneRecord_data()
    {
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<MPDRecord>("record");
        QTest::newRow("empty reply") << QStringList() << MPDRecord();
        QTest::newRow("status") << lines("state: play\nsong: 3\nelapsed: 1.642")
                                << MPDRecord{{"state", "play"}, {"song", "3"}, {"elapsed", "1.642"}};
        // A repeated key overwrites the earlier value, so only "Pop" remains.
        QTest::newRow("repeated key keeps the last")
            << lines("Genre: Rock\nGenre: Pop") << MPDRecord{{"Genre", "Pop"}};
        // Only the first colon separates key from value; "2:4" and "A: B" stay whole.
        QTest::newRow("value keeps further colons")
            << lines("time: 2:4\nTitle: A: B") << MPDRecord{{"time", "2:4"}, {"Title", "A: B"}};
        QTest::newRow("line without colon skipped")
            << lines("garbage\nstate: stop") << MPDRecord{{"state", "stop"}};
        // Spaces and tabs are trimmed around both the key and the value.
        QTest::newRow("spaces and tabs trimmed")
            << lines(" key \t:\t value  ") << MPDRecord{{"key", "value"}};
        QTest::newRow("empty value") << lines("Title:") << MPDRecord{{"Title", ""}};
    }
    void parseResponseReadsOneRecord()
    {
        QFETCH(QStringList, reply);
        QFETCH(MPDRecord, record);
        QCOMPARE(MPDClient::parseResponse(reply), record);
    }

    void parsePlaylistStartsARecordAtEachFile_data()
    {
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<QList<MPDRecord>>("records");
        QTest::newRow("empty reply") << QStringList() << QList<MPDRecord>();
        QTest::newRow("three songs in order")
            << lines("file: a.flac\nTitle: A\nfile: b.flac\nTitle: B\nPos: 1\nfile: c.flac")
            << QList<MPDRecord>{{{"file", "a.flac"}, {"Title", "A"}},
                                {{"file", "b.flac"}, {"Title", "B"}, {"Pos", "1"}},
                                {{"file", "c.flac"}}};
        // Lines before the first "file" form a record of their own rather than being dropped.
        QTest::newRow("lines before the first file form their own record")
            << lines("directory: x\nfile: a.flac")
            << QList<MPDRecord>{{{"directory", "x"}}, {{"file", "a.flac"}}};
        // Only "file" starts a record; "directory" and later lines join the song before them.
        QTest::newRow("directory lines after a song join that song")
            << lines("file: x/a.flac\nTime: 10\ndirectory: y\nLast-Modified: 2026")
            << QList<MPDRecord>{
                   {{"file", "x/a.flac"}, {"Time", "10"}, {"directory", "y"}, {"Last-Modified", "2026"}}};
        // Lines without a colon add nothing, and no empty record is made for them.
        QTest::newRow("only lines without colon") << lines("junk\nmore") << QList<MPDRecord>();
    }
    void parsePlaylistStartsARecordAtEachFile()
    {
        QFETCH(QStringList, reply);
        QFETCH(QList<MPDRecord>, records);
        QCOMPARE(MPDClient::parsePlaylist(reply), records);
    }

    void parseOutputsReadsEachOutput_data()
    {
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<QList<Output>>("outputs");
        QTest::newRow("empty reply") << QStringList() << QList<Output>();
        QTest::newRow("two outputs") << lines(
                                            "outputid: 0\noutputname: Null\nplugin: null\noutputenabled: 1\n"
                                            "outputid: 1\noutputname: FIFO\nplugin: fifo\noutputenabled: 0")
                                     << QList<Output>{{0, "Null", "null", true, {}},
                                                      {1, "FIFO", "fifo", false, {}}};
        // A later dop=1 replaces dop=0, "a=b=c" keeps "b=c" as its value and "=n=v" gives n with
        // value v; "allowed_formats=", "==x" and "noequals" are absent from the result.
        QTest::newRow("attributes")
            << lines("outputid: 2\nattribute: dop=0\nattribute: allowed_formats=\nattribute: a=b=c\n"
                     "attribute: ==x\nattribute: =n=v\nattribute: noequals\nattribute: dop=1")
            << QList<Output>{{2, "", "", false, Attributes{{"dop", "1"}, {"a", "b=c"}, {"n", "v"}}}};
        // Output "x" is dropped together with its lines, including its outputenabled: 1, so
        // neither neighbour ends up enabled.
        QTest::newRow("output with a non-numeric id dropped, its neighbours kept")
            << lines("outputid: 0\noutputname: A\noutputid: x\noutputname: B\noutputenabled: 1\n"
                     "outputid: 2\noutputname: C")
            << QList<Output>{{0, "A", "", false, {}}, {2, "C", "", false, {}}};
        // The stray name before the first id is ignored, a negative id is accepted, and "yes" does
        // not enable the output, unlike the "1" of the two-outputs row.
        QTest::newRow("lines before the first id ignored")
            << lines("outputname: stray\noutputid: -1\noutputenabled: yes")
            << QList<Output>{{-1, "", "", false, {}}};
    }
    void parseOutputsReadsEachOutput()
    {
        QFETCH(QStringList, reply);
        QFETCH(QList<Output>, outputs);
        QCOMPARE(MPDClient::parseOutputs(reply), outputs);
    }
};

QUENLARK_TEST_MAIN(MpdParsersTest)
#include "tst_mpdparsers.moc"
