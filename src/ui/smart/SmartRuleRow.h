#pragma once

#include "core/SmartRule.h"

#include <QUuid>
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class SmartPlaylistEditor;
class SymbolButton;
class TextLabel;

// One rule of the selected smart playlist, left to right: the field picker (110 points, every field),
// the operator picker (120 points, the field's operators), the "value" field (at least 80 points), while
// the operator is "between" an en dash and the "to" field (60 points), and, while the playlist has two
// rules or more, the button that removes the rule. Each change goes to the editor at once, for the rule
// at the row's position. A stored operator the field does not offer (for instance "yes") shows as an
// extra entry under its own label that cannot be picked again. Where the row is too narrow for all of
// that on one line, the pickers stand on the first line and the rest on a second.
class SmartRuleRow : public QWidget {
    Q_OBJECT

public:
    SmartRuleRow(SmartPlaylistEditor *editor, QWidget *parent = nullptr);

    // Shows the rule at position `index`; `removable` shows the remove button.
    void setRule(const SmartRule &rule, qsizetype index, bool removable);
    QUuid ruleId() const { return m_rule.id; }

    QComboBox *operatorPicker() const { return m_operator; }
    QLineEdit *valueField() const { return m_value; }
    QLineEdit *secondValueField() const { return m_value2; }
    SymbolButton *removeButton() const { return m_remove; }
    bool isOnTwoLines() const { return m_twoLines; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fillOperators();
    // The width the row takes on one line, with the parts it shows now.
    int oneLineWidth() const;
    void arrange(bool twoLines);

    SmartPlaylistEditor *m_editor;
    SmartRule m_rule;
    qsizetype m_index = 0;
    QComboBox *m_field = nullptr;
    QComboBox *m_operator = nullptr;
    QLineEdit *m_value = nullptr;
    TextLabel *m_dash = nullptr;
    QLineEdit *m_value2 = nullptr;
    SymbolButton *m_remove = nullptr;
    QHBoxLayout *m_firstLine = nullptr;
    QHBoxLayout *m_secondLine = nullptr;
    bool m_twoLines = false;
};
