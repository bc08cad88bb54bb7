#include "ui/nowplaying/BandVisualizerView.h"

#include "audio/AudioSampleProvider.h"
#include "audio/BandSmoothing.h"
#include "audio/SpectrumComputer.h"

#include <algorithm>

BandVisualizerView::BandVisualizerView(qsizetype bandCount, QWidget *parent)
    : SampleFeedView(parent)
    , m_bandCount(std::max<qsizetype>(bandCount, 0))
{
}

void BandVisualizerView::setSmoothBands(const QList<float> &bands)
{
    m_smoothBands = bands;
    update();
}

void BandVisualizerView::applySamples(const QList<float> &samples)
{
    BandSmoothing::smooth(m_smoothBands, SpectrumComputer::compute(samples, m_bandCount));
    smoothed();
    update();
}

void BandVisualizerView::appeared()
{
    m_smoothBands = QList<float>(m_bandCount, 0.0f);
}

void BandVisualizerView::tick(AudioSampleProvider &feed)
{
    applySamples(feed.getAccumulatedSamples());
}
