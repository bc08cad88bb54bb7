#pragma once

#include "ui/kit/PlainButton.h"

#include "platform/SystemColors.h"
#include "platform/TextStyles.h"

class TextLabel;

// A text that acts as a link while looking exactly like the plain text beside it: a frameless button
// whose label is the text in a text style and colour, never underlined, with the pointing hand while the
// pointer is over it. A text wider than the room it is given ends in "…", with the whole text in its
// tooltip. Pressing it emits clicked(); what that does is the owner's business.
class ClickableText : public PlainButton {
    Q_OBJECT

public:
    explicit ClickableText(const QString &text, TextStyle style, TextStyles::FontOptions options = {},
                           SystemColor color = SystemColor::Primary, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    TextLabel *label() const { return m_label; }

private:
    TextLabel *m_label;
};
