#pragma once

#include <QList>
#include <QString>

#include <optional>

// The visualizer shown by the full-screen now-playing view. The raw values are the labels under which
// the modes are offered.
enum class VisualizerMode {
    Oscilloscope, // "Oscilloscope"
    Spectrum,     // "Spectrum"
    Circular,     // "Circular"
};

namespace VisualizerModes {

QString rawValue(VisualizerMode mode);
// The mode of a raw value; none for any other text (the match is exact).
std::optional<VisualizerMode> fromRawValue(const QString &raw);
// Every mode, in the order above.
QList<VisualizerMode> allCases();

} // namespace VisualizerModes
