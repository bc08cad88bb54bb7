#pragma once

#include "audio/SpectrumBands.h"
#include "ui/nowplaying/SampleFeedView.h"

#include <QList>

// The base of the visualizers that draw band levels (spectrum and circle): every frame it takes the
// latest 2,048 samples, computes bandCount() band levels and moves the smoothed levels (and, for the
// spectrum, the peaks) towards them (SpectrumBands). Each appearance starts again from zero levels.
//
// A frame asks for a redraw only when the picture would change: each view reduces its levels to what
// it draws, in steps a viewer can tell apart (a quarter of a pixel, one step of colour, a marker that
// appears or goes), and the view is redrawn when that differs from what was drawn last. Bands that
// settle, or keep silent, cost no drawing.
class BandVisualizerView : public SampleFeedView {
    Q_OBJECT
public:
    qsizetype bandCount() const { return m_bands.bandCount(); }
    QList<float> smoothBands() const { return m_bands.smoothBands(); }
    // Replaces the smoothed levels (as after some frames) and redraws.
    void setSmoothBands(const QList<float> &bands);

    // One frame's work on a block of samples. True when it asked for a redraw.
    bool applySamples(const QList<float> &samples);

protected:
    BandVisualizerView(qsizetype bandCount, bool holdsPeaks, QWidget *parent);

    const SpectrumBands &bands() const { return m_bands; }
    SpectrumBands &bands() { return m_bands; }
    // What the view draws of its levels, as numbers that differ exactly when the picture does;
    // appended to `state`.
    virtual void appendDrawnState(QList<qint32> &state) const = 0;
    // A level's code at `steps` distinguishable steps from 0 to full height: 0 for nothing drawn, and
    // 1 + the rounded step for any level above 0 (levels past 1 are drawn as 1).
    static qint32 levelCode(float level, qreal steps);
    // Asks for a redraw now, whatever the levels.
    void redraw();

    void appeared() override;
    void tick(AudioSampleProvider &feed) override;

private:
    // Redraws when what would be drawn differs from what was drawn last. True when it did.
    bool redrawIfChanged();

    SpectrumBands m_bands;
    QList<qint32> m_drawn; // appendDrawnState() at the last redraw
    QList<qint32> m_next;
};
