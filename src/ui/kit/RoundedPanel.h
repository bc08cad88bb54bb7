#pragma once

#include "platform/SystemColors.h"

#include <QWidget>

// A container drawn as a rounded rectangle filled with one system colour at an opacity (a card, a tinted
// note). It paints only its background; the caller gives it a layout and the padding as that layout's
// margins. The fill follows palette changes.
class RoundedPanel : public QWidget {
    Q_OBJECT

public:
    RoundedPanel(SystemColor fill, qreal opacity, qreal cornerRadius, QWidget *parent = nullptr);

    SystemColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SystemColor m_fill;
    qreal m_opacity;
    qreal m_radius;
};
