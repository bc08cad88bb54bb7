#pragma once

#include "platform/SystemColors.h"

#include <QAbstractButton>
#include <QColor>

#include <optional>

class QHBoxLayout;

// A plain-style button whose label is made of other widgets (a symbol and a number, a badge, a text): no
// frame, the pointing hand while hovered. The label's widgets take no
// clicks of their own, so the whole button is one target. An optional background fills a rounded
// rectangle behind the label; an optional outline strokes one, 1 px wide. A text label (OneLineLabel) that
// the room given to the button cuts with "…" shows its whole text in the button's tooltip.
class PlainButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PlainButton(QWidget *parent = nullptr);

    // The label's row (no margins, no spacing until set); add the label's widgets here.
    QHBoxLayout *labelRow() const { return m_row; }
    void addLabelWidget(QWidget *widget);

    // Padding around the label, in px.
    void setPadding(int horizontal, int vertical);
    // A rounded rectangle of this colour behind the label; an invalid colour removes it.
    void setBackground(const QColor &color, qreal cornerRadius);
    // A rounded rectangle outlined 1 px wide in this colour (taken from the palette when painted).
    void setOutline(SystemColor color, qreal cornerRadius);

    QSize sizeHint() const override;
    // As small as its label's widgets allow: a label of text that ends in "…" lets it narrow.
    QSize minimumSizeHint() const override;

protected:
    // Without a tooltip of its own, a button whose text label is cut shows the whole text as its tooltip
    // (its label's widgets take no events, the tooltip's included).
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void checkStateSet() override {}

private:
    QHBoxLayout *m_row;
    QColor m_background;
    std::optional<SystemColor> m_outline;
    qreal m_cornerRadius = 0;
};
