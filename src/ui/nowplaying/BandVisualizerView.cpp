/*
 * Feeds SpectrumBands from samples. After each tick or sample block, it compares the subclass's
 * drawn state with the state at the last redraw, so update() runs only on a visible change.
 */
#include "ui/nowplaying/BandVisualizerView.h"

#include <algorithm>
#include <cmath>

BandVisualizerView::BandVisualizerView(qsizetype bandCount, bool holdsPeaks, QWidget *parent)
    : SampleFeedView(parent), m_bands(bandCount, holdsPeaks)
{
}

void BandVisualizerView::setSmoothBands(const QList<float> &bands)
{
    m_bands.setSmoothBands(bands);
    redraw();
}

bool BandVisualizerView::applySamples(const QList<float> &samples)
{
    m_bands.advance(samples);
    return redrawIfChanged();
}

qint32 BandVisualizerView::levelCode(float level, qreal steps)
{
    // Written as !(level > 0) so that a NaN level codes as nothing drawn, the same as zero or a
    // negative level.
    if (!(level > 0))
        return 0;
    return 1 + qint32(std::lround(std::min(qreal(level), 1.0) * steps));
}

void BandVisualizerView::redraw()
{
    m_drawn.clear();
    appendDrawnState(m_drawn);
    update();
}

bool BandVisualizerView::redrawIfChanged()
{
    m_next.clear(); // keeps its room
    appendDrawnState(m_next);
    if (m_next == m_drawn)
        return false;
    // After the swap, m_next holds the old state, and the next frame's clear() reuses that storage
    // without reallocating.
    m_drawn.swap(m_next);
    update();
    return true;
}

void BandVisualizerView::appeared()
{
    m_bands.reset();
    redraw();
}

void BandVisualizerView::tick(AudioSampleProvider &feed)
{
    m_bands.advance(feed);
    redrawIfChanged();
}
