#pragma once

#include "ui/kit/ChipLabel.h"

// A marker on a version or edition ("BEST", "CURRENT"): 8 px heavy text in a system colour on a capsule
// of that colour at 15 % opacity, padded 4 px left and right and 1 px above and below.
class MarkerCapsule : public ChipLabel {
    Q_OBJECT

public:
    MarkerCapsule(const QString &text, SystemColor color, QWidget *parent = nullptr);
};
