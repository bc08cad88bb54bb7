/*
 * Checks how unsigned 8-bit samples become 400 peak values, scaled so the loudest is 1. It also
 * checks the one-byte-per-point cache encoding and whole-file extraction through ffmpeg with its
 * on-disk cache. Cache entries are located as the generator locates them: from the canonical path
 * of the audio file. Tests on whole files first write a generated signal. They then call
 * extractPeaks or await generatePeaks, and inspect both the returned points and the bytes left in
 * the cache folder.
 */
#include "audio/WaveformGenerator.h"
#include "core/AppPaths.h"
#include "support/AudioFixture.h"
#include "support/OddEntries.h"
#include "support/TestEnvironment.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

// canonicalFilePath is empty for a path that does not exist, so the audio file must be written
// before this is called. Resolving links here gives the same entry that a link to that file would
// reach.
QString resolvedCacheFile(const QString &path)
{
    return WaveformGenerator::cacheFilePath(QFileInfo(path).canonicalFilePath());
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An absent or unreadable file reads as empty bytes, which fails any comparison with a
    // 400-byte entry.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed QVERIFY returns from this helper only, but the failure is still recorded against
    // the running test.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Unsigned 8-bit samples whose deviation from 128 is `deviation` for each entry.
QByteArray samples(std::initializer_list<int> deviations, int repeat = 1)
{
    QByteArray bytes;
    // The whole list repeats in order: samples({1, -2}, 2) gives 129, 126, 129, 126.
    for (int r = 0; r < repeat; ++r)
        for (int d : deviations)
            bytes.append(char(128 + d));
    return bytes;
}

} // namespace

class WaveformGeneratorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test, so the emptiness check in failuresGiveZerosAndNoCacheFile sees only
    // what that test wrote.
    void init() { QDir(AppPaths::dataDir() + QStringLiteral("/waveforms")).removeRecursively(); }

    // --- the reduction to 400 points -------------------------------------------------------------

    void fewerSamplesThanPointsTakeOneEach()
    {
        // Worked case: 399 samples at 32 and one at -64. The loudest magnitude is 64, so the rest
        // scale to 32 / 64 = 0.5. Point 399 gets no sample and stays 0.
        QByteArray bytes = samples({32}, 399);
        bytes[10] = char(128 - 64); // the loudest, below the centre
        const auto peaks = WaveformGenerator::peaksFromSamples(bytes);
        QCOMPARE(peaks.size(), 400);
        QCOMPARE(peaks[10], 1.0f);
        QCOMPARE(peaks[0], 0.5f);
        QCOMPARE(peaks[398], 0.5f);
        QCOMPARE(peaks[399], 0.0f);
    }

    void samplesBeyondWholeStretchesAreNotLookedAt()
    {
        // 799 / 400 rounds down to one sample per point, so only the first 400 count. Sample 0 at
        // 32 sets the scale and the 16s come out 0.5. The 127 at index 500 would otherwise have
        // shrunk them.
        QByteArray bytes = samples({16}, 799);
        bytes[0] = char(128 + 32);
        bytes[500] = char(127 + 128); // past the first 400: one sample per point, so ignored
        const auto peaks = WaveformGenerator::peaksFromSamples(bytes);
        QCOMPARE(peaks[0], 1.0f);
        QCOMPARE(peaks[100], 0.5f);
        QCOMPARE(peaks[399], 0.5f);
    }

    void eachPointTakesTheLargestDeviationOfItsStretch()
    {
        // 800 samples: two per point; point i sees (i % 4) and then -(i % 4) * 2.
        QByteArray bytes;
        // Worked case: point 3 sees 3 and -6, so its peak is 6, the loudest of all. Point 1 sees 1
        // and -2, giving 2 / 6 = 1/3, which is (i % 4) / 3.
        for (int i = 0; i < 400; ++i)
            bytes += samples({i % 4, -(i % 4) * 2});
        const auto peaks = WaveformGenerator::peaksFromSamples(bytes);
        for (int i = 0; i < 400; ++i)
            QCOMPARE(peaks[i], float(i % 4) / 3.0f);
    }

    void silenceStaysAllZero()
    {
        // With no deviation anywhere there is no loudest sample to scale by, and the result is
        // still 400 zeros.
        QCOMPARE(WaveformGenerator::peaksFromSamples(samples({0}, 1000)), QList<float>(400, 0.0f));
    }

    // --- the cache bytes -------------------------------------------------------------------------

    void cacheBytes_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("byte");
        QTest::addColumn<float>("readBack");
        // Each value is stored as floor(value * 255), held within 0..255, and reads back as byte /
        // 255. So 0.5 gives 127.5, stored as 127; values above 1 give 255; negatives and NaN give
        // 0.
        QTest::newRow("1.0") << 1.0f << 255 << 1.0f;
        QTest::newRow("0.5 truncated") << 0.5f << 127 << 127.0f / 255.0f;
        QTest::newRow("0.0") << 0.0f << 0 << 0.0f;
        QTest::newRow("above 1 held at 255") << 1.5f << 255 << 1.0f;
        QTest::newRow("negative") << -0.2f << 0 << 0.0f;
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 0 << 0.0f;
    }
    void cacheBytes()
    {
        QFETCH(float, value);
        QFETCH(int, byte);
        QFETCH(float, readBack);
        QList<float> peaks(400, 0.0f);
        peaks[7] = value;
        const QByteArray bytes = WaveformGenerator::encodeCacheEntry(peaks);
        // The entry holds exactly one byte per point.
        QCOMPARE(bytes.size(), 400);
        QCOMPARE(int(quint8(bytes[7])), byte);
        QCOMPARE(WaveformGenerator::decodeCacheEntry(bytes)->at(7), readBack);
    }

    // --- whole files decoded by ffmpeg -----------------------------------------------------------

    // 20 s of a 10 Hz sine at 0.25 then 20 s at 0.75: 8,000 decoded bytes, 20 per point, one period
    // each. The first 200 points sit near a third of the last 200.
    void twoLevelSignalGivesTwoLevelsOfPoints()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("two-level.flac");
        QVERIFY(test::makeSignal(path, "if(lt(t,20),0.25,0.75)*sin(2*PI*10*t)", 40));
        const auto peaks = WaveformGenerator::extractPeaks(path);
        QCOMPARE(peaks.size(), 400);
        QCOMPARE(*std::max_element(peaks.begin(), peaks.end()), 1.0f);
        // Points next to the start and to the switch at point 200 are left out. Every other early
        // point lies within 0.05 of 0.25 / 0.75 = 1/3.
        for (int i = 3; i < 197; ++i)
            QVERIFY2(std::fabs(peaks[i] - 1.0f / 3) < 0.05f,
                     qPrintable(QStringLiteral("point %1: %2").arg(i).arg(peaks[i])));
        for (int i = 203; i < 400; ++i)
            QVERIFY2(peaks[i] > 0.93f, qPrintable(QStringLiteral("point %1: %2").arg(i).arg(peaks[i])));

        // Cached as 400 bytes; the cached form reads back in steps of 1/255.
        QCOMPARE(readAll(resolvedCacheFile(path)), WaveformGenerator::encodeCacheEntry(peaks));
        // This second call is answered from the cache file just checked, so each point comes back
        // floored to a multiple of 1/255.
        const auto again = WaveformGenerator::extractPeaks(path);
        for (int i = 0; i < 400; ++i)
            QCOMPARE(again[i], std::floor(peaks[i] * 255.0f) / 255.0f);
    }

    void silentFileIsCachedAsZeros()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("silence.flac");
        QVERIFY(test::makeSignal(path, "0", 5));
        QCOMPARE(WaveformGenerator::extractPeaks(path), QList<float>(400, 0.0f));
        // Silence is a real result and is cached as 400 zero bytes.
        QCOMPARE(readAll(resolvedCacheFile(path)), QByteArray(400, '\0'));
    }

    void failuresGiveZerosAndNoCacheFile()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("not-audio.flac"), "plain text");
        QCOMPARE(WaveformGenerator::extractPeaks(dir.filePath("not-audio.flac")), QList<float>(400, 0.0f));
        QCOMPARE(WaveformGenerator::extractPeaks(dir.filePath("missing.flac")), QList<float>(400, 0.0f));
        // Both failures give zeros like silence does, but unlike silence they leave nothing in the
        // cache folder.
        QVERIFY(QDir(AppPaths::dataDir() + "/waveforms").isEmpty());
    }

    // Something other than a file in place of the cache entry is passed over as a miss, without waiting on
    // it: the peaks are measured, and the entry stays as it is.
    void oddEntryInPlaceOfTheCacheEntryIsPassedOver_data()
    {
        test::addOddEntryRows({test::OddEntry::Pipe, test::OddEntry::Folder});
    }
    void oddEntryInPlaceOfTheCacheEntryIsPassedOver()
    {
        QFETCH(test::OddEntry, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("tone.flac");
        QVERIFY(test::makeSignal(path, "0.5*sin(2*PI*10*t)", 5));
        const QString entry = resolvedCacheFile(path);
        QVERIFY(QDir().mkpath(QFileInfo(entry).absolutePath()));
        // The cache folder is made first, then a pipe or a folder is put where the entry file
        // would go.
        QVERIFY(test::makeOddEntry(entry, kind));

        bool ended = false;
        // ended reports whether the measuring returned; a read that waited on the pipe would leave
        // it false.
        const QList<float> peaks =
            test::runBesidePipe([path] { return WaveformGenerator::extractPeaks(path); }, entry, ended);
        QVERIFY2(ended, "the measuring waited on the cache entry");
        QCOMPARE(peaks.size(), 400);
        QCOMPARE(*std::max_element(peaks.begin(), peaks.end()), 1.0f);
        // The odd entry is neither read nor replaced by the new peaks.
        QVERIFY(test::isOddEntry(entry, kind));
    }

    void cacheFileOfWrongSizeIsRegenerated_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("399 bytes") << 399;
        QTest::newRow("401 bytes") << 401;
        QTest::newRow("empty") << 0;
    }
    void cacheFileOfWrongSizeIsRegenerated()
    {
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath("tone.flac");
        QVERIFY(test::makeSignal(path, "0.5*sin(2*PI*10*t)", 5));
        // Bytes of 255 would read back as all ones. After the call the file must hold the encoding
        // of the freshly measured peaks instead.
        writeFile(resolvedCacheFile(path), QByteArray(size, char(255)));
        const auto peaks = WaveformGenerator::extractPeaks(path);
        QCOMPARE(peaks.size(), 400);
        QCOMPARE(readAll(resolvedCacheFile(path)), WaveformGenerator::encodeCacheEntry(peaks));
    }

    void validCacheFileAnswersWithoutDecoding()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("tone.flac");
        QVERIFY(test::makeSignal(path, "0.5*sin(2*PI*10*t)", 5));
        // The request names the link, but the entry is keyed by the target's canonical path. So
        // the 400 bytes of 51 written for the target answer it: 51 / 255 = 0.2 for every point,
        // which a decoding of the tone, with its loudest point at 1, could not give.
        QVERIFY(QFile::link(path, dir.filePath("link.flac")));
        QByteArray bytes(400, char(51));
        writeFile(resolvedCacheFile(path), bytes);
        const auto peaks = QCoro::waitFor(
            WaveformGenerator::generatePeaks(WaveformGenerator::Extractions(), dir.filePath("link.flac")));
        QCOMPARE(peaks, QList<float>(400, 0.2f));
    }
};

QUENLARK_TEST_MAIN(WaveformGeneratorTest)
#include "tst_waveformgenerator.moc"
