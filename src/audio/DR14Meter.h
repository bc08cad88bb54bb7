#pragma once

#include "audio/DR14Analyzer.h"

#include <QtGlobal>

#include <optional>
#include <span>
#include <vector>

// The dynamic-range (DR) arithmetic over a stream of interleaved samples (frame after frame, one float
// per channel, 1.0 = full scale), fed in pieces of any size as they are decoded; it keeps two numbers
// per block and channel, never the samples.
//
// Each channel is measured on its own. The stream is cut into blocks of 3 seconds (the rate times 3.0
// frames, truncated); the frames after the last whole block are left out. Per block and channel:
// RMS = sqrt(2 * sum of squares / block length) (a sine's RMS so equals its amplitude) and peak = the
// largest magnitude. A channel's loudness is the quadratic mean (root of the mean of the squares) of
// its loudest fifth of block RMS values (at least one block), its peak the second-highest block peak
// (the only one with a single block), and its DR = 20 * log10(peak / loudness) in dB, unrounded and
// possibly negative. The file's DR is the mean of its channels' DR, rounded half away from zero and
// held within 0..99; a channel that is digital silence throughout has no DR and is left out of the mean.
// The result's peak and RMS are the highest channel peak and the highest channel loudness, in dBFS.
class DR14Meter {
public:
    DR14Meter(int sampleRate, int channels);

    // False when the rate gives no usable block length (below 1 frame) or there is no channel.
    bool isValid() const { return m_blockLength >= 1 && m_channels >= 1; }

    // Interleaved samples; a frame may be split across two calls.
    void addSamples(std::span<const float> samples);

    // No value when there is not one whole block, when every channel is digital silence, or when a
    // block held a sample that is not a finite number.
    std::optional<DR14Analyzer::Result> result() const;

private:
    void addSample(float x);
    void closeBlock();

    int m_channels = 0;
    qint64 m_blockLength = 0;           // in frames
    qint64 m_filled = 0;                // samples (not frames) of the open block
    int m_nextChannel = 0;              // channel of the next sample to arrive
    std::vector<double> m_sumOfSquares; // of the open block, per channel
    std::vector<float> m_peak;          // of the open block, per channel
    bool m_nonFinite = false;
    std::vector<std::vector<double>> m_blockRms; // per channel, one value per closed block
    std::vector<std::vector<float>> m_blockPeaks;
};
