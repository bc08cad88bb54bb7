#pragma once

#include "audio/DR14Analyzer.h"

#include <QtGlobal>

#include <optional>
#include <span>
#include <vector>

// The dynamic-range (DR) arithmetic over a stream of mono samples, fed in pieces of any size as they
// are decoded; it keeps two numbers per block, never the samples.
//
// The stream is cut into blocks of 3 seconds (the rate times 3.0, truncated); samples after the last
// whole block are ignored. Per block: RMS = sqrt(2 * sum of squares / block length) and peak = the
// largest magnitude. The loudest fifth of the blocks by RMS (at least one) gives the mean RMS, the
// second-highest block peak (the only one with a single block) stands for the peak, and
// DR = -20 * log10(mean RMS / peak), rounded half away from zero and held within 0..99.
class DR14Meter {
public:
    explicit DR14Meter(int sampleRate);

    // False when the rate gives no usable block length (it is below 1 sample).
    bool isValid() const { return m_blockLength >= 1; }

    void addSamples(std::span<const float> samples);

    // No value when there is not one whole block, when the signal is digital silence, or when a block
    // held a sample that is not a finite number.
    std::optional<DR14Analyzer::Result> result() const;

private:
    void closeBlock();

    qint64 m_blockLength = 0;
    qint64 m_filled = 0;
    double m_sumOfSquares = 0;
    float m_peak = 0;
    bool m_nonFinite = false;
    std::vector<float> m_blockRms;
    std::vector<float> m_blockPeaks;
};
