#pragma once

#include <QList>
#include <QRect>
#include <QString>

// A widget that paints texts itself, rather than through label widgets of its own, says what it paints
// and where, so that what reads a page's labels (the layout checks of the tests, an accessibility walk)
// can read these texts too. Found on a widget with dynamic_cast.
class PaintedTexts {
public:
    struct Text {
        QString text;       // the whole text
        QString shown;      // as painted: the whole text, or cut with "…"
        QRect rect;         // where it is painted, in the widget's coordinates
        int shownWidth = 0; // the width the shown text takes in its font

        bool operator==(const Text &) const = default;
    };

    virtual ~PaintedTexts() = default;

    // The texts painted at the widget's present size, empty ones left out.
    virtual QList<Text> paintedTexts() const = 0;
};
