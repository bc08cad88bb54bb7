#pragma once

#include <QtGlobal>

#include <algorithm>
#include <optional>

// A track's DR as the track views show it: only a value of 1 or more is shown (none and 0 mean
// unmeasured); an absurdly large value is held at 999 so the display rules' integers never overflow.
namespace ShownDR {

inline bool isShown(const std::optional<qint64> &dr)
{
    return dr && *dr >= 1;
}

// The value to show; only meaningful when isShown().
inline int value(const std::optional<qint64> &dr)
{
    return int(std::clamp<qint64>(dr.value_or(0), 0, 999));
}

} // namespace ShownDR
