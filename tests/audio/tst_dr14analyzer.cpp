#include "audio/DR14Analyzer.h"
#include "core/AppPaths.h"
#include "core/CacheKey.h"
#include "support/AudioFixture.h"
#include "support/TestEnvironment.h"

#include <QCoroTask>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <numbers>

using DR14Analyzer::Result;

namespace {

// Blocks of 3 s at this rate are 300 samples, small enough for tables of synthetic signals.
constexpr int kRate = 100;
constexpr int kBlock = 3 * kRate;

std::vector<float> sine(int blocks, float amplitude)
{
    std::vector<float> samples(size_t(blocks * kBlock));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * float(std::sin(std::numbers::pi / 2 * double(i))); // peaks fall on samples
    return samples;
}

// One constant level per block: block k holds levels[k] throughout.
std::vector<float> steps(const std::vector<float> &levels)
{
    std::vector<float> samples;
    for (float level : levels)
        samples.insert(samples.end(), kBlock, level);
    return samples;
}

float dB(double linear)
{
    return float(20 * std::log10(linear));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class DR14AnalyzerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QDir(AppPaths::dataDir() + QStringLiteral("/dr14")).removeRecursively();
    }

    // --- the arithmetic --------------------------------------------------------------------------

    void fullScaleSineMeasuresZero()
    {
        const auto result = DR14Analyzer::computeDR14(sine(4, 1.0f), kRate);
        QVERIFY(result);
        QCOMPARE(result->dr, 0);
        QVERIFY(std::fabs(result->peak) < 0.01f);
    }

    void negativeValuesAreRaisedToZero()
    {
        // A full-scale square wave: RMS with the factor 2 is sqrt(2) above its peak, DR -3.
        std::vector<float> square(size_t(4 * kBlock));
        for (size_t i = 0; i < square.size(); ++i)
            square[i] = (i / 5) % 2 ? 1.0f : -1.0f;
        const auto result = DR14Analyzer::computeDR14(square, kRate);
        QVERIFY(result);
        QCOMPARE(result->dr, 0);
        QCOMPARE(result->rms, dB(std::sqrt(2.0)));
    }

    void valuesAboveNinetyNineAreLowered()
    {
        // A click's own block is loud too, so only many short blocks (1 Hz: 3 samples) of silence
        // around two full-scale clicks bring the loudest fifth's mean far enough below them.
        std::vector<float> samples(3'000'000, 0.0f);
        samples[0] = samples[3] = 1.0f;
        const auto result = DR14Analyzer::computeDR14(samples, 1);
        QVERIFY(result);
        QVERIFY(result->peak - result->rms > 99.5f);
        QCOMPARE(result->dr, 99);
    }

    // The loudest fifth of the blocks (at least one) makes the mean RMS; the second-highest peak counts.
    void meanOfLoudestFifthAndSecondPeak_data()
    {
        QTest::addColumn<int>("blocks");
        QTest::addColumn<float>("meanLevel");
        QTest::newRow("one block: its own peak") << 1 << 0.01f;
        QTest::newRow("4 blocks: loudest alone") << 4 << 0.04f;
        QTest::newRow("9 blocks: loudest alone") << 9 << 0.09f;
        QTest::newRow("10 blocks: two loudest") << 10 << 0.095f;
        QTest::newRow("14 blocks: two loudest") << 14 << 0.135f;
        QTest::newRow("15 blocks: three loudest") << 15 << 0.14f;
    }
    void meanOfLoudestFifthAndSecondPeak()
    {
        QFETCH(int, blocks);
        QFETCH(float, meanLevel);
        std::vector<float> levels;
        for (int k = blocks; k >= 1; --k) // loudest first: the order of blocks must not matter
            levels.push_back(float(k) / 100);
        const auto result = DR14Analyzer::computeDR14(steps(levels), kRate);
        QVERIFY(result);
        const float secondPeak = blocks >= 2 ? float(blocks - 1) / 100 : 0.01f;
        QVERIFY(std::fabs(result->rms - dB(meanLevel * std::sqrt(2.0))) < 1e-3f);
        QVERIFY(std::fabs(result->peak - dB(secondPeak)) < 1e-3f);
        QCOMPARE(result->dr, int(std::max(0L, std::lround(result->peak - result->rms))));
    }

    void noResultWithoutAMeasurableBlock_data()
    {
        QTest::addColumn<std::vector<float>>("samples");
        auto withNaN = sine(5, 0.5f);
        withNaN[7] = std::numeric_limits<float>::quiet_NaN();
        auto withInfinity = sine(5, 0.5f);
        withInfinity[kBlock + 3] = std::numeric_limits<float>::infinity();
        QTest::newRow("shorter than one block") << std::vector<float>(kBlock - 1, 0.5f);
        QTest::newRow("digital silence") << std::vector<float>(5 * kBlock, 0.0f);
        QTest::newRow("a NaN sample") << withNaN;
        QTest::newRow("an infinite sample") << withInfinity;
    }
    void noResultWithoutAMeasurableBlock()
    {
        QFETCH(std::vector<float>, samples);
        QVERIFY(!DR14Analyzer::computeDR14(samples, kRate));
    }

    void albumDRIsTheMeanOfTracksAboveZero_data()
    {
        QTest::addColumn<QList<int>>("tracks");
        QTest::addColumn<int>("album"); // -1: none
        QTest::newRow("empty") << QList<int>{} << -1;
        QTest::newRow("only zeros") << QList<int>{0, 0} << -1;
        QTest::newRow("zeros left out") << QList<int>{10, 0, 11} << 10;
        QTest::newRow("truncated mean") << QList<int>{12, 13} << 12;
    }
    void albumDRIsTheMeanOfTracksAboveZero()
    {
        QFETCH(QList<int>, tracks);
        QFETCH(int, album);
        QCOMPARE(DR14Analyzer::albumDR(tracks).value_or(-1), album);
    }

    // --- the cache file --------------------------------------------------------------------------

    void cacheEntryText_data()
    {
        QTest::addColumn<Result>("result");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("plain") << Result{12, -0.35f, -14.8f} << QByteArray("12,-0.35,-14.8");
        QTest::newRow("whole values keep one decimal") << Result{0, -3.0f, 0.0f} << QByteArray("0,-3.0,0.0");
        QTest::newRow("shortest float form") << Result{14, -6.0206f, -20.000002f} << QByteArray("14,-6.0206,-20.000002");
        QTest::newRow("tiny values in exponent form") << Result{99, -1e-7f, -123.5f} << QByteArray("99,-1e-07,-123.5");
    }
    void cacheEntryText()
    {
        QFETCH(Result, result);
        QFETCH(QByteArray, text);
        QCOMPARE(DR14Analyzer::formatCacheEntry(result), text);
        QCOMPARE(DR14Analyzer::parseCacheEntry(text), std::optional(result));
    }

    void cacheEntryReading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty pieces are dropped") << QByteArray("12,,-0.35,-14.8") << true;
        QTest::newRow("leading plus") << QByteArray("+12,-0.35,-14.8") << true;
        QTest::newRow("two fields") << QByteArray("12,-0.3") << false;
        QTest::newRow("four fields") << QByteArray("12,-0.3,-1,-2") << false;
        QTest::newRow("line end") << QByteArray("12,-0.35,-14.8\n") << false;
        QTest::newRow("fractional DR") << QByteArray("12.5,-0.35,-14.8") << false;
        QTest::newRow("spaces") << QByteArray("12, -0.35, -14.8") << false;
        QTest::newRow("words") << QByteArray("twelve,-0.35,-14.8") << false;
        QTest::newRow("not UTF-8") << QByteArray("12,-0.35,-14.8\xff") << false;
    }
    void cacheEntryReading()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QCOMPARE(DR14Analyzer::parseCacheEntry(text).has_value(), valid);
    }

    // --- whole files measured by ffmpeg ----------------------------------------------------------

    // Ten 3-second blocks of a quiet 1 kHz sine at level A, with short clicks at level P in one or
    // two blocks. The clicks barely move any block's RMS, so with two clicks DR = 20 log10(P / A); one
    // click alone is the highest peak, which does not count, and DR is 0.
    void measuresSignalsOfKnownRange_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("click");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("dr");
        QTest::newRow("one click does not count") << 0.1 << 0.5 << 1 << 0;
        QTest::newRow("second click decides: 14") << 0.1 << 0.5 << 2 << 14;
        QTest::newRow("12") << 0.25 << 1.0 << 2 << 12;
        QTest::newRow("13") << 0.2 << 0.9 << 2 << 13;
    }
    void measuresSignalsOfKnownRange()
    {
        QFETCH(double, level);
        QFETCH(double, click);
        QFETCH(int, clicks);
        QFETCH(int, dr);
        QTemporaryDir dir;
        const QString path = dir.filePath("signal.wav");
        QString clickAt = QStringLiteral("between(t,4.5,4.5002)");
        if (clicks == 2)
            clickAt += QStringLiteral("+between(t,10.5,10.5002)");
        QVERIFY(test::makeSignal(path, QStringLiteral("if(%1,%2,%3*sin(2*PI*1000*t))").arg(clickAt).arg(click).arg(level), 30));

        const auto result = DR14Analyzer::analyzeBlocking(path);
        QVERIFY(result);
        QCOMPARE(result->dr, dr);
        QVERIFY(std::fabs(result->rms - dB(level)) < 0.05f);
        QVERIFY(std::fabs(result->peak - dB(clicks == 2 ? click : level)) < 0.05f);
    }

    void measuredResultIsCached()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("signal.wav");
        QVERIFY(test::makeSignal(path, "if(between(t,1,1.0002)+between(t,7,7.0002),0.5,0.1*sin(2*PI*1000*t))", 12));
        const auto result = DR14Analyzer::analyzeBlocking(path);
        QVERIFY(result);

        const QString cacheFile = AppPaths::dataDir() + "/dr14/" + CacheKey::hash(QFileInfo(path).canonicalFilePath()) + ".dr14";
        const QByteArray text = readAll(cacheFile);
        QVERIFY2(QRegularExpression("^14,-6\\.0[0-9]*,-(19|20)\\.[0-9]+$").match(QString::fromLatin1(text)).hasMatch(), text);
        QCOMPARE(DR14Analyzer::parseCacheEntry(text), result);

        // A valid entry answers without measuring, even if it no longer matches the file.
        QFile::remove(path);
        QVERIFY(test::makeSignal(path, "0", 12));
        QCOMPARE(DR14Analyzer::analyzeBlocking(path), result);
    }

    void malformedCacheEntryIsMeasuredAgainAndReplaced()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("signal.wav");
        QVERIFY(test::makeSignal(path, "0.25*sin(2*PI*1000*t)", 6));
        const QString cacheFile = DR14Analyzer::cacheFilePath(QFileInfo(path).canonicalFilePath());
        QFile file(cacheFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("12,-0.3");
        file.close();

        const auto result = DR14Analyzer::analyzeBlocking(path);
        QVERIFY(result);
        QCOMPARE(result->dr, 0);
        QCOMPARE(readAll(cacheFile), DR14Analyzer::formatCacheEntry(*result));
    }

    void unmeasurableFilesLeaveNoCacheFile_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<double>("seconds");
        QTest::newRow("shorter than one block") << "0.5*sin(2*PI*1000*t)" << 2.9;
        QTest::newRow("digital silence") << "0" << 10.0;
    }
    void unmeasurableFilesLeaveNoCacheFile()
    {
        QFETCH(QString, expression);
        QFETCH(double, seconds);
        QTemporaryDir dir;
        const QString path = dir.filePath("signal.flac");
        QVERIFY(test::makeSignal(path, expression, seconds));
        QVERIFY(!DR14Analyzer::analyzeBlocking(path));
        QVERIFY(QDir(AppPaths::dataDir() + "/dr14").isEmpty());
    }

    void fileThatIsNotAudioGivesNoResult_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("not audio at all\n");
        QTest::newRow("empty") << QByteArray();
        // ffprobe reads it fine but finds no audio stream, and prints no rate.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");
        QTest::newRow("an image") << png;
    }
    void fileThatIsNotAudioGivesNoResult()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QFile file(dir.filePath("track.flac"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QVERIFY(!DR14Analyzer::analyzeBlocking(file.fileName()));
        QVERIFY(!DR14Analyzer::analyzeBlocking(dir.filePath("missing.flac")));
        QVERIFY(QDir(AppPaths::dataDir() + "/dr14").isEmpty());
    }

    void symbolicLinksShareTheEntryOfTheirTarget()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("signal.wav");
        QVERIFY(test::makeSignal(path, "if(between(t,1,1.0002)+between(t,4,4.0002),1,0.25*sin(2*PI*1000*t))", 6));
        QVERIFY(QFile::link(path, dir.filePath("link1.wav")));
        QVERIFY(QFile::link(dir.filePath("link1.wav"), dir.filePath("link2.wav")));
        const auto viaLink = DR14Analyzer::analyzeBlocking(dir.filePath("link2.wav"));
        QVERIFY(viaLink);
        QCOMPARE(viaLink->dr, 12);
        const QStringList entries = QDir(AppPaths::dataDir() + "/dr14").entryList(QDir::Files);
        QCOMPARE(entries, QStringList{CacheKey::hash(QFileInfo(path).canonicalFilePath()) + ".dr14"});
    }

    void asynchronousFormGivesTheSameResult()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("signal.wav");
        QVERIFY(test::makeSignal(path, "if(between(t,1,1.0002)+between(t,4,4.0002),1,0.25*sin(2*PI*1000*t))", 6));
        const auto result = QCoro::waitFor(DR14Analyzer::analyze(path));
        QVERIFY(result);
        QCOMPARE(result->dr, 12);
    }
};

QUENLARK_TEST_MAIN(DR14AnalyzerTest)
#include "tst_dr14analyzer.moc"
