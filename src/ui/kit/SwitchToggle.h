#pragma once

#include <QCheckBox>

// A check box drawn as a switch: a capsule track, green when on and the tertiary colour when off, with a
// round knob at the end that matches the state. It has no text; the whole switch is the hit area.
class SwitchToggle : public QCheckBox {
    Q_OBJECT

public:
    explicit SwitchToggle(QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(34, 20); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};
