#pragma once

#include <QFrame>

// A full-width separator line in the palette's mid colour, as sections and headers are divided.
class Divider : public QFrame {
    Q_OBJECT

public:
    explicit Divider(QWidget *parent = nullptr);
};
