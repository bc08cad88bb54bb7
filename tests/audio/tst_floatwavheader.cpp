/*
 * Builds WAV headers byte by byte in the layout of a float stream written into a pipe, and checks
 * that FloatWavHeader::read finds the sample rate, the channel count and the offset where samples
 * begin. The helpers assemble little-endian fields into chunks, a format chunk and a whole RIFF
 * header whose RIFF and data sizes are all ones. Each well-formed header must read as Complete,
 * and every shorter prefix of it as Incomplete. Each malformed or non-float header must read as
 * Invalid.
 */
#include "audio/FloatWavHeader.h"
#include "support/TestEnvironment.h"

#include <QtEndian>

namespace {

QByteArray le16(quint16 value)
{
    // Two zeroed bytes are allocated first because qToLittleEndian writes into storage that
    // already exists.
    QByteArray bytes(2, 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray chunk(const QByteArray &id, const QByteArray &contents)
{
    // The size field counts only the contents, and an odd size is followed by one zero pad byte
    // that the field leaves out, so "abc" takes 8 + 3 + 1 = 12 bytes.
    return id + le32(quint32(contents.size())) + contents +
           (contents.size() % 2 ? QByteArray(1, 0) : QByteArray());
}

// A "fmt " chunk's contents: plain (16 bytes) for tag 3 or 1, extensible (40 bytes) for 0xFFFE.
QByteArray format(quint16 tag, quint16 channels, quint32 rate, quint16 bits, quint16 subFormat = 3)
{
    // Byte rate and block align are derived from the other fields, so they always agree: 2
    // channels of 32 bits at 44100 Hz give 352800 bytes per second and 8 bytes per frame.
    QByteArray f = le16(tag) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8) +
                   le16(quint16(channels * bits / 8)) + le16(bits);
    // The extensible form appends 24 more bytes, so the contents grow from 16 to 40, and subFormat
    // fills the first two bytes of its sub-format field.
    if (tag == 0xFFFE)
        f += le16(22) + le16(bits) + le32(0) + le16(subFormat) +
             QByteArray::fromHex("000000001000800000aa00389b71");
    return f;
}

// What ffmpeg writes into a pipe: sizes it cannot know are all ones.
QByteArray stream(const QByteArray &chunks)
{
    // The data chunk header always comes last, so samples start 8 bytes after the end of the given
    // chunks.
    return "RIFF" + le32(0xFFFFFFFF) + "WAVE" + chunks + "data" + le32(0xFFFFFFFF);
}

} // namespace

class FloatWavHeaderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsTheFormatOfFloatStreams_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("dataOffset");
        // dataOffset is 12 for RIFF, size and WAVE, 48 for the extensible format chunk, 34 for the
        // LIST chunk (8 of header and 26 of contents) and 8 for the data header.
        QTest::newRow("extensible, with a list of tags after it, as ffmpeg writes")
            << stream(chunk("fmt ", format(0xFFFE, 2, 44100, 32)) +
                      chunk("LIST", "INFOISFT" + le32(14) + "Lavf59.27.100" + QByteArray(1, 0)))
            << 44100 << 2 << 12 + 48 + 34 + 8;
        // The plain format chunk takes 8 + 16 = 24 bytes, so samples start at 12 + 24 + 8 = 44.
        QTest::newRow("plain float, six channels")
            << stream(chunk("fmt ", format(3, 6, 96000, 32))) << 96000 << 6 << 12 + 24 + 8;
        QTest::newRow("odd chunk size: a pad byte follows")
            << stream(chunk("fmt ", format(3, 1, 8000, 32)) + chunk("junk", "abc")) << 8000 << 1
            << 12 + 24 + 12 + 8;
    }
    void readsTheFormatOfFloatStreams()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, dataOffset);
        FloatWavHeader header;
        // Bytes after the header stand for samples, as in a pipe where data follows at once.
        QCOMPARE(FloatWavHeader::read(head + "samples", &header), FloatWavHeader::Reading::Complete);
        QCOMPARE(header.sampleRate, rate);
        QCOMPARE(header.channels, channels);
        QCOMPARE(header.dataOffset, dataOffset);

        // Every shorter start of the header asks for more.
        for (qsizetype size = 0; size < head.size(); ++size)
            QCOMPARE(FloatWavHeader::read(head.first(size), &header), FloatWavHeader::Reading::Incomplete);
    }

    void refusesWhatIsNotAFloatStream_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("16-bit integers") << stream(chunk("fmt ", format(1, 2, 44100, 16)));
        QTest::newRow("extensible integers") << stream(chunk("fmt ", format(0xFFFE, 2, 44100, 32, 1)));
        QTest::newRow("64-bit floats") << stream(chunk("fmt ", format(3, 2, 44100, 64)));
        QTest::newRow("no channels") << stream(chunk("fmt ", format(3, 0, 44100, 32)));
        QTest::newRow("rate 0") << stream(chunk("fmt ", format(3, 2, 0, 32)));
        QTest::newRow("format chunk too short") << stream(chunk("fmt ", format(3, 2, 44100, 32).first(12)));
        // An empty chunk list puts the data chunk straight after WAVE, before any format has been
        // read.
        QTest::newRow("data before the format") << stream({});
        // Only the first four bytes differ from a valid plain header.
        QTest::newRow("not RIFF") << QByteArray("RIFX") +
                                         stream(chunk("fmt ", format(3, 2, 44100, 32))).sliced(4);
        QTest::newRow("not WAVE") << stream(chunk("fmt ", format(3, 2, 44100, 32))).replace("WAVE", "AVI ");
        QTest::newRow("text") << QByteArray("Hello");
    }
    void refusesWhatIsNotAFloatStream()
    {
        QFETCH(QByteArray, head);
        FloatWavHeader header;
        QCOMPARE(FloatWavHeader::read(head, &header), FloatWavHeader::Reading::Invalid);
    }
};

QUENLARK_TEST_MAIN(FloatWavHeaderTest)
#include "tst_floatwavheader.moc"
