/*
 * Checks the spectrum pipeline: how SpectrumComputer groups FFT bins into display bands, how
 * compute turns a block of samples into one level per band, how BandSmoothing eases those levels
 * from frame to frame and holds decaying peaks, and how visualizer modes round-trip through their
 * raw names. binCentredSine makes a sine that falls exactly on one bin, so its energy lands only
 * in that bin and its two neighbours, and each band's expected level can be worked out.
 */
#include "audio/BandSmoothing.h"
#include "audio/SpectrumComputer.h"
#include "audio/VisualizerMode.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using SpectrumComputer::BinRange;

namespace {

// A sine of `amplitude` that completes exactly `bin` periods in `size` samples.
QList<float> binCentredSine(int bin, int size = 2048, float amplitude = 0.5f)
{
    QList<float> samples(size);
    // For bin 80 and size 2048, sample j is 0.5·sin(2π·80·j/2048), giving exactly 80 whole periods
    // across the block.
    for (int j = 0; j < size; ++j)
        samples[j] =
            amplitude * std::sin(2.0f * std::numbers::pi_v<float> * float(bin) * float(j) / float(size));
    return samples;
}

// bins is half-open, [start, end): {918, 1024} covers bins 918 to 1023.
struct EdgeRow {
    int bandCount;
    int band;
    BinRange bins;
};

struct SineRow {
    int bandCount;
    int band;
    int bin; // the sine's bin, inside the band together with both neighbours
};

// The starting level, the target fed on every call, and the level expected after each successive
// call.
struct SmoothingRow {
    float from;
    float to;
    QList<float> steps;
};

} // namespace

Q_DECLARE_METATYPE(EdgeRow)
Q_DECLARE_METATYPE(SineRow)
Q_DECLARE_METATYPE(SmoothingRow)

class SpectrumComputerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With 1024 bins, bin 0 is never read, and low bands repeat bin 1 because there are fewer low
    // bins than bands. With 64 bands that holds for bands 0 to 6; with 80 bands it runs through
    // band 7.
    void bandEdges_data()
    {
        QTest::addColumn<EdgeRow>("row");
        QTest::newRow("64 bands: band 0 reads bin 1") << EdgeRow{64, 0, {1, 2}};
        QTest::newRow("64 bands: band 6 still reads bin 1") << EdgeRow{64, 6, {1, 2}};
        QTest::newRow("64 bands: band 7 moves on") << EdgeRow{64, 7, {2, 3}};
        QTest::newRow("64 bands: top band reads 918 to 1023") << EdgeRow{64, 63, {918, 1024}};
        QTest::newRow("80 bands: band 7 reads bin 1") << EdgeRow{80, 7, {1, 2}};
        QTest::newRow("80 bands: band 8 moves on") << EdgeRow{80, 8, {2, 3}};
        QTest::newRow("80 bands: top band reads 939 to 1023") << EdgeRow{80, 79, {939, 1024}};
    }
    void bandEdges()
    {
        QFETCH(EdgeRow, row);
        QCOMPARE(SpectrumComputer::bandBins(1024, row.bandCount).at(row.band), row.bins);
    }

    void pureSineLightsOnlyItsBand_data()
    {
        QTest::addColumn<SineRow>("row");
        // The frequencies in the names assume 44.1 kHz: 80 × 44100 / 2048 ≈ 1.7 kHz.
        QTest::newRow("band 40 of 64, 1.7 kHz") << SineRow{64, 40, 80};
        QTest::newRow("band 50 of 64, 5.1 kHz") << SineRow{64, 50, 237};
        QTest::newRow("top band of 64, 20.9 kHz") << SineRow{64, 63, 970};
        QTest::newRow("band 60 of 80") << SineRow{80, 60, 190};
    }
    void pureSineLightsOnlyItsBand()
    {
        QFETCH(SineRow, row);
        const BinRange range = SpectrumComputer::bandBins(1024, row.bandCount).at(row.band);
        // If the bin or a neighbour fell outside the band, part of the energy would land in the
        // next band and the expected level below would not hold.
        QVERIFY2(range.start < row.bin - 1 && row.bin + 1 < range.end,
                 "the fixture's sine must sit inside its band");
        const QList<float> levels = SpectrumComputer::compute(binCentredSine(row.bin), row.bandCount);
        QCOMPARE(levels.size(), row.bandCount);
        // A bin-centred sine under the Hann window shows in its bin (1.633 × amplitude) and the two
        // neighbours (half that), nowhere else: the other bands hold only rounding noise, which the
        // square root of the level lifts to a few thousandths.
        const float expected = 4.0f * std::sqrt(2 * 1.633f * 0.5f / float(range.end - range.start));
        QVERIFY2(std::abs(levels[row.band] - expected) < 1e-3f,
                 qPrintable(QString::number(levels[row.band])));
        for (int i = 0; i < row.bandCount; ++i) {
            // Every other band must stay below 5% of the lit band.
            if (i != row.band)
                QVERIFY2(levels[i] < 0.05f * expected,
                         qPrintable(QStringLiteral("band %1: %2").arg(i).arg(levels[i])));
        }
    }

    void shortBlocksGiveZeros()
    {
        // Fewer than 64 samples still gives one zero per requested band, while zero bands gives an
        // empty list.
        QCOMPARE(SpectrumComputer::compute(QList<float>(63, 0.5f), 8), QList<float>(8, 0.0f));
        QCOMPARE(SpectrumComputer::compute(binCentredSine(4, 2048), 0), QList<float>());
        const QList<float> levels = SpectrumComputer::compute(binCentredSine(20, 64), 4);
        QVERIFY(*std::max_element(levels.begin(), levels.end()) > 0.5f); // 64 samples are enough
    }

    void windowIsTheOldest2048Samples()
    {
        QList<float> block = binCentredSine(237);
        const QList<float> alone = SpectrumComputer::compute(block, 64);
        // The appended louder sine at bin 970 would light the top band if it were analysed, so
        // equal results show that only the first 2048 samples are used.
        block.append(binCentredSine(970, 952, 1.0f)); // 3000 samples: the newest 952 are left out
        QCOMPARE(SpectrumComputer::compute(block, 64), alone);
    }

    void largeBlockGivesItsLevelsAtOnce()
    {
        // A size no view uses, on the GUI thread: the first call already has the levels.
        const int bin = 5000;
        // 16384 samples give 8192 bins, so bandBins is asked for 8192 below to find which band bin
        // 5000 belongs to.
        const QList<float> levels = SpectrumComputer::compute(binCentredSine(bin, 16384), 16);
        const qsizetype loudest = std::max_element(levels.begin(), levels.end()) - levels.begin();
        const BinRange range = SpectrumComputer::bandBins(8192, 16).at(loudest);
        QVERIFY2(range.start <= bin && bin < range.end, qPrintable(QStringLiteral("band %1").arg(loudest)));
    }

    void smoothingSteps_data()
    {
        QTest::addColumn<SmoothingRow>("row");
        // A rise closes 80% of the gap per call: 0 → 0.8 → 0.96 → 0.992. A fall keeps 65% of the
        // level: 1 → 0.65 → 0.4225 → 0.274625. Levels above 1 are not clamped: 0 → 2.0 → 2.4 →
        // 2.48.
        QTest::newRow("rising from 0 to 1") << SmoothingRow{0, 1, {0.8f, 0.96f, 0.992f}};
        QTest::newRow("falling from 1 to 0") << SmoothingRow{1, 0, {0.65f, 0.4225f, 0.274625f}};
        QTest::newRow("above full scale is kept") << SmoothingRow{0, 2.5f, {2.0f, 2.4f, 2.48f}};
    }
    void smoothingSteps()
    {
        QFETCH(SmoothingRow, row);
        // smooth updates this list in place, so each call continues from the previous result.
        QList<float> smooth{row.from};
        for (float expected : row.steps) {
            BandSmoothing::smooth(smooth, {row.to});
            QVERIFY2(std::abs(smooth[0] - expected) < 1e-5f, qPrintable(QString::number(smooth[0])));
        }
    }

    void peaksHoldThenSink()
    {
        QList<float> smooth{0, 0};
        QList<float> peaks{0, 0};
        BandSmoothing::smooth(smooth, {1, 0});
        BandSmoothing::holdPeaks(peaks, smooth);
        // A peak jumps straight to the smoothed level, 0.8 after one rising step.
        QCOMPARE(peaks, QList<float>({0.8f, 0.0f}));
        for (int frame = 0; frame < 10; ++frame) {
            BandSmoothing::smooth(smooth, {0, 0});
            BandSmoothing::holdPeaks(peaks, smooth);
        }
        // The smoothed level falls to about 0.011 in these ten frames, but the peak sinks linearly
        // by 0.012 a frame, to 0.68. The silent band's peak stays at 0 rather than going negative.
        QVERIFY(std::abs(peaks[0] - (0.8f - 10 * 0.012f)) < 1e-5f); // 0.36 of full height a second
        QCOMPARE(peaks[1], 0.0f);
    }

    void visualizerModesByRawValue()
    {
        // The order of allCases is part of the contract, and raw values are case-sensitive, so
        // "spectrum" matches no mode.
        QCOMPARE(VisualizerModes::allCases(),
                 QList<VisualizerMode>(
                     {VisualizerMode::Oscilloscope, VisualizerMode::Spectrum, VisualizerMode::Circular}));
        for (VisualizerMode mode : VisualizerModes::allCases())
            QCOMPARE(VisualizerModes::fromRawValue(VisualizerModes::rawValue(mode)), mode);
        QCOMPARE(VisualizerModes::rawValue(VisualizerMode::Circular), QStringLiteral("Circular"));
        QCOMPARE(VisualizerModes::fromRawValue(QStringLiteral("spectrum")), std::nullopt);
    }
};

QUENLARK_TEST_MAIN(SpectrumComputerTest)
#include "tst_spectrumcomputer.moc"
