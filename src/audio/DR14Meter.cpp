/*
 * Samples pass from addSamples into the open block of a DR14Meter, and closeBlock reduces that
 * block to one RMS and one peak per channel. result() then sorts each channel's block values with
 * channelLevels and averages the channel DRs. addSamples routes whole frames to the vectorised
 * addFrames and the samples of a frame split across calls to addSample. Block position lives in
 * m_filled, counted in samples, and frame position in m_nextChannel; each call must keep both in
 * step.
 */
#include "audio/DR14Meter.h"

#include <algorithm>
#include <cmath>

namespace {

// What one channel's blocks give: its loudness and peak (linear) and its DR in dB.
struct ChannelLevels {
    double loudness = 0;
    double peak = 0;
    double dr = 0;
};

// The vectors are taken by value because they are sorted here while result() stays const. The
// caller ensures at least one block: closeBlock pushes to every channel, so all lists have the
// same length.
std::optional<ChannelLevels> channelLevels(std::vector<double> rms, std::vector<float> peaks)
{
    const size_t blocks = rms.size();
    std::sort(rms.begin(), rms.end());
    // With 12 blocks the 2 loudest RMS values are used; with 4 blocks, 4 / 5 is 0 and the floor of
    // 1 keeps the single loudest.
    const size_t top = std::max<size_t>(1, blocks / 5);
    double sumOfSquares = 0;
    for (size_t i = blocks - top; i < blocks; ++i)
        sumOfSquares += rms[i] * rms[i];
    const double loudness = std::sqrt(sumOfSquares / double(top));

    std::sort(peaks.begin(), peaks.end());
    const double peak = blocks >= 2 ? peaks[blocks - 2] : peaks[0];

    // The negated tests also reject NaN; a silent channel has zero loudness and so gives no
    // levels.
    if (!(loudness > 0) || !(peak > 0))
        return std::nullopt;
    return ChannelLevels{loudness, peak, 20 * std::log10(peak / loudness)};
}

// Adds the squares and the largest magnitude of whole frames to each channel's running values. With
// the channel count known at compile time, several frames go side by side so that the loop runs in
// vector registers; Channels = 0 takes the count at run time.
template <int Channels>
void addFrames(const float *samples, qint64 frames, int channels, double *sums, float *peaks)
{
    // Stereo takes 4 frames (8 lanes) per step and mono 8. Because kLanes is a multiple of
    // Channels, lane k always holds channel k % Channels.
    constexpr int kFramesAtOnce = Channels == 0 ? 1 : 8 / Channels;
    constexpr int kLanes = Channels == 0 ? 1 : kFramesAtOnce * Channels;
    if constexpr (Channels == 0) {
        for (qint64 f = 0; f < frames; ++f) {
            for (int c = 0; c < channels; ++c) {
                const float x = samples[f * channels + c];
                sums[c] += double(x) * x;
                peaks[c] = std::max(peaks[c], std::fabs(x));
            }
        }
        return;
    }
    double laneSums[kLanes] = {};
    float lanePeaks[kLanes] = {};
    const qint64 wholeSteps = frames / kFramesAtOnce;
    for (qint64 step = 0; step < wholeSteps; ++step) {
        const float *x = samples + step * kLanes;
        for (int k = 0; k < kLanes; ++k) {
            laneSums[k] += double(x[k]) * x[k];
            lanePeaks[k] = std::max(lanePeaks[k], std::fabs(x[k]));
        }
    }
    for (int k = 0; k < kLanes; ++k) {
        sums[k % Channels] += laneSums[k];
        peaks[k % Channels] = std::max(peaks[k % Channels], lanePeaks[k]);
    }
    const float *rest = samples + wholeSteps * kLanes;
    // These are the frames left after the last whole step, fewer than kFramesAtOnce of them.
    for (qint64 f = 0; f < frames - wholeSteps * kFramesAtOnce; ++f) {
        for (int c = 0; c < Channels; ++c) {
            const float x = rest[f * Channels + c];
            sums[c] += double(x) * x;
            peaks[c] = std::max(peaks[c], std::fabs(x));
        }
    }
}

} // namespace

// At 44,100 Hz a block is 132,300 frames. A negative channel count becomes 0, which isValid
// rejects.
DR14Meter::DR14Meter(int sampleRate, int channels)
    : m_channels(std::max(channels, 0)), m_blockLength(sampleRate > 0 ? qint64(double(sampleRate) * 3.0) : 0),
      m_sumOfSquares(size_t(m_channels)), m_peak(size_t(m_channels)), m_blockRms(size_t(m_channels)),
      m_blockPeaks(size_t(m_channels))
{
}

void DR14Meter::addSamples(std::span<const float> samples)
{
    if (!isValid())
        return;
    const qint64 blockSamples = m_blockLength * m_channels;
    while (!samples.empty()) {
        // Each piece is capped so that it never crosses a block boundary. In stereo at 44,100 Hz,
        // blockSamples is 264,600.
        const auto take = std::min<qint64>(blockSamples - m_filled, qint64(samples.size()));
        std::span<const float> piece = samples.first(size_t(take));
        // The rest of a frame begun in the previous call, then whole frames, then the start of the next.
        while (m_nextChannel != 0 && !piece.empty()) {
            addSample(piece[0]);
            piece = piece.subspan(1);
        }
        const qint64 frames = qint64(piece.size()) / m_channels;
        if (m_channels == 1)
            addFrames<1>(piece.data(), frames, 1, m_sumOfSquares.data(), m_peak.data());
        else if (m_channels == 2)
            addFrames<2>(piece.data(), frames, 2, m_sumOfSquares.data(), m_peak.data());
        else
            addFrames<0>(piece.data(), frames, m_channels, m_sumOfSquares.data(), m_peak.data());
        for (float x : piece.subspan(size_t(frames * m_channels)))
            addSample(x);
        m_filled += take;
        samples = samples.subspan(size_t(take));
        // blockSamples is a multiple of the channel count, so a block always closes on a frame
        // boundary with m_nextChannel already 0.
        if (m_filled == blockSamples)
            closeBlock();
    }
}

void DR14Meter::addSample(float x)
{
    const auto c = size_t(m_nextChannel);
    m_sumOfSquares[c] += double(x) * x;
    m_peak[c] = std::max(m_peak[c], std::fabs(x));
    m_nextChannel = (m_nextChannel + 1) % m_channels;
}

void DR14Meter::closeBlock()
{
    for (size_t c = 0; c < size_t(m_channels); ++c) {
        // A NaN sample makes the sum NaN; an infinite one makes it infinite (std::max skips a NaN peak).
        if (!std::isfinite(m_sumOfSquares[c]) || !std::isfinite(m_peak[c]))
            m_nonFinite = true;
        // The factor 2 puts a full-scale sine at an RMS of 1.0, which is 0 dBFS.
        m_blockRms[c].push_back(std::sqrt(2.0 * m_sumOfSquares[c] / double(m_blockLength)));
        m_blockPeaks[c].push_back(m_peak[c]);
        m_sumOfSquares[c] = 0;
        m_peak[c] = 0;
    }
    m_filled = 0;
}

std::optional<DR14Analyzer::Result> DR14Meter::result() const
{
    if (!isValid() || m_blockRms[0].empty() || m_nonFinite)
        return std::nullopt;

    double drSum = 0;
    int measured = 0;
    double loudness = 0;
    double peak = 0;
    for (size_t c = 0; c < size_t(m_channels); ++c) {
        const auto levels = channelLevels(m_blockRms[c], m_blockPeaks[c]);
        if (!levels)
            continue;
        drSum += levels->dr;
        ++measured;
        loudness = std::max(loudness, levels->loudness);
        peak = std::max(peak, levels->peak);
    }
    if (measured == 0)
        return std::nullopt;
    // Channel DRs of 11.4 and 13.6 have a mean of 12.5, which gives 13.
    const double dr = std::round(drSum / measured); // halves away from zero
    // A negative mean, where the peak is below the loudness, is clamped to 0.
    return DR14Analyzer::Result{int(std::clamp(dr, 0.0, 99.0)), float(20 * std::log10(peak)),
                                float(20 * std::log10(loudness))};
}
