#pragma once

#include "platform/SystemColors.h"
#include "platform/TextStyles.h"

#include <QLabel>

#include <optional>

// A label in a text style and a foreground style or system colour ("caption, bold, secondary"). The
// colour is taken again from the surrounding palette whenever that changes, so it follows dark and
// light palettes. Its text is plain text ("<b>Live</b>" shows as written) unless setTextFormat says
// otherwise.
//
// A plain text on one line (no wrapping, no line break, not selectable) is as high as its font's accented
// capitals need (LineRoom) and is drawn with room for them above the font's ascent, so "Í" never reads "İ".
class TextLabel : public QLabel {
    Q_OBJECT

public:
    explicit TextLabel(const QString &text = {}, TextStyle style = TextStyle::Body,
                       TextStyles::FontOptions options = {}, SystemColor color = SystemColor::Primary,
                       QWidget *parent = nullptr);

    // A label that shows its text as it stands, never as markup (for texts that come from files or the web).
    static TextLabel *plain(const QString &text, TextStyle style, TextStyles::FontOptions options,
                            SystemColor color, QWidget *parent);

    void setTextStyle(TextStyle style, TextStyles::FontOptions options = {});
    void setColor(SystemColor color);
    SystemColor colorRole() const { return m_color; }
    // A fixed colour in place of the system colour, for text over a picture of its own (not the palette).
    void setFixedColor(const QColor &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Whether the label shows one line of plain text, which it draws itself.
    bool showsOneLine() const;
    // Draws `shown` as the label's one line in `area`, by the label's alignment, accents whole.
    void drawOneLine(QPainter &painter, const QRect &area, const QString &shown) const;

private:
    void applyColor();

    SystemColor m_color;
    std::optional<QColor> m_fixedColor;
    bool m_applying = false;
};
