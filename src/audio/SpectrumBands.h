#pragma once

#include "audio/SpectrumComputer.h"

#include <QList>

#include <span>

class AudioSampleProvider;

// What a band visualizer keeps from frame to frame: the smoothed band levels and, for the spectrum,
// the peak markers (BandSmoothing), moved on by one frame of samples at a time.
//
// A frame allocates nothing: the window, the levels and the transform's arrays are kept between
// frames. A frame whose window is the one before (the feed had nothing new) reuses its levels
// instead of transforming the same samples again; the smoothing still moves on.
class SpectrumBands {
public:
    SpectrumBands(qsizetype bandCount, bool holdsPeaks);

    qsizetype bandCount() const { return m_bandCount; }
    const QList<float> &smoothBands() const { return m_smooth; }
    const QList<float> &peakBands() const { return m_peaks; }
    // The samples of the latest frame.
    const QList<float> &samples() const { return m_levelsWindow; }
    void setSmoothBands(const QList<float> &bands) { m_smooth = bands; }
    void setPeakBands(const QList<float> &peaks) { m_peaks = peaks; }

    // Zero levels (and peaks), as when a view appears.
    void reset();
    // One frame on the feed's latest 2,048 samples.
    void advance(AudioSampleProvider &feed);
    // One frame on a block of samples.
    void advance(std::span<const float> samples);

private:
    // Moves the levels on from the samples in m_window.
    void step();

    qsizetype m_bandCount;
    bool m_holdsPeaks;
    SpectrumComputer::Workspace m_workspace;
    QList<float> m_window;       // this frame's samples
    QList<float> m_levelsWindow; // the samples m_levels were computed from
    bool m_levelsKnown = false;
    QList<float> m_levels;
    QList<float> m_smooth;
    QList<float> m_peaks;
};
