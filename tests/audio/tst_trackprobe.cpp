#include "audio/TrackProbe.h"
#include "support/TestEnvironment.h"

#include <QCoroTask>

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

} // namespace

char *toString(const TrackMetadata &m)
{
    QStringList tags;
    for (auto it = m.tags.cbegin(); it != m.tags.cend(); ++it)
        tags << it.key() + '=' + it.value();
    return qstrdup(QStringLiteral("codec=%1 | codecLong=%2 | rate=%3 | channels=%4 | layout=%5 | depth=%6 | "
                                  "duration=%7 | bitrate=%8 | size=%9 | format=%10 | sampleFormat=%11 | tags=%12")
                       .arg(m.codec, m.codecLong, m.sampleRate, QString::number(m.channels), m.channelLayout,
                            m.bitDepth, m.duration, m.bitrate, m.fileSize)
                       .arg(m.formatName, m.sampleFormat, tags.join(QStringLiteral(", ")))
                       .toUtf8()
                       .constData());
}

Q_DECLARE_METATYPE(TrackMetadata)

class TrackProbeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsFormatAndFirstAudioStream_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<TrackMetadata>("expected");
        QTest::newRow("flac: depth from bits_per_raw_sample, numbers as texts") << flacOutput << flacMetadata();
        QTest::newRow("16-bit wav: depth from bits_per_sample")
            << QByteArray(R"({"streams": [{"codec_type": "audio", "codec_name": "pcm_s16le", "bits_per_sample": 16}]})")
            << TrackMetadata{.codec = "pcm_s16le", .bitDepth = "16"};
        QTest::newRow("raw depth 0 falls back to bits_per_sample")
            << QByteArray(R"({"streams": [{"codec_type": "audio", "bits_per_raw_sample": "0", "bits_per_sample": 16}]})")
            << TrackMetadata{.bitDepth = "16"};
        QTest::newRow("lossy stream has no depth")
            << QByteArray(R"({"streams": [{"codec_type": "audio", "codec_name": "mp3", "bits_per_sample": 0}]})")
            << TrackMetadata{.codec = "mp3"};
        QTest::newRow("cover picture and empty stream before the audio are skipped")
            << QByteArray(R"({"streams": [{"codec_type": "video", "codec_name": "mjpeg"}, {},
                                          {"codec_type": "audio", "codec_name": "flac", "channels": 2}]})")
            << TrackMetadata{.codec = "flac", .channels = 2};
        QTest::newRow("stream without duration takes the container's")
            << QByteArray(R"({"streams": [{"codec_type": "audio"}], "format": {"duration": "3.500000"}})")
            << TrackMetadata{.duration = "3.500000"};
        QTest::newRow("stream duration wins over the container's")
            << QByteArray(R"({"streams": [{"codec_type": "audio", "duration": "2.0"}], "format": {"duration": "2.1"}})")
            << TrackMetadata{.duration = "2.0"};
        QTest::newRow("short format name when there is no long one")
            << QByteArray(R"({"format": {"format_name": "flac"}})") << TrackMetadata{.formatName = "flac"};
        QTest::newRow("numbers where texts belong, and texts where numbers belong, are unknown")
            << QByteArray(R"({"streams": [{"codec_type": "audio", "sample_rate": 44100, "channels": "2"}],
                              "format": {"size": 33297}})")
            << TrackMetadata{};
        QTest::newRow("tags with a non-text value are dropped, the rest is kept")
            << QByteArray(R"({"format": {"size": "10", "tags": {"title": "x", "count": 1}}})")
            << TrackMetadata{.fileSize = "10"};
        QTest::newRow("no audio stream: only the container")
            << QByteArray(R"({"streams": [{"codec_type": "video", "codec_name": "png"}],
                              "format": {"format_name": "image2", "tags": {"comment": "c"}}})")
            << TrackMetadata{.tags = {{"comment", "c"}}, .formatName = "image2"};
        QTest::newRow("a stream list holding a non-object is no stream list")
            << QByteArray(R"({"streams": [1, {"codec_type": "audio", "codec_name": "flac"}]})") << TrackMetadata{};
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
        QTest::newRow("cut off") << flacOutput.left(200);
        QTest::newRow("top level is a list") << QByteArray("[{}]");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("format is not an object") << QByteArray(R"({"format": "flac"})");
    }
    void unreadableOutputGivesEmptyResults()
    {
        QFETCH(QByteArray, json);
        const TrackMetadata metadata = TrackProbe::parseProbeOutput(json);
        QVERIFY(metadata.isEmpty());
        QCOMPARE(metadata.channels, 0);
        QVERIFY(TrackProbe::parseTagsOutput(json).isEmpty());
    }

    void tagReadingUpperCasesKeys_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Tags>("expected");
        QTest::newRow("known keys lower-cased, others as written")
            << QByteArray(R"({"format": {"tags": {"album": "Northern Lights", "Label": "Polar", "track": "1/3"}}})")
            << Tags{{"ALBUM", "Northern Lights"}, {"LABEL", "Polar"}, {"TRACK", "1/3"}};
        QTest::newRow("of keys alike but for case, the upper-case one wins")
            << QByteArray(R"({"format": {"tags": {"label": "a", "Label": "b", "LABEL": "c"}}})")
            << Tags{{"LABEL", "c"}};
        QTest::newRow("non-ascii keys")
            << QByteArray(R"({"format": {"tags": {"Größe": "x"}}})") << Tags{{QString::fromUtf8("GRÖSSE"), "x"}};
        QTest::newRow("no tags") << QByteArray(R"({"format": {}})") << Tags{};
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

    void metadataTagsAreLookedUpWhateverTheCase()
    {
        const TrackMetadata metadata = flacMetadata();
        QCOMPARE(metadata.tag("label"), "Test Records");
        QCOMPARE(metadata.tag("LABEL"), "Test Records");
        QCOMPARE(metadata.tag("Album_Artist"), "Band");
        QCOMPARE(metadata.tag("barcode"), QString());
    }
};

QUENLARK_TEST_MAIN(TrackProbeTest)
#include "tst_trackprobe.moc"
