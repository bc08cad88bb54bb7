#include "audio/DR14Meter.h"

#include <algorithm>
#include <cmath>

DR14Meter::DR14Meter(int sampleRate)
    : m_blockLength(sampleRate > 0 ? qint64(double(sampleRate) * 3.0) : 0)
{
}

void DR14Meter::addSamples(std::span<const float> samples)
{
    if (!isValid())
        return;
    while (!samples.empty()) {
        const auto take = std::min<qint64>(m_blockLength - m_filled, qint64(samples.size()));
        // Four running sums and peaks let the compiler keep them in vector registers.
        double sums[4] = {0, 0, 0, 0};
        float peaks[4] = {m_peak, 0, 0, 0};
        qint64 i = 0;
        for (; i + 4 <= take; i += 4) {
            for (int k = 0; k < 4; ++k) {
                const float x = samples[i + k];
                sums[k] += double(x) * x;
                peaks[k] = std::max(peaks[k], std::fabs(x));
            }
        }
        for (; i < take; ++i) {
            const float x = samples[i];
            sums[0] += double(x) * x;
            peaks[0] = std::max(peaks[0], std::fabs(x));
        }
        m_sumOfSquares += (sums[0] + sums[1]) + (sums[2] + sums[3]);
        m_peak = std::max({peaks[0], peaks[1], peaks[2], peaks[3]});
        m_filled += take;
        samples = samples.subspan(size_t(take));
        if (m_filled == m_blockLength)
            closeBlock();
    }
}

void DR14Meter::closeBlock()
{
    // A NaN sample makes the sum NaN; an infinite one makes it infinite (std::max would skip a NaN peak).
    if (!std::isfinite(m_sumOfSquares) || !std::isfinite(m_peak))
        m_nonFinite = true;
    m_blockRms.push_back(std::sqrt(2.0f * float(m_sumOfSquares) / float(m_blockLength)));
    m_blockPeaks.push_back(m_peak);
    m_sumOfSquares = 0;
    m_peak = 0;
    m_filled = 0;
}

std::optional<DR14Analyzer::Result> DR14Meter::result() const
{
    const size_t blocks = m_blockRms.size();
    if (blocks == 0 || m_nonFinite)
        return std::nullopt;

    std::vector<float> rms = m_blockRms;
    std::sort(rms.begin(), rms.end());
    const size_t top = blocks >= 5 ? blocks / 5 : 1;
    float sum = 0;
    for (size_t i = blocks - top; i < blocks; ++i)
        sum += rms[i];
    const float meanRms = sum / float(top);

    std::vector<float> peaks = m_blockPeaks;
    std::sort(peaks.begin(), peaks.end());
    const float secondPeak = blocks >= 2 ? peaks[blocks - 2] : peaks[0];

    if (!(meanRms > 0) || !(secondPeak > 0))
        return std::nullopt;
    const float dr = -20.0f * std::log10(meanRms / secondPeak);
    if (!std::isfinite(dr))
        return std::nullopt;
    return DR14Analyzer::Result{int(std::clamp(std::lround(dr), 0L, 99L)), 20.0f * std::log10(secondPeak),
                       20.0f * std::log10(meanRms)};
}
