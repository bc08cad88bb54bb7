#pragma once

#include "ui/kit/SymbolLook.h"

#include <QAbstractButton>

// A plain button that is only a symbol: no frame or background, dimmed while pressed, the pointing
// hand while hovered. Sized like text of a text style or a fixed size in points.
class SymbolButton : public QAbstractButton, public SymbolLook {
    Q_OBJECT

public:
    explicit SymbolButton(const QString &symbol, TextStyle style = TextStyle::Body,
                          QWidget *parent = nullptr);

    QColor color() const { return colorIn(palette()); }
    QSize sizeHint() const override { return QSize(side(), side()); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void lookChanged() override;
};
