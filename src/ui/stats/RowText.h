#pragma once

#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/kit/PaintedTexts.h"

#include <QColor>
#include <QFont>
#include <QLayoutItem>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// One line of text that a row lays out like a label but paints itself: a layout item with the sizes a
// TextLabel (Fit::Whole: its whole width, no less) or a OneLineLabel (Fit::Elided: its whole width, giving
// way down to a few characters and cut with "…") would ask for, and drawn where the layout puts it, left
// and vertically centred (or as setTextAlignment says), in its style and system colour. A row of many texts
// then is one widget, shown, laid out and painted once instead of once per text.
class RowText : public QLayoutItem {
public:
    enum class Fit { Whole, Elided };

    RowText(TextStyle style, TextStyles::FontOptions options, SystemColor colour, Fit fit,
            Qt::Alignment alignment = {});
    // In a font of its own rather than a text style.
    RowText(const QFont &font, SystemColor colour, Fit fit, Qt::Alignment alignment = {});

    QString text() const { return m_text; }
    // Takes the new text; the owner updates its layout and repaints.
    void setText(const QString &text);
    // The text as drawn at the current width.
    QString shownText() const;
    // The text as drawn, its place and the width it takes there.
    PaintedTexts::Text painted() const;
    // Exactly `width` wide, as a label given a fixed width.
    void setFixedWidth(int width);
    // Where the text sits in its place; left and vertically centred unless set.
    void setTextAlignment(Qt::Alignment alignment) { m_textAlignment = alignment; }
    // A colour of its own in place of the system colour (the theme's accent, say).
    void setFixedColour(const QColor &colour) { m_fixedColour = colour; }

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool isEmpty() const override { return false; }
    void setGeometry(const QRect &rect) override;
    QRect geometry() const override { return m_geometry; }

    // Draws the text in its place, in the colour its role has in `palette` (the row's).
    void paint(QPainter &painter, const QPalette &palette) const;

private:
    // Whether the text is drawn on one line (a text of several lines is drawn as written).
    bool oneLine() const;

    QFont m_font;
    SystemColor m_colour;
    Fit m_fit;
    std::optional<QColor> m_fixedColour;
    Qt::Alignment m_textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    int m_fixedWidth = -1;
    QString m_text;
    QSize m_hint;
    QRect m_geometry;
};

// A widget whose layout holds RowTexts that it paints: the row or column of a card with several texts.
class TextPane : public QWidget, public PaintedTexts {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Paints `text`, which the caller puts in this widget's layout (or one nested in it).
    void addText(RowText *text) { m_texts.append(text); }
    // After a text has changed: the layouts take in its size and the pane repaints.
    void textsChanged();

    QList<PaintedTexts::Text> paintedTexts() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<RowText *> m_texts; // owned by the layouts
};
