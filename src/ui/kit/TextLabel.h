#pragma once

#include "platform/SystemColors.h"
#include "platform/TextStyles.h"

#include <QLabel>

#include <optional>

// A label in a text style and a foreground style or system colour ("caption, bold, secondary"). The
// colour is taken again from the surrounding palette whenever that changes, so it follows dark and
// light palettes. Its text is plain text ("<b>Live</b>" shows as written) unless setTextFormat says
// otherwise.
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

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColor();

    SystemColor m_color;
    std::optional<QColor> m_fixedColor;
    bool m_applying = false;
};
