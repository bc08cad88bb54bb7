#pragma once

#include "ui/kit/SymbolLook.h"

#include <QAbstractButton>

#include <utility>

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

// The "‹ ›" pair that steps through what a strip shows: secondary colour, hidden until the strip has more
// than it can show, reached by the Tab key (the keyboard's way to what the strip hides). Named `back` and
// `on` for tests and style sheets.
std::pair<SymbolButton *, SymbolButton *> makeStepArrows(TextStyle style, const QString &back,
                                                         const QString &on, QWidget *parent);
