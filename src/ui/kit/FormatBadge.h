#pragma once

#include "ui/kit/ChipLabel.h"

// An album's format ("FLAC", "DSF / FLAC") as a badge: the text in the smallest caption style, bold and
// monospaced, in the format's colour (DisplayRules::formatColor), on a rounded rectangle (radius 3) of that
// colour at 15 % opacity, padded 5 px left and right and 1 px above and below.
class FormatBadge : public ChipLabel {
    Q_OBJECT

public:
    explicit FormatBadge(const QString &format, QWidget *parent = nullptr);
};
