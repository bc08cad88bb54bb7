#pragma once

#include "ui/nowplaying/SampleFeedView.h"

#include <QList>

// The base of the visualizers that draw band levels (spectrum and circle): every frame it takes the
// latest 2,048 samples, computes bandCount() band levels (SpectrumComputer) and moves the smoothed
// levels towards them (BandSmoothing). Each appearance starts again from zero levels.
class BandVisualizerView : public SampleFeedView {
    Q_OBJECT
public:
    qsizetype bandCount() const { return m_bandCount; }
    QList<float> smoothBands() const { return m_smoothBands; }
    // Replaces the smoothed levels (as after some frames) and redraws.
    void setSmoothBands(const QList<float> &bands);

    // One frame's work on a block of samples.
    void applySamples(const QList<float> &samples);

protected:
    BandVisualizerView(qsizetype bandCount, QWidget *parent);

    // Called after each smoothing step, before the redraw.
    virtual void smoothed() {}
    void appeared() override;
    void tick(AudioSampleProvider &feed) override;

private:
    qsizetype m_bandCount;
    QList<float> m_smoothBands;
};
