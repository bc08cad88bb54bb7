/*
 * Checks RealFft against a direct double-precision DFT. For block sizes from 8 to 2048 points, a
 * mixed signal times a ramp window is transformed, and each of the size / 2 scaled magnitudes is
 * compared with the definition. A second test reuses one RealFft for two blocks and checks that
 * only the second block shows in the result.
 */
#include "audio/RealFft.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

// A block with something in every bin: a DC offset, two tones off the bin centres and a fixed
// pseudo-random noise.
std::vector<float> mixedBlock(int size)
{
    std::vector<float> block(static_cast<size_t>(size));
    // A fixed-seed linear congruential step; unsigned arithmetic wraps modulo 2^32, so every run
    // gets the same noise.
    unsigned noise = 12345;
    for (int j = 0; j < size; ++j) {
        noise = noise * 1103515245u + 12345u;
        const double t = double(j) / double(size);
        // The sine makes 3.3 cycles per block and the cosine 0.41 × size cycles (26.24 at 64
        // points), both between bin centres, so energy spreads into every bin. Bits 16 to 30 of
        // the noise state, scaled to ±0.025, add the rest.
        block[size_t(j)] = float(0.1 + 0.6 * std::sin(2 * std::numbers::pi * 3.3 * t) +
                                 0.25 * std::cos(2 * std::numbers::pi * 0.41 * double(size) * t) +
                                 0.05 * (double(noise >> 16 & 0x7fff) / 32767.0 - 0.5));
    }
    return block;
}

// |X[b]| of samples · window by the definition, in double precision.
std::vector<double> directMagnitudes(const std::vector<float> &samples, const std::vector<float> &window)
{
    const size_t size = samples.size();
    // Only bins 0 to size / 2 − 1 are made, the same count RealFft is expected to return; the
    // Nyquist bin is left out.
    std::vector<double> magnitudes(size / 2);
    for (size_t b = 0; b < size / 2; ++b) {
        std::complex<double> sum;
        for (size_t j = 0; j < size; ++j) {
            // Reducing j · b modulo size first keeps the angle within one turn, so the reference
            // keeps its precision even at 2048 points.
            const double angle = -2 * std::numbers::pi * double(j * b % size) / double(size);
            sum += double(samples[j]) * double(window[j]) * std::polar(1.0, angle);
        }
        magnitudes[b] = std::abs(sum);
    }
    return magnitudes;
}

} // namespace

class RealFftTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void magnitudesMatchTheDefinition_data()
    {
        QTest::addColumn<int>("log2");
        QTest::newRow("8 points, the smallest") << 3;
        QTest::newRow("16 points, one stage past the first two") << 4;
        QTest::newRow("64 points, paired passes and a single one") << 6;
        QTest::newRow("128 points, paired passes only") << 7;
        QTest::newRow("2048 points, the views' window") << 11;
    }
    void magnitudesMatchTheDefinition()
    {
        QFETCH(int, log2);
        const int size = 1 << log2;
        const std::vector<float> samples = mixedBlock(size);
        std::vector<float> window(static_cast<size_t>(size));
        for (int j = 0; j < size; ++j)
            window[size_t(j)] = 0.5f + float(j) / float(size); // a ramp, so that a lost window shows
        const std::vector<double> expected = directMagnitudes(samples, window);
        const double largest = *std::max_element(expected.begin(), expected.end());

        RealFft fft(window);
        QCOMPARE(fft.size(), size);
        // The test expects each returned magnitude to be the raw |X[b]| times this scale, so it
        // divides the scale back out before comparing.
        const float scale = 4.0f / float(size);
        const std::span<const float> magnitudes = fft.magnitudes(samples, scale);
        QCOMPARE(magnitudes.size(), size_t(size / 2));
        for (size_t b = 0; b < expected.size(); ++b) {
            const double error = std::abs(double(magnitudes[b]) / double(scale) - expected[b]);
            // The tolerance is relative to the largest bin, so a small bin only has to agree to
            // within a fraction of the strongest one.
            QVERIFY2(error < 5e-6 * largest, qPrintable(QStringLiteral("bin %1: %2, expected %3")
                                                            .arg(b)
                                                            .arg(double(magnitudes[b]) / double(scale))
                                                            .arg(expected[b])));
        }
    }

    void aCallDependsOnlyOnItsBlock()
    {
        // The arrays are reused: a second block leaves nothing of the first behind.
        const std::vector<float> first = mixedBlock(64);
        std::vector<float> second(64, 0.0f);
        second[5] = 1.0f; // an impulse: the same magnitude in every bin
        const std::vector<float> window(64, 1.0f);
        RealFft fft(window);
        // This result is thrown away; the call only fills the object's reused arrays with the
        // first block.
        fft.magnitudes(first, 1.0f);
        // With a unit window and scale 1, an impulse at sample 5 has |e^(−2πi·5b/64)| = 1 in each
        // bin, so any other value must be left over from the first block.
        for (float magnitude : fft.magnitudes(second, 1.0f))
            QVERIFY2(std::abs(magnitude - 1.0f) < 1e-6f, qPrintable(QString::number(magnitude)));
    }
};

QUENLARK_TEST_MAIN(RealFftTest)
#include "tst_realfft.moc"
