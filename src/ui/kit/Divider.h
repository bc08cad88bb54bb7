#pragma once

#include <QFrame>

// A full-width separator line in the palette's mid colour, as sections and headers are divided.
class Divider : public QFrame {
    Q_OBJECT

public:
    explicit Divider(QWidget *parent = nullptr);

    // A divider in a box of its own that indents it by `indent` px from the leading edge.
    static QWidget *indented(int indent, QWidget *parent = nullptr);
};
