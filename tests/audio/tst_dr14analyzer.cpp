#include "audio/DR14Analyzer.h"
#include "audio/DR14Meter.h"
#include "core/AppPaths.h"
#include "core/CacheKey.h"
#include "core/ProgramFinder.h"
#include "support/AudioFixture.h"
#include "support/OddEntries.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>

#include <cmath>
#include <limits>
#include <numbers>

using DRResult = DR14Analyzer::Result;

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

// An ffmpeg expression of t: `otherwise`, but a 0.2 ms click at `level` at each of the given seconds.
QString withClicks(const QString &otherwise, double level, double first, double second)
{
    return QStringLiteral("if(between(t,%1,%2)+between(t,%3,%4),%5,%6)")
        .arg(first)
        .arg(first + 0.0002)
        .arg(second)
        .arg(second + 0.0002)
        .arg(level)
        .arg(otherwise);
}

QString sineAt(double level)
{
    return QStringLiteral("%1*sin(2*PI*1000*t)").arg(level);
}

// Two noise generators of the given colours, one per channel.
QString noisePair(const QString &left, const QString &right, int rate, int seconds)
{
    return QStringLiteral("anoisesrc=c=%1:r=%3:a=0.5:s=1:d=%4[l];anoisesrc=c=%2:r=%3:a=0.5:s=2:d=%4[r];"
                          "[l][r]amerge=inputs=2[out0]")
        .arg(left, right)
        .arg(rate)
        .arg(seconds);
}

// A file of the given channels (ffmpeg expressions of t) and sample format.
struct Signal {
    QStringList channels;
    double seconds = 30;
    int rate = 44100;
    QString codec = QStringLiteral("pcm_f32le");
};

// One row of measured files: how the file is made, and what it measures. Without a level the row
// checks only the DR (noise has no level known in advance).
struct FileCase {
    QString graph; // an ffmpeg filter graph
    QString codec;
    int dr = 0;
    std::optional<double> peak; // dBFS
    std::optional<double> rms;  // dBFS
};

FileCase fromSignal(const Signal &signal, int dr, std::optional<double> peak, std::optional<double> rms)
{
    const QString graph = QStringLiteral("aevalsrc='%1':s=%2:d=%3")
                              .arg(signal.channels.join(QLatin1Char('|')))
                              .arg(signal.rate)
                              .arg(signal.seconds);
    return {graph, signal.codec, dr, peak, rms};
}

// An ffmpeg stand-in on PATH that notes each run's arguments in a file and runs the real one. A run for a
// file whose name holds "held" waits, once noted, until release() is called.
class CountingFfmpeg {
public:
    bool install()
    {
        const QString real = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (real.isEmpty() || !m_dir.isValid())
            return false;
        QFile script(m_dir.filePath(QStringLiteral("ffmpeg")));
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write(
            QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\n"
                           "case \"$*\" in *held*) while [ ! -e '%3' ]; do sleep 0.02; done;; esac\n"
                           "exec '%2' \"$@\"\n")
                .arg(m_dir.filePath(QStringLiteral("runs")), real, m_dir.filePath(QStringLiteral("released")))
                .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + qgetenv("PATH"));
        return ProgramFinder::ffmpegPath() == script.fileName();
    }

    // The runs so far that decoded samples for a DR measurement, with their arguments.
    QList<QByteArray> decodeRuns() const
    {
        QList<QByteArray> runs;
        for (const QByteArray &run : readAll(m_dir.filePath(QStringLiteral("runs"))).split('\n')) {
            if (run.contains("f32le") && run.endsWith("pipe:1"))
                runs << run;
        }
        return runs;
    }
    int decodes() const { return int(decodeRuns().size()); }

    // Lets the held runs go on, now and from now on.
    void release() const
    {
        QFile released(m_dir.filePath(QStringLiteral("released")));
        released.open(QIODevice::WriteOnly);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

Q_DECLARE_METATYPE(FileCase)

class DR14AnalyzerTest : public QObject {
    Q_OBJECT
    CountingFfmpeg m_ffmpeg;
    DR14Analyzer::Measurements m_measurements;

private Q_SLOTS:
    void initTestCase()
    {
        // Before anything looks ffmpeg up: the program keeps the path it finds first.
        QVERIFY(m_ffmpeg.install());
    }

    void init() { QDir(AppPaths::dataDir() + QStringLiteral("/dr14")).removeRecursively(); }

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

    // The loudest fifth of the blocks (at least one) makes the RMS, as the root of the mean of their
    // squares; the second-highest peak counts.
    void loudestFifthAndSecondPeak_data()
    {
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("loudest");
        QTest::newRow("one block: its own peak") << 1 << 1;
        QTest::newRow("4 blocks: loudest alone") << 4 << 1;
        QTest::newRow("9 blocks: loudest alone") << 9 << 1;
        QTest::newRow("10 blocks: two loudest") << 10 << 2;
        QTest::newRow("14 blocks: two loudest") << 14 << 2;
        QTest::newRow("15 blocks: three loudest") << 15 << 3;
    }
    void loudestFifthAndSecondPeak()
    {
        QFETCH(int, blocks);
        QFETCH(int, loudest);
        std::vector<float> levels;
        for (int k = blocks; k >= 1; --k) // loudest first: the order of blocks must not matter
            levels.push_back(float(k) / 100);
        const auto result = DR14Analyzer::computeDR14(steps(levels), kRate);
        QVERIFY(result);
        double squares = 0;
        for (int k = 0; k < loudest; ++k)
            squares +=
                2 * double(levels[size_t(k)]) * levels[size_t(k)]; // a constant's RMS is sqrt(2) times it
        const float secondPeak = blocks >= 2 ? float(blocks - 1) / 100 : 0.01f;
        QVERIFY(std::fabs(result->rms - dB(std::sqrt(squares / loudest))) < 1e-4f);
        QVERIFY(std::fabs(result->peak - dB(secondPeak)) < 1e-4f);
        QCOMPARE(result->dr, int(std::max(0L, std::lround(result->peak - result->rms))));
    }

    // Channels are measured on their own and their DR values averaged before rounding, negative ones
    // included; a channel of digital silence has none and is left out.
    void channelsAreMeasuredOnTheirOwn_data()
    {
        QTest::addColumn<std::vector<float>>("left");
        QTest::addColumn<std::vector<float>>("right");
        QTest::addColumn<int>("dr");
        // Five blocks: the loudest alone is the loudest fifth. A constant's RMS is sqrt(2) times it.
        auto quiet = steps({0.5f, 0.01f, 0.01f, 0.01f, 0.01f});
        quiet[kBlock + 7] = quiet[2 * kBlock + 7] = 1.0f; // 20 log10(1 / (0.5 sqrt 2)) = 3.01
        // The clicks stay quiet enough that their blocks are not the loudest.
        auto dynamic = steps({0.05f, 0.01f, 0.01f, 0.01f, 0.01f});
        dynamic[kBlock + 7] = dynamic[2 * kBlock + 7] = 0.4f;        // 20 log10(0.4 / (0.05 sqrt 2)) = 15.05
        const auto constant = steps({0.5f, 0.5f, 0.5f, 0.5f, 0.5f}); // 20 log10(0.5 / (0.5 sqrt 2)) = -3.01
        QTest::newRow("mean of 3.01 and 15.05") << quiet << dynamic << 9;
        QTest::newRow("a negative channel counts: -3.01 and 15.05") << constant << dynamic << 6;
        QTest::newRow("a silent channel is left out") << dynamic << std::vector<float>(dynamic.size()) << 15;
    }
    void channelsAreMeasuredOnTheirOwn()
    {
        QFETCH(std::vector<float>, left);
        QFETCH(std::vector<float>, right);
        QFETCH(int, dr);
        std::vector<float> frames;
        for (size_t i = 0; i < left.size(); ++i)
            frames.insert(frames.end(), {left[i], right[i]});
        const auto result = DR14Analyzer::computeDR14(frames, kRate, 2);
        QVERIFY(result);
        QCOMPARE(result->dr, dr);
    }

    // The decoder hands over pieces of any size, splitting frames of several channels anywhere.
    void piecesGiveTheSameResultAsTheWhole()
    {
        std::vector<float> frames;
        for (int i = 0; i < 7 * kBlock + 50; ++i) {
            const float t = float(i) / kRate;
            frames.insert(frames.end(),
                          {0.3f * std::sin(t), 0.01f * float(i % 97), i % 401 == 0 ? 0.9f : 0.1f});
        }
        DR14Meter whole(kRate, 3);
        whole.addSamples(frames);
        DR14Meter pieces(kRate, 3);
        for (size_t at = 0, size = 1; at < frames.size(); at += size, size = size % 13 + 4)
            pieces.addSamples(std::span(frames).subspan(at, std::min(size, frames.size() - at)));
        QVERIFY(whole.result());
        QCOMPARE(pieces.result(), whole.result());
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

    void albumDRIsTheRoundedMeanOfTracksAboveZero_data()
    {
        QTest::addColumn<QList<int>>("tracks");
        QTest::addColumn<int>("album"); // -1: none
        QTest::newRow("empty") << QList<int>{} << -1;
        QTest::newRow("only zeros") << QList<int>{0, 0} << -1;
        QTest::newRow("zeros left out") << QList<int>{10, 0, 11} << 11;
        QTest::newRow("half rounds up") << QList<int>{12, 13} << 13;
        QTest::newRow("below half rounds down") << QList<int>{12, 12, 13} << 12;
        QTest::newRow("above half rounds up") << QList<int>{12, 13, 13} << 13;
    }
    void albumDRIsTheRoundedMeanOfTracksAboveZero()
    {
        QFETCH(QList<int>, tracks);
        QFETCH(int, album);
        QCOMPARE(DR14Analyzer::albumDR(tracks).value_or(-1), album);
    }

    // --- the cache file --------------------------------------------------------------------------

    void cacheEntryText_data()
    {
        QTest::addColumn<DRResult>("result");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("plain") << DRResult{12, -0.35f, -14.8f} << QByteArray("v2\n12,-0.35,-14.8");
        QTest::newRow("whole values keep one decimal")
            << DRResult{0, -3.0f, 0.0f} << QByteArray("v2\n0,-3.0,0.0");
        QTest::newRow("shortest float form")
            << DRResult{14, -6.0206f, -20.000002f} << QByteArray("v2\n14,-6.0206,-20.000002");
        QTest::newRow("tiny values in exponent form")
            << DRResult{99, -1e-7f, -123.5f} << QByteArray("v2\n99,-1e-07,-123.5");
    }
    void cacheEntryText()
    {
        QFETCH(DRResult, result);
        QFETCH(QByteArray, text);
        QCOMPARE(DR14Analyzer::formatCacheEntry(result), text);
        QCOMPARE(DR14Analyzer::parseCacheEntry(text), std::optional(result));
    }

    void cacheEntryReading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty pieces are dropped") << QByteArray("v2\n12,,-0.35,-14.8") << true;
        QTest::newRow("leading plus") << QByteArray("v2\n+12,-0.35,-14.8") << true;
        QTest::newRow("the earlier measure's entry") << QByteArray("12,-0.35,-14.8") << false;
        QTest::newRow("another first line") << QByteArray("v3\n12,-0.35,-14.8") << false;
        QTest::newRow("two fields") << QByteArray("v2\n12,-0.3") << false;
        QTest::newRow("four fields") << QByteArray("v2\n12,-0.3,-1,-2") << false;
        QTest::newRow("line end") << QByteArray("v2\n12,-0.35,-14.8\n") << false;
        QTest::newRow("fractional DR") << QByteArray("v2\n12.5,-0.35,-14.8") << false;
        QTest::newRow("spaces") << QByteArray("v2\n12, -0.35, -14.8") << false;
        QTest::newRow("words") << QByteArray("v2\ntwelve,-0.35,-14.8") << false;
        QTest::newRow("not UTF-8") << QByteArray("v2\n12,-0.35,-14.8\xff") << false;
        QTest::newRow("the highest DR") << QByteArray("v2\n99,-0.35,-14.8") << true;
        QTest::newRow("DR above 99") << QByteArray("v2\n104,1,0.0") << false;
        QTest::newRow("negative DR") << QByteArray("v2\n-1,-0.35,-14.8") << false;
        QTest::newRow("peak not a number") << QByteArray("v2\n12,nan,-14.8") << false;
        QTest::newRow("infinite RMS") << QByteArray("v2\n12,-0.35,-inf") << false;
    }
    void cacheEntryReading()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QCOMPARE(DR14Analyzer::parseCacheEntry(text).has_value(), valid);
    }

    // --- whole files measured by ffmpeg ----------------------------------------------------------

    // Files whose DR is known by construction. A 1 kHz sine at level A with short clicks at level P
    // in two blocks has DR = 20 log10(P / A): the clicks barely move any block's RMS, and a sine's RMS
    // (with the factor 2) is its amplitude. A square wave's RMS is sqrt(2) times its amplitude, so with
    // clicks it has DR = 20 log10(P / A) - 3.01. Peak and RMS are the loudest channel's.
    void measuresFilesOfKnownRange_data()
    {
        QTest::addColumn<FileCase>("file");
        const auto clicked = [](double level, double click) {
            return withClicks(sineAt(level), click, 4.5, 10.5);
        };
        QTest::newRow("one channel compressed, the other dynamic: -2.0 and 20.6")
            << fromSignal({{withClicks("0.5*sgn(sin(2*PI*100*t))", 0.5617, 4.5, 10.5), clicked(0.084, 0.9)}},
                          9, -0.92, -3.01);
        QTest::newRow("white and brown noise, 96 kHz/24-bit")
            << FileCase{noisePair("white", "brown", 96000, 30), "pcm_s24le", 6, {}, {}};
        QTest::newRow("five minutes of pink noise")
            << FileCase{noisePair("pink", "pink", 44100, 300), "flac", 10, {}, {}};
        QTest::newRow("31.5 s, the loud part in one channel: 6.0 and 16.0")
            << fromSignal({{withClicks("if(between(t,3,9),0.5,0.1)*sin(2*PI*1000*t)", 1.0, 4.5, 16.5),
                            withClicks(sineAt(0.1585), 1.0, 4.5, 16.5)},
                           31.5},
                          11, 0.0, -6.02);
        QTest::newRow("identical channels: 12.0")
            << fromSignal({{clicked(0.25, 1.0), clicked(0.25, 1.0)}}, 12, 0.0, -12.04);
        QTest::newRow("mono: 13.1") << fromSignal({{clicked(0.2, 0.9)}}, 13, -0.92, -13.98);
        QTest::newRow("44.1 kHz/16-bit near full scale: 19.9 and 13.9") << fromSignal(
            {{clicked(0.1, 0.99), clicked(0.2, 0.99)}, 30, 44100, "pcm_s16le"}, 17, -0.09, -13.98);
        QTest::newRow("96 kHz/24-bit: 22.9 and 7.4") << fromSignal(
            {{clicked(0.05, 0.7), clicked(0.3, 0.7)}, 30, 96000, "pcm_s24le"}, 15, -3.10, -10.46);
        QTest::newRow("10.5 s: the loud half block at the end is left out") << fromSignal(
            {{withClicks("if(gte(t,9),0.9,0.25)*sin(2*PI*1000*t)", 1.0, 1.5, 4.5)}, 10.5}, 12, 0.0, -12.04);
        QTest::newRow("one channel digital silence: 12.0 alone")
            << fromSignal({{clicked(0.25, 1.0), "0"}}, 12, 0.0, -12.04);
    }
    void measuresFilesOfKnownRange()
    {
        QFETCH(FileCase, file);
        QTemporaryDir dir;
        const QString path = dir.filePath(file.codec == "flac" ? "signal.flac" : "signal.wav");
        QVERIFY(test::makeAudio(path, file.graph, {"-c:a", file.codec}));

        const auto result = DR14Analyzer::analyzeBlocking(m_measurements, path);
        QVERIFY(result);
        QCOMPARE(result->dr, file.dr);
        if (file.peak)
            QVERIFY2(std::fabs(result->peak - *file.peak) < 0.05, qPrintable(QString::number(result->peak)));
        if (file.rms)
            QVERIFY2(std::fabs(result->rms - *file.rms) < 0.05, qPrintable(QString::number(result->rms)));
    }

    void measuredResultIsCached()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("signal.wav");
        QVERIFY(test::makeSignal(path, "if(between(t,1,1.0002)+between(t,7,7.0002),0.5,0.1*sin(2*PI*1000*t))",
                                 12));
        const auto result = DR14Analyzer::analyzeBlocking(m_measurements, path);
        QVERIFY(result);

        const QString cacheFile =
            AppPaths::dataDir() + "/dr14/" + CacheKey::hash(QFileInfo(path).canonicalFilePath()) + ".dr14";
        const QByteArray text = readAll(cacheFile);
        QVERIFY2(QRegularExpression("^v2\n14,-6\\.0[0-9]*,-(19|20)\\.[0-9]+$")
                     .match(QString::fromLatin1(text))
                     .hasMatch(),
                 text);
        QCOMPARE(DR14Analyzer::parseCacheEntry(text), result);

        // A valid entry answers without measuring, even if it no longer matches the file.
        QFile::remove(path);
        QVERIFY(test::makeSignal(path, "0", 12));
        QCOMPARE(DR14Analyzer::analyzeBlocking(m_measurements, path), result);
    }

    // Something other than a file in place of the cache entry is passed over as a miss, without waiting on
    // it: the file is measured, and the entry stays as it is.
    void oddEntryInPlaceOfTheCacheEntryIsPassedOver_data()
    {
        test::addOddEntryRows({test::OddEntry::Pipe, test::OddEntry::Folder});
    }
    void oddEntryInPlaceOfTheCacheEntryIsPassedOver()
    {
        QFETCH(test::OddEntry, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("signal.wav");
        QVERIFY(test::makeSignal(path, "0.25*sin(2*PI*1000*t)", 6));
        const QString entry = DR14Analyzer::cacheFilePath(QFileInfo(path).canonicalFilePath());
        QVERIFY(QDir().mkpath(QFileInfo(entry).absolutePath()));
        QVERIFY(test::makeOddEntry(entry, kind));

        bool ended = false;
        QVERIFY(!test::runBesidePipe([path] { return DR14Analyzer::cachedResult(path); }, entry, ended));
        QVERIFY2(ended, "the cache look-up waited on the entry");
        const std::optional<DRResult> result = test::runBesidePipe(
            [this, path] { return DR14Analyzer::analyzeBlocking(m_measurements, path); }, entry, ended);
        QVERIFY2(ended, "the measuring waited on the cache entry");
        QVERIFY(result);
        QCOMPARE(result->dr, 0);
        QVERIFY(test::isOddEntry(entry, kind));
    }

    void unusableCacheEntryIsMeasuredAgainAndReplaced_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("two fields") << QByteArray("12,-0.3");
        QTest::newRow("the earlier measure's entry") << QByteArray("12,-0.35,-14.8");
        QTest::newRow("a DR no meter gives") << QByteArray("v2\n104,1,0.0");
    }
    void unusableCacheEntryIsMeasuredAgainAndReplaced()
    {
        QFETCH(QByteArray, entry);
        QTemporaryDir dir;
        const QString path = dir.filePath("signal.wav");
        QVERIFY(test::makeSignal(path, "0.25*sin(2*PI*1000*t)", 6));
        const QString cacheFile = DR14Analyzer::cacheFilePath(QFileInfo(path).canonicalFilePath());
        QFile file(cacheFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(entry);
        file.close();

        const auto result = DR14Analyzer::analyzeBlocking(m_measurements, path);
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
        QTest::newRow("stereo digital silence") << "0|0" << 10.0;
    }
    void unmeasurableFilesLeaveNoCacheFile()
    {
        QFETCH(QString, expression);
        QFETCH(double, seconds);
        QTemporaryDir dir;
        const QString path = dir.filePath("signal.flac");
        QVERIFY(test::makeSignal(path, expression, seconds));
        QVERIFY(!DR14Analyzer::analyzeBlocking(m_measurements, path));
        QVERIFY(QDir(AppPaths::dataDir() + "/dr14").isEmpty());
    }

    void fileThatIsNotAudioGivesNoResult_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("not audio at all\n");
        QTest::newRow("empty") << QByteArray();
        // ffmpeg reads it fine but finds no audio stream to decode.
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
        QVERIFY(!DR14Analyzer::analyzeBlocking(m_measurements, file.fileName()));
        QVERIFY(!DR14Analyzer::analyzeBlocking(m_measurements, dir.filePath("missing.flac")));
        QVERIFY(QDir(AppPaths::dataDir() + "/dr14").isEmpty());
    }

    void symbolicLinksShareTheEntryOfTheirTarget()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("signal.wav");
        QVERIFY(
            test::makeSignal(path, "if(between(t,1,1.0002)+between(t,4,4.0002),1,0.25*sin(2*PI*1000*t))", 6));
        QVERIFY(QFile::link(path, dir.filePath("link1.wav")));
        QVERIFY(QFile::link(dir.filePath("link1.wav"), dir.filePath("link2.wav")));
        const auto viaLink = DR14Analyzer::analyzeBlocking(m_measurements, dir.filePath("link2.wav"));
        QVERIFY(viaLink);
        QCOMPARE(viaLink->dr, 12);
        const QStringList entries = QDir(AppPaths::dataDir() + "/dr14").entryList(QDir::Files);
        QCOMPARE(entries, QStringList{CacheKey::hash(QFileInfo(path).canonicalFilePath()) + ".dr14"});
    }

    void asynchronousFormGivesTheSameResult()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("signal.wav");
        QVERIFY(
            test::makeSignal(path, "if(between(t,1,1.0002)+between(t,4,4.0002),1,0.25*sin(2*PI*1000*t))", 6));
        const auto result = QCoro::waitFor(DR14Analyzer::analyze(m_measurements, path));
        QVERIFY(result);
        QCOMPARE(result->dr, 12);
    }

    // Two scans of one album started together, and the playing file's analysis beside them, decode
    // each file once: whoever comes second waits for the measurement already running.
    void eachFileIsDecodedOnceAtATime()
    {
        QTemporaryDir dir;
        const QList<double> levels{0.25, 0.2, 0.1}; // DR 12, 14 and 20 under clicks at 1.0
        QStringList album;
        for (double level : levels) {
            album << dir.filePath(QStringLiteral("%1.wav").arg(album.size() + 1));
            QVERIFY(test::makeSignal(album.last(), withClicks(sineAt(level), 1.0, 4.5, 10.5), 60, 44100));
        }
        const int decodesBefore = m_ffmpeg.decodes();

        QThreadPool pool;
        pool.setMaxThreadCount(8);
        QList<QFuture<std::optional<DRResult>>> scans;
        for (int scan = 0; scan < 2; ++scan) {
            for (const QString &file : album)
                scans << QtConcurrent::run(&pool, DR14Analyzer::analyzeBlocking, m_measurements, file);
        }
        auto playing = DR14Analyzer::analyze(m_measurements, album.first(), &pool);
        const auto playingResult = QCoro::waitFor(playing);
        for (auto &scan : scans)
            scan.waitForFinished();

        QCOMPARE(m_ffmpeg.decodes() - decodesBefore, 3);
        QVERIFY(playingResult);
        QCOMPARE(playingResult->dr, 12);
        const QList<int> expected{12, 14, 20};
        for (int i = 0; i < scans.size(); ++i) {
            QVERIFY(scans[i].result());
            QCOMPARE(scans[i].result()->dr, expected[i % 3]);
        }
    }

    // A file measured alone is decoded with ffmpeg's own threads; one measured while another runs, as the
    // files of an album scan are, on one thread.
    void decoderThreadsFollowWhatRunsBeside()
    {
        QTemporaryDir dir;
        const QString held = dir.filePath(QStringLiteral("held.wav"));
        const QString beside = dir.filePath(QStringLiteral("beside.wav"));
        // Made under another name: the stand-in would hold the run that writes it.
        QVERIFY(test::makeSignal(beside, withClicks(sineAt(0.25), 1.0, 4.5, 10.5), 12, 44100));
        QVERIFY(QFile::copy(beside, held));
        const qsizetype runsBefore = m_ffmpeg.decodeRuns().size();
        const auto runsSince = [&] { return m_ffmpeg.decodeRuns().mid(runsBefore); };

        QThreadPool pool;
        const auto releaseAtTheEnd = qScopeGuard([this] { m_ffmpeg.release(); });
        auto alone = DR14Analyzer::analyze(m_measurements, held, &pool);
        QTRY_COMPARE(runsSince().size(), 1);
        QVERIFY2(runsSince()[0].startsWith("-threads 0 "), runsSince()[0]);

        QVERIFY(DR14Analyzer::analyzeBlocking(m_measurements, beside));
        QCOMPARE(runsSince().size(), 2);
        QVERIFY2(runsSince()[1].startsWith("-threads 1 "), runsSince()[1]);

        m_ffmpeg.release();
        const auto result = QCoro::waitFor(alone);
        QVERIFY(result);
        QCOMPARE(result->dr, 12);
    }
};

QUENLARK_TEST_MAIN(DR14AnalyzerTest)
#include "tst_dr14analyzer.moc"
