#pragma once

#include <QScrollBar>

// A scroll bar that the style draws in bands of a few rows (see BandedFill): a scroll bar as high as a page
// is otherwise a fill of a span a row that the painter hands out to other threads and waits for. The bar
// keeps QScrollBar's own painting and state (the part under the pointer, the part pressed); only its style
// is wrapped, so that each band is drawn into a picture of its own, where no clip the style sets can reach
// past it, and shown at once. What does not move with the slider (the groove, the arrows) is drawn once for
// each look and kept, so that a scroll draws again only the bands the slider is in. The look is the style's
// own.
class BandedScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit BandedScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);
};
