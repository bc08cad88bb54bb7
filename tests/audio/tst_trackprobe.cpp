/*
 * Checks TrackProbe, which runs ffprobe and turns its JSON into a TrackMetadata or a tag map. The
 * parsing cases feed fixed JSON to parseProbeOutput and parseTagsOutput, while the file cases
 * probe the test music library and files made with ffmpeg in temporary folders. probe and
 * readFileTags return coroutine tasks, and the helpers block on them so that each slot stays
 * synchronous. Qt Test runs initTestCase before any test function, so the ffmpeg and ffprobe paths
 * and the library root are checked and set before the file cases use them; toString lets QCOMPARE
 * print both metadata values when they differ.
 */
#include "audio/TrackProbe.h"
#include "core/ProcessRunner.h"
#include "core/ProgramFinder.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"

#include <QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

// The expected values below name only the fields they set; g++ 12 warns about the others.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using Tags = QMap<QString, QString>;

// ffprobe's output for a 2-second stereo FLAC made with ffmpeg, trimmed to the keys that matter.
const QByteArray flacOutput = R"json({
    "streams": [ {
        "index": 0, "codec_name": "flac", "codec_long_name": "FLAC (Free Lossless Audio Codec)",
        "codec_type": "audio", "sample_fmt": "s16", "sample_rate": "44100", "channels": 2,
        "channel_layout": "stereo", "bits_per_sample": 0, "duration": "2.000000", "bits_per_raw_sample": "16"
    } ],
    "format": {
        "filename": "a.flac", "format_name": "flac", "format_long_name": "raw FLAC", "duration": "2.000000",
        "size": "33297", "bit_rate": "133188", "probe_score": 100,
        "tags": { "title": "Tone A", "album_artist": "Band", "track": "1/3", "LABEL": "Test Records" }
    }
})json";

// What parseProbeOutput should make of flacOutput. All numbers stay as text and the depth comes
// from bits_per_raw_sample, because bits_per_sample is 0. The format name is the long one, and tag
// keys keep their case.
TrackMetadata flacMetadata()
{
    TrackMetadata m;
    m.tags = {{"title", "Tone A"}, {"album_artist", "Band"}, {"track", "1/3"}, {"LABEL", "Test Records"}};
    m.codec = "flac";
    m.codecLong = "FLAC (Free Lossless Audio Codec)";
    m.sampleRate = "44100";
    m.channels = 2;
    m.channelLayout = "stereo";
    m.bitDepth = "16";
    m.duration = "2.000000";
    m.bitrate = "133188";
    m.fileSize = "33297";
    m.formatName = "raw FLAC";
    m.sampleFormat = "s16";
    return m;
}

// Expected stream and container fields of a generated file. Size and bit rate are checked against
// the file itself (they follow the encoder's version); tags exactly, except ffmpeg's own "encoder".
struct FileRow {
    // A path relative to the library root, which m_library supplies.
    QString file;
    // fileSize and bitrate are left empty here and filled in by probesLibraryFiles from the file
    // on disk.
    TrackMetadata expected;
};

TrackMetadata probeFile(const QString &path)
{
    // QCoro::waitFor runs an event loop until the task finishes and returns its value.
    return QCoro::waitFor(TrackProbe::probe(path));
}

Tags readTags(const QString &path)
{
    return QCoro::waitFor(TrackProbe::readFileTags(path));
}

// Makes a file in the temporary folder with ffmpeg; empty when ffmpeg fails.
QString makeWithFfmpeg(const QTemporaryDir &dir, const QStringList &inputArguments, const QString &name)
{
    const QString out = dir.filePath(name);
    QByteArray ignored;
    // The optional path is dereferenced without a check; initTestCase has already verified it.
    // "-y" lets a rerun overwrite the output, the output path goes last as ffmpeg expects, and the
    // process gets 30 seconds before it counts as failed.
    const auto result = ProcessRunner::capture(
        *ProgramFinder::ffmpegPath(), QStringList{"-v", "quiet", "-y"} + inputArguments + QStringList{out},
        &ignored, std::chrono::seconds(30));
    return result.succeeded() ? out : QString();
}

} // namespace

Q_DECLARE_METATYPE(FileRow)

char *toString(const TrackMetadata &m)
{
    // Qt Test calls this overload to print a TrackMetadata when a comparison fails, and it frees
    // the qstrdup'd buffer itself with delete[].
    QStringList tags;
    for (auto it = m.tags.cbegin(); it != m.tags.cend(); ++it)
        tags << it.key() + '=' + it.value();
    // The first arg call fills %1 to %9. Because arg replaces the lowest markers left, the second
    // call then fills %10, %11 and %12.
    return qstrdup(
        QStringLiteral("codec=%1 | codecLong=%2 | rate=%3 | channels=%4 | layout=%5 | depth=%6 | "
                       "duration=%7 | bitrate=%8 | size=%9 | format=%10 | sampleFormat=%11 | tags=%12")
            .arg(m.codec, m.codecLong, m.sampleRate, QString::number(m.channels), m.channelLayout, m.bitDepth,
                 m.duration, m.bitrate, m.fileSize)
            .arg(m.formatName, m.sampleFormat, tags.join(QStringLiteral(", ")))
            .toUtf8()
            .constData());
}

// Needed for TrackMetadata to serve as a test data column.
Q_DECLARE_METATYPE(TrackMetadata)

class TrackProbeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row sets only the fields it expects to be known; the rest must stay empty, and channels
    // must stay 0.
    void readsFormatAndFirstAudioStream_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<TrackMetadata>("expected");
        QTest::newRow("flac: depth from bits_per_raw_sample, numbers as texts")
            << flacOutput << flacMetadata();
        QTest::newRow("16-bit wav: depth from bits_per_sample")
            << QByteArray(
                   R"({"streams": [{"codec_type": "audio", "codec_name": "pcm_s16le", "bits_per_sample": 16}]})")
            << TrackMetadata{.codec = "pcm_s16le", .bitDepth = "16"};
        // A raw depth of "0" is treated as unknown, so bits_per_sample is used instead.
        QTest::newRow("raw depth 0 falls back to bits_per_sample")
            << QByteArray(
                   R"({"streams": [{"codec_type": "audio", "bits_per_raw_sample": "0", "bits_per_sample": 16}]})")
            << TrackMetadata{.bitDepth = "16"};
        // A bits_per_sample of 0 with no raw depth leaves the depth empty rather than "0".
        QTest::newRow("lossy stream has no depth")
            << QByteArray(
                   R"({"streams": [{"codec_type": "audio", "codec_name": "mp3", "bits_per_sample": 0}]})")
            << TrackMetadata{.codec = "mp3"};
        // The first stream whose codec_type is audio is used; the video picture and the empty
        // object before it are skipped.
        QTest::newRow("cover picture and empty stream before the audio are skipped")
            << QByteArray(R"({"streams": [{"codec_type": "video", "codec_name": "mjpeg"}, {},
                                          {"codec_type": "audio", "codec_name": "flac", "channels": 2}]})")
            << TrackMetadata{.codec = "flac", .channels = 2};
        QTest::newRow("stream without duration takes the container's")
            << QByteArray(R"({"streams": [{"codec_type": "audio"}], "format": {"duration": "3.500000"}})")
            << TrackMetadata{.duration = "3.500000"};
        QTest::newRow("stream duration wins over the container's")
            << QByteArray(
                   R"({"streams": [{"codec_type": "audio", "duration": "2.0"}], "format": {"duration": "2.1"}})")
            << TrackMetadata{.duration = "2.0"};
        QTest::newRow("short format name when there is no long one")
            << QByteArray(R"({"format": {"format_name": "flac"}})") << TrackMetadata{.formatName = "flac"};
        // A field counts only with its expected JSON type: sample_rate and size as strings,
        // channels as a number. Either wrong type leaves the field unknown.
        QTest::newRow("numbers where texts belong, and texts where numbers belong, are unknown")
            << QByteArray(R"({"streams": [{"codec_type": "audio", "sample_rate": 44100, "channels": "2"}],
                              "format": {"size": 33297}})")
            << TrackMetadata{};
        // A "0" rate, a zero stream duration and a "0" bit rate all count as unknown. The zero
        // duration lets the container's 5.0 take over, and the size "17" is kept.
        QTest::newRow("zeros printed for what ffprobe could not determine are unknown")
            << QByteArray(
                   R"({"streams": [{"codec_type": "audio", "sample_rate": "0", "duration": "0.000000"}],
                              "format": {"duration": "5.0", "bit_rate": "0", "size": "17"}})")
            << TrackMetadata{.duration = "5.0", .fileSize = "17"};
        // One non-string value drops the whole tag map, the "title" tag included, while the
        // container's size is still read.
        QTest::newRow("tags with a non-text value are dropped, the rest is kept")
            << QByteArray(R"({"format": {"size": "10", "tags": {"title": "x", "count": 1}}})")
            << TrackMetadata{.fileSize = "10"};
        QTest::newRow("no audio stream: only the container")
            << QByteArray(R"({"streams": [{"codec_type": "video", "codec_name": "png"}],
                              "format": {"format_name": "image2", "tags": {"comment": "c"}}})")
            << TrackMetadata{.tags = {{"comment", "c"}}, .formatName = "image2"};
        // A single non-object entry voids the whole stream list, so the later FLAC stream is not
        // used either.
        QTest::newRow("a stream list holding a non-object is no stream list")
            << QByteArray(R"({"streams": [1, {"codec_type": "audio", "codec_name": "flac"}]})")
            << TrackMetadata{};
    }
    void readsFormatAndFirstAudioStream()
    {
        QFETCH(QByteArray, json);
        QFETCH(TrackMetadata, expected);
        QCOMPARE(TrackProbe::parseProbeOutput(json), expected);
    }

    void unreadableOutputGivesEmptyResults_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("nothing printed") << QByteArray();
        QTest::newRow("not json") << QByteArray("Invalid data found when processing input");
        // flacOutput cut to its first 200 bytes, which is no longer complete JSON.
        QTest::newRow("cut off") << flacOutput.left(200);
        QTest::newRow("top level is a list") << QByteArray("[{}]");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("format is not an object") << QByteArray(R"({"format": "flac"})");
    }
    void unreadableOutputGivesEmptyResults()
    {
        QFETCH(QByteArray, json);
        const TrackMetadata metadata = TrackProbe::parseProbeOutput(json);
        // channels is compared on its own as well as through isEmpty.
        QVERIFY(metadata.isEmpty());
        QCOMPARE(metadata.channels, 0);
        QVERIFY(TrackProbe::parseTagsOutput(json).isEmpty());
    }

    // parseTagsOutput upper-cases every key, whatever case it is written in.
    void tagReadingUpperCasesKeys_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Tags>("expected");
        QTest::newRow("known keys lower-cased, others as written")
            << QByteArray(
                   R"({"format": {"tags": {"album": "Northern Lights", "Label": "Polar", "track": "1/3"}}})")
            << Tags{{"ALBUM", "Northern Lights"}, {"LABEL", "Polar"}, {"TRACK", "1/3"}};
        // Of keys that differ only in case, the value under the key spelled in upper case is kept,
        // here "c".
        QTest::newRow("of keys alike but for case, the upper-case one wins")
            << QByteArray(R"({"format": {"tags": {"label": "a", "Label": "b", "LABEL": "c"}}})")
            << Tags{{"LABEL", "c"}};
        // Upper-casing follows full Unicode rules, so ß becomes SS.
        QTest::newRow("non-ascii keys") << QByteArray(R"({"format": {"tags": {"Größe": "x"}}})")
                                        << Tags{{QString::fromUtf8("GRÖSSE"), "x"}};
        QTest::newRow("no tags") << QByteArray(R"({"format": {}})") << Tags{};
        // As in parseProbeOutput, one non-string value empties the whole map.
        QTest::newRow("a non-text value spoils the tags")
            << QByteArray(R"({"format": {"tags": {"album": "A", "n": 1}}})") << Tags{};
        QTest::newRow("tags not an object") << QByteArray(R"({"format": {"tags": ["album"]}})") << Tags{};
    }
    void tagReadingUpperCasesKeys()
    {
        QFETCH(QByteArray, json);
        QFETCH(Tags, expected);
        QCOMPARE(TrackProbe::parseTagsOutput(json), expected);
    }

    // tag() matches keys in any case and returns a null string for a missing key.
    void metadataTagsAreLookedUpWhateverTheCase()
    {
        const TrackMetadata metadata = flacMetadata();
        QCOMPARE(metadata.tag("label"), "Test Records");
        QCOMPARE(metadata.tag("LABEL"), "Test Records");
        QCOMPARE(metadata.tag("Album_Artist"), "Band");
        QCOMPARE(metadata.tag("barcode"), QString());
    }

    void initTestCase()
    {
        // If initTestCase fails, Qt Test runs none of the test functions, so the file cases never
        // dereference a missing program path.
        QVERIFY2(ProgramFinder::ffprobePath() && ProgramFinder::ffmpegPath(),
                 "ffmpeg and ffprobe must be installed");
        m_library = test::musicLibrary();
        QVERIFY(!m_library.isEmpty());
    }

    // Each file row gives the tags exactly as ffprobe reports them, except "encoder". The 24-bit
    // FLAC decodes to s32 samples, and the MP3 has no depth at all.
    void probesLibraryFiles_data()
    {
        QTest::addColumn<FileRow>("row");
        QTest::newRow("flac 44.1 kHz/16-bit")
            << FileRow{"Aurora Fields/Northern Lights/01 Morning Frost.flac",
                       {.tags = {{"title", "Morning Frost"},
                                 {"artist", "Aurora Fields"},
                                 {"album_artist", "Aurora Fields"},
                                 {"album", "Northern Lights"},
                                 {"date", "2015-03-02"},
                                 {"ORIGINALDATE", "2015"},
                                 {"track", "1/3"},
                                 {"disc", "1/1"},
                                 {"genre", "Rock / Pop"},
                                 {"composer", "Ada Fields"},
                                 {"PERFORMER", "Aurora Fields"},
                                 {"LABEL", "Polar Records"},
                                 {"MUSICBRAINZ_ALBUMID", "0c8a2e4e-1f6b-4a57-9d3e-5b1a7c2d0001"},
                                 {"MUSICBRAINZ_TRACKID", "7d1e3f5a-2b4c-4d6e-8f70-91a2b3c40001"}},
                        .codec = "flac",
                        .codecLong = "FLAC (Free Lossless Audio Codec)",
                        .sampleRate = "44100",
                        .channels = 2,
                        .channelLayout = "stereo",
                        .bitDepth = "16",
                        .duration = "10.000000",
                        .formatName = "raw FLAC",
                        .sampleFormat = "s16"}};
        QTest::newRow("flac 96 kHz/24-bit")
            << FileRow{"Aurora Fields/Northern Lights (2021 Remaster)/02 Harbour Lights.flac",
                       {.tags = {{"title", "Harbour Lights"},
                                 {"artist", "Aurora Fields"},
                                 {"album_artist", "Aurora Fields"},
                                 {"album", "Northern Lights"},
                                 {"date", "2021-05-07"},
                                 {"ORIGINALDATE", "2015"},
                                 {"track", "2/3"},
                                 {"disc", "1/1"},
                                 {"genre", "Rock / Pop"},
                                 {"composer", "Ada Fields"},
                                 {"PERFORMER", "Aurora Fields"},
                                 {"LABEL", "Polar Records"},
                                 {"MUSICBRAINZ_ALBUMID", "0c8a2e4e-1f6b-4a57-9d3e-5b1a7c2d0002"},
                                 {"MUSICBRAINZ_TRACKID", "7d1e3f5a-2b4c-4d6e-8f70-91a2b3c40005"}},
                        .codec = "flac",
                        .codecLong = "FLAC (Free Lossless Audio Codec)",
                        .sampleRate = "96000",
                        .channels = 2,
                        .channelLayout = "stereo",
                        .bitDepth = "24",
                        .duration = "10.000000",
                        .formatName = "raw FLAC",
                        .sampleFormat = "s32"}};
        QTest::newRow("mp3 192 kbit/s: no bit depth")
            << FileRow{"The Quiet Hours/Night Transit/2-01 Last Train Home.mp3",
                       {.tags = {{"title", "Last Train Home"},
                                 {"artist", "The Quiet Hours"},
                                 {"album_artist", "The Quiet Hours"},
                                 {"album", "Night Transit"},
                                 {"date", "2009"},
                                 {"TDOR", "2009"},
                                 {"track", "1/1"},
                                 {"disc", "2/2"},
                                 {"genre", "Electronic; Ambient"},
                                 {"composer", "Jon Halden"},
                                 {"publisher", "Driftwood"},
                                 {"MusicBrainz Album Id", "0c8a2e4e-1f6b-4a57-9d3e-5b1a7c2d0003"},
                                 {"MusicBrainz Track Id", "7d1e3f5a-2b4c-4d6e-8f70-91a2b3c40009"}},
                        .codec = "mp3",
                        .codecLong = "MP3 (MPEG audio layer 3)",
                        .sampleRate = "44100",
                        .channels = 2,
                        .channelLayout = "stereo",
                        .duration = "10.031020",
                        .formatName = "MP2/3 (MPEG audio layer 2/3)",
                        .sampleFormat = "fltp"}};
    }
    void probesLibraryFiles()
    {
        QFETCH(FileRow, row);
        const QString path = m_library + '/' + row.file;
        TrackMetadata metadata = probeFile(path);
        // ffmpeg writes its own "encoder" tag, whose value depends on its build; remove returns
        // the count removed, so the tag must be present.
        QVERIFY(metadata.tags.remove("encoder"));

        // The container's size and whole-file bit rate, not the stream's nominal rate.
        const qint64 size = QFileInfo(path).size();
        // The bit rate is the whole file's: floor(size·8 / duration). For flacOutput that is
        // 33297·8 / 2 = 133188.
        const auto bitrate = qint64(std::floor(size * 8 / row.expected.duration.toDouble()));
        TrackMetadata expected = row.expected;
        expected.fileSize = QString::number(size);
        expected.bitrate = QString::number(bitrate);
        QCOMPARE(metadata, expected);
    }

    void readsTagsWithUpperCasedKeys()
    {
        // This MP3 has no LABEL tag, so its publisher must stay under its own key rather than
        // being mapped to LABEL.
        const QString path = m_library + "/The Quiet Hours/Night Transit/1-01 Departure Board.mp3";
        const Tags tags = readTags(path);
        QCOMPARE(tags.value("LABEL"), QString());
        QCOMPARE(tags.value("PUBLISHER"), "Driftwood");
        QCOMPARE(tags.value("ALBUM_ARTIST"), "The Quiet Hours");
        QCOMPARE(tags.value("MUSICBRAINZ ALBUM ID"), "0c8a2e4e-1f6b-4a57-9d3e-5b1a7c2d0003");
        QCOMPARE(tags.value("TRACK"), "1/2");

        // The same tags as the full probe's, keys upper-cased.
        Tags upper;
        const TrackMetadata metadata = probeFile(path);
        // Here "encoder" is kept, since readTags returns every tag that the full probe reports.
        for (auto it = metadata.tags.cbegin(); it != metadata.tags.cend(); ++it)
            upper.insert(it.key().toUpper(), it.value());
        QCOMPARE(tags, upper);
    }

    void describesTheAudioStreamBehindACover()
    {
        // Matroska keeps the cover in front of the audio and gives the audio stream no duration.
        QTemporaryDir dir;
        const QString flac = m_library + "/Aurora Fields/Northern Lights/01 Morning Frost.flac";
        const QString cover =
            makeWithFfmpeg(dir, {"-f", "lavfi", "-i", "color=c=red:s=16x16", "-frames:v", "1"}, "cover.png");
        QVERIFY(!cover.isEmpty());
        const QString mka = makeWithFfmpeg(
            dir, {"-i", cover, "-i", flac, "-map", "0", "-map", "1", "-map_metadata", "1", "-c", "copy"},
            "a.mka");
        QVERIFY(!mka.isEmpty());
        const TrackMetadata metadata = probeFile(mka);
        QCOMPARE(metadata.codec, "flac");
        QCOMPARE(metadata.bitDepth, "16");
        // The audio stream carries no duration in Matroska, so this is the container's.
        QCOMPARE(metadata.duration, "10.000000");
        QCOMPARE(metadata.formatName, "Matroska / WebM");
        QCOMPARE(metadata.tag("label"), "Polar Records");
    }

    void readsPcmDepthFromBitsPerSample()
    {
        QTemporaryDir dir;
        const QString flac = m_library + "/Various Artists/Café Sessions/01 Été indien.flac";
        // Non-ASCII characters in both the source path and the output name check that paths reach
        // ffmpeg and ffprobe intact.
        const QString wav = makeWithFfmpeg(dir, {"-i", flac, "-c:a", "pcm_s16le"}, "Été.wav");
        QVERIFY(!wav.isEmpty());
        const TrackMetadata metadata = probeFile(wav);
        QCOMPARE(metadata.codec, "pcm_s16le");
        QCOMPARE(metadata.bitDepth, "16");
        QCOMPARE(metadata.formatName, "WAV / WAVE (Waveform Audio)");
    }

    void followsSymbolicLinks()
    {
        QTemporaryDir dir;
        const QString target =
            m_library + "/Aurora Fields/Northern Lights (2021 Remaster)/01 Morning Frost.flac";
        const QString link = dir.filePath("link.flac");
        QVERIFY(QFile::link(target, link));
        const TrackMetadata metadata = probeFile(link);
        // 96 kHz shows that the probe read the remastered target through the link.
        QCOMPARE(metadata.sampleRate, "96000");
        QCOMPARE(metadata, probeFile(target));
    }

    void unreadableFilesGiveEmptyResults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("missing file") << "missing.flac" << QByteArray();
        // A null QByteArray means no file is created, while QByteArray("", 0) is empty but not
        // null, so a zero-byte file is written.
        QTest::newRow("empty file") << "empty.mp3" << QByteArray("", 0);
    }
    void unreadableFilesGiveEmptyResults()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (!contents.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        // Both entry points give default-constructed results rather than partial data.
        QCOMPARE(probeFile(path), TrackMetadata());
        QCOMPARE(readTags(path), Tags());
    }

    void fileGuessedByItsNameShowsNoZerosAsFacts()
    {
        // ffprobe takes any file named .flac for FLAC and prints a rate, channels and depth of 0.
        QTemporaryDir dir;
        QFile file(dir.filePath("notes.flac"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not audio at all\n");
        file.close();
        const TrackMetadata metadata = probeFile(file.fileName());
        // The codec comes from the name, but the zero rate, channels and depth that ffprobe prints
        // all come back as unknown.
        QCOMPARE(metadata.codec, "flac");
        QCOMPARE(metadata.sampleRate, QString());
        QCOMPARE(metadata.channels, 0);
        QCOMPARE(metadata.bitDepth, QString());
        QCOMPARE(metadata.duration, QString());
        QCOMPARE(metadata.bitrate, QString());
        // The 17 bytes of "not audio at all\n"; a size that was actually measured is kept.
        QCOMPARE(metadata.fileSize, "17");
    }

private:
    // The music library's root, set in initTestCase and prefixed to each relative path.
    QString m_library;
};

QUENLARK_TEST_MAIN(TrackProbeTest)
#include "tst_trackprobe.moc"
