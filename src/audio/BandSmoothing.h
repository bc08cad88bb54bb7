#pragma once

#include <QList>

// How the band visualizers follow fresh band levels from one frame to the next (30 frames a second):
// a rising level is taken quickly (0.8 of the new value), a falling one slowly (0.35), and a peak
// marker holds the highest smoothed level and then sinks by 0.012 a frame (0.36 of full height a
// second). Levels are not clamped here; views clamp them to 1 only when drawing.
namespace BandSmoothing {

// Moves smoothBands towards levels, for the indices both lists have.
void smooth(QList<float> &smoothBands, const QList<float> &levels);

// Raises each peak to its smoothed level or lets it sink, for the indices both lists have.
void holdPeaks(QList<float> &peakBands, const QList<float> &smoothBands);

} // namespace BandSmoothing
