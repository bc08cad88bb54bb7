#pragma once

#include "platform/SystemColors.h"
#include "platform/TextStyles.h"

#include <QString>
#include <QWidget>

class SymbolLabel;
class TextLabel;

// The line under an action's button that tells how the action ended: a mark in the caption size, then a
// wrapping caption text. A success shows "checkmark.circle.fill" and the text in green; a failure shows the
// failure symbol and the text in the failure colour. Hidden until an outcome is shown.
class OutcomeLine : public QWidget {
    Q_OBJECT

public:
    struct Look {
        QString failureSymbol;
        SystemColor failureColor;
        int spacing = -1;                         // px between the mark and the text; -1 is the style's
        Qt::Alignment markAlignment = {};         // the mark's place beside a text of several lines
        TextStyle markStyle = TextStyle::Caption; // the text size the mark is drawn at
    };

    // `textName` names the text label, for those who look for it.
    OutcomeLine(const Look &look, const QString &textName, QWidget *parent = nullptr);

    void showOutcome(bool success, const QString &text);

private:
    Look m_look;
    SymbolLabel *m_mark;
    TextLabel *m_text;
};
