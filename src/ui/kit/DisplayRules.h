#pragma once

#include "platform/SystemColors.h"

#include <QString>

// Display rules that views all over the program share, so a DR value or a format reads the same
// everywhere. Durations are Text::durationText.
namespace DisplayRules {

// The DR colour scale: 14 and above green, 10-13 yellow, 7-9 orange, below 7 red. Whether a missing
// or sub-1 value is shown at all is the view's choice.
SystemColor drColor(int dr);

// "DR" and the value, no space: "DR12".
QString drBadgeText(int dr);

// How much of a DR bar is filled: min(dr / 20, 1), never below 0.
double drBarFraction(int dr);

// The colour of a format text such as "FLAC" or "DSF / FLAC", first match wins on the upper-cased text:
// DSF, DFF or DSD green; FLAC, WAV or AIFF blue; MQA purple; MP3 or AAC orange; otherwise secondary.
SystemColor formatColor(const QString &format);

} // namespace DisplayRules
