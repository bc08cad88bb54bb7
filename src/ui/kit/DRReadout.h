#pragma once

#include "platform/TextStyles.h"

#include <QWidget>

class DRBar;
class TextLabel;

// A DR value read out in full: "DR12" in a text style, bold and monospaced, in the DR colour with no
// background, beside an 80 x 6 DR bar, centred on one line.
class DRReadout : public QWidget {
    Q_OBJECT

public:
    DRReadout(int dr, TextStyle style, int spacing, QWidget *parent = nullptr);

    TextLabel *text() const { return m_text; }
    DRBar *bar() const { return m_bar; }

private:
    TextLabel *m_text;
    DRBar *m_bar;
};
