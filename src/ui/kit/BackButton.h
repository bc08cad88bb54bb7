#pragma once

#include "ui/kit/PlainButton.h"

#include <QString>

// The way back from a page to the one that opened it: a plain button of a "chevron.left" symbol and a
// caption (the page to return to, or "Back"), both in the caption style and the secondary colour, 4 px
// apart. The caption is plain text, on one line; where the room is short it ends in "…", with the whole
// caption in its tooltip. Whoever places it connects `clicked`.
class BackButton : public PlainButton {
    Q_OBJECT

public:
    explicit BackButton(const QString &caption, QWidget *parent = nullptr);
};
