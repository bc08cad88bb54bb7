/*
 * Maps each VisualizerMode to the label it is offered under and back again; fromRawValue tries
 * every mode of allCases in turn, so a mode left out of that list can never be read back.
 */
#include "audio/VisualizerMode.h"

namespace VisualizerModes {

QString rawValue(VisualizerMode mode)
{
    switch (mode) {
    case VisualizerMode::Oscilloscope:
        return QStringLiteral("Oscilloscope");
    case VisualizerMode::Spectrum:
        return QStringLiteral("Spectrum");
    case VisualizerMode::Circular:
        return QStringLiteral("Circular");
    }
    return {};
}

std::optional<VisualizerMode> fromRawValue(const QString &raw)
{
    for (VisualizerMode mode : allCases()) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

QList<VisualizerMode> allCases()
{
    return {VisualizerMode::Oscilloscope, VisualizerMode::Spectrum, VisualizerMode::Circular};
}

} // namespace VisualizerModes
