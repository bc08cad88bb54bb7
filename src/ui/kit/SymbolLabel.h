#pragma once

#include "ui/kit/SymbolLook.h"

#include <QWidget>

// A symbol image in a layout, sized like text of a text style (or a fixed size in points), drawn in a
// system colour or a fixed colour. Follows palette changes by itself.
class SymbolLabel : public QWidget, public SymbolLook {
    Q_OBJECT

public:
    explicit SymbolLabel(const QString &symbol, TextStyle style = TextStyle::Body, QWidget *parent = nullptr);

    QColor color() const { return colorIn(palette()); }
    QSize sizeHint() const override { return QSize(side(), side()); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void lookChanged() override;
};
