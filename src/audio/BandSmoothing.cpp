/*
 * Per-frame updates of band levels, made in place on the caller's lists; smooth runs first, then
 * holdPeaks reads its result.
 */
#include "audio/BandSmoothing.h"

#include <algorithm>

namespace BandSmoothing {

void smooth(QList<float> &smoothBands, const QList<float> &levels)
{
    const qsizetype count = std::min(smoothBands.size(), levels.size());
    float *smooth = smoothBands.data(); // detached once, not at every element
    const float *fresh = levels.constData();
    for (qsizetype i = 0; i < count; ++i) {
        const float level = fresh[i];
        float &current = smooth[i];
        // Starting from 0.5, a level of 1.0 gives 0.9 and a level of 0 gives 0.325.
        current = level > current ? 0.8f * level + 0.2f * current : 0.35f * level + 0.65f * current;
    }
}

void holdPeaks(QList<float> &peakBands, const QList<float> &smoothBands)
{
    const qsizetype count = std::min(smoothBands.size(), peakBands.size());
    float *peaks = peakBands.data();
    const float *smooth = smoothBands.constData();
    for (qsizetype i = 0; i < count; ++i) {
        float &peak = peaks[i];
        // A peak of 0.5 over a smoothed level of 0.3 sinks to 0.488, and a peak never goes below
        // 0.
        peak = smooth[i] > peak ? smooth[i] : std::max(peak - 0.012f, 0.0f);
    }
}

} // namespace BandSmoothing
