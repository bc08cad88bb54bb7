/*
 * Advances band visualizer state one frame at a time. The frame's samples go into m_window, and
 * step() transforms them only when they differ from the last transformed window, then smooths and
 * optionally holds peaks.
 */
#include "audio/SpectrumBands.h"

#include "audio/AudioSampleProvider.h"
#include "audio/BandSmoothing.h"

#include <algorithm>

SpectrumBands::SpectrumBands(qsizetype bandCount, bool holdsPeaks)
    : m_bandCount(std::max<qsizetype>(bandCount, 0)), m_holdsPeaks(holdsPeaks)
{
}

void SpectrumBands::reset()
{
    m_smooth.fill(0.0f, m_bandCount);
    if (m_holdsPeaks)
        m_peaks.fill(0.0f, m_bandCount);
}

void SpectrumBands::advance(AudioSampleProvider &feed)
{
    feed.readAccumulatedSamplesInto(m_window);
    step();
}

void SpectrumBands::advance(std::span<const float> samples)
{
    m_window.resize(qsizetype(samples.size()));
    std::copy(samples.begin(), samples.end(), m_window.begin());
    step();
}

void SpectrumBands::step()
{
    if (!m_levelsKnown || m_window != m_levelsWindow) {
        m_workspace.compute(m_window, m_bandCount, m_levels);
        m_levelsKnown = true;
        // The swap moves this frame's samples into m_levelsWindow without copying, and the old
        // buffer is overwritten next frame.
        m_levelsWindow.swap(m_window);
    }
    BandSmoothing::smooth(m_smooth, m_levels);
    if (m_holdsPeaks)
        BandSmoothing::holdPeaks(m_peaks, m_smooth);
}
