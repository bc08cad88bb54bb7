/*
 * Builds one rule row out of two pickers, two value fields, a dash and a remove button, and sends
 * each user edit to the editor along with the row's current position m_index. setRule() is how the
 * row learns its rule. It refreshes the pickers and fields without sending anything back, shows
 * the dash and second field only for Between, and re-arranges the row. arrange() moves the same
 * widgets between one line and two by emptying both layouts and refilling them. Both resizeEvent
 * and setRule choose the arrangement by comparing the width with oneLineWidth(), so the choice
 * follows whichever parts are visible at that moment.
 */
#include "ui/smart/SmartRuleRow.h"

#include "ui/kit/BareLayouts.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/smart/SmartPlaylistEditor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>

SmartRuleRow::SmartRuleRow(SmartPlaylistEditor *editor, QWidget *parent) : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("ruleRow"));
    const QFont caption = TextStyles::font(TextStyle::Caption);
    auto *lines = bareColumn(this, 6);
    m_firstLine = bareRow(6);
    m_secondLine = bareRow(6);
    lines->addLayout(m_firstLine);
    lines->addLayout(m_secondLine);

    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("field"));
    m_field->setFont(caption);
    m_field->setFixedWidth(110);
    for (const SmartField field : SmartFields::allCases())
        m_field->addItem(SmartFields::rawValue(field), int(field));
    // activated fires only when the user picks an item, not on setCurrentIndex. m_index is read
    // when the signal fires, so a row that a later setRule gave a new position reports that
    // position.
    connect(m_field, &QComboBox::activated, this,
            [this](int index) { m_editor->setField(m_index, SmartField(m_field->itemData(index).toInt())); });

    m_operator = new QComboBox(this);
    m_operator->setObjectName(QStringLiteral("operator"));
    m_operator->setFont(caption);
    m_operator->setFixedWidth(120);
    connect(m_operator, &QComboBox::activated, this, [this](int index) {
        m_editor->setOperator(m_index, SmartOperator(m_operator->itemData(index).toInt()));
    });

    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("value"));
    m_value->setFont(caption);
    m_value->setPlaceholderText(QStringLiteral("value"));
    m_value->setMinimumWidth(80);
    // textEdited, unlike textChanged, is not emitted by setText, so setRule refreshing the field
    // does not send the value back to the editor.
    connect(m_value, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_editor->setValue(m_index, text); });

    m_dash = new TextLabel(QStringLiteral("\u2013"), TextStyle::Caption, {}, SystemColor::Secondary, this);
    m_value2 = new QLineEdit(this);
    m_value2->setObjectName(QStringLiteral("value2"));
    m_value2->setFont(caption);
    m_value2->setPlaceholderText(QStringLiteral("to"));
    m_value2->setFixedWidth(60);
    connect(m_value2, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_editor->setValue2(m_index, text); });

    m_remove = new SymbolButton(QStringLiteral("minus.circle.fill"), TextStyle::Caption, this);
    m_remove->setObjectName(QStringLiteral("removeRule"));
    m_remove->setColor(SystemColors::withOpacity(SystemColors::color(SystemColor::Red), 0.6));
    m_remove->setToolTip(QStringLiteral("Remove rule"));
    connect(m_remove, &QAbstractButton::clicked, this, [this] { m_editor->removeRule(m_index); });

    // However narrow, the two pickers side by side; the row stands its parts on two lines below its
    // one-line width.
    setMinimumWidth(m_field->width() + m_firstLine->spacing() + m_operator->width());
    // m_twoLines starts out true so that arrange(false) gets past its early return and places
    // every part on the first line. With the default false the call would do nothing and both
    // layouts would stay empty.
    m_twoLines = true;
    arrange(false);
}

int SmartRuleRow::oneLineWidth() const
{
    // For example, the pickers and the value field's minimum give 110 + 120 + 80 = 310 over three
    // parts. With the remove button showing, its hint is added, and four parts leave three gaps of
    // the first line's spacing.
    int width = m_field->width() + m_operator->width() + m_value->minimumWidth();
    int parts = 3;
    for (const QWidget *part : {static_cast<const QWidget *>(m_dash), static_cast<const QWidget *>(m_value2),
                                static_cast<const QWidget *>(m_remove)}) {
        // isHidden, not isVisible, so the measure holds even before the row is on screen:
        // setVisible(false) in setRule marks a part hidden either way.
        if (!part->isHidden()) {
            width += part->sizeHint().width();
            ++parts;
        }
    }
    return width + (parts - 1) * m_firstLine->spacing();
}

void SmartRuleRow::arrange(bool twoLines)
{
    // The early return keeps repeated resizes from tearing down and rebuilding identical layouts.
    if (twoLines == m_twoLines)
        return;
    m_twoLines = twoLines;
    for (QHBoxLayout *line : {m_firstLine, m_secondLine}) {
        // takeAt(0) empties the line until it returns null. Deleting the item leaves the widget a
        // child of the row, so it can be added again below.
        while (QLayoutItem *item = line->takeAt(0))
            delete item; // the layout's hold on a part, not the part
    }
    m_firstLine->addWidget(m_field);
    m_firstLine->addWidget(m_operator);
    QHBoxLayout *rest = twoLines ? m_secondLine : m_firstLine;
    // The value field takes the leftover width. The dash and second field are always added, so
    // they already have their place when setRule shows them.
    rest->addWidget(m_value, 1);
    rest->addWidget(m_dash);
    rest->addWidget(m_value2);
    rest->addWidget(m_remove);
    // In two-line mode the stretch keeps the pickers at the leading edge of the first line.
    if (twoLines)
        m_firstLine->addStretch(1);
}

void SmartRuleRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(width() < oneLineWidth());
}

void SmartRuleRow::setRule(const SmartRule &rule, qsizetype index, bool removable)
{
    // A count of 0 means the picker was never filled: on the first call m_rule is still
    // default-built and could compare equal to the incoming rule.
    const bool operatorsChanged =
        rule.field != m_rule.field || rule.op != m_rule.op || m_operator->count() == 0;
    m_rule = rule;
    m_index = index;
    {
        // Blocked so that selecting the field here emits nothing.
        const QSignalBlocker blocker(m_field);
        m_field->setCurrentIndex(m_field->findData(int(rule.field)));
    }
    if (operatorsChanged)
        fillOperators();
    // Comparing first leaves the field and its cursor alone when the text already matches; setText
    // would otherwise move the cursor to the end.
    if (m_value->text() != rule.value)
        m_value->setText(rule.value);
    if (m_value2->text() != rule.value2)
        m_value2->setText(rule.value2);
    const bool between = rule.op == SmartOperator::Between;
    m_dash->setVisible(between);
    m_value2->setVisible(between);
    m_remove->setVisible(removable);
    // The visibility changes above alter oneLineWidth(), so the arrangement is chosen again.
    arrange(width() < oneLineWidth());
}

void SmartRuleRow::fillOperators()
{
    // Blocked because clear() and addItem() change the current index, and no signal should go to
    // the editor.
    const QSignalBlocker blocker(m_operator);
    m_operator->clear();
    const QList<SmartOperator> &offered = SmartFields::operators(m_rule.field);
    for (const SmartOperator op : offered)
        m_operator->addItem(SmartOperators::rawValue(op), int(op));
    // An operator the field does not offer is appended as a disabled item. It still shows as the
    // current entry but cannot be picked from the list. The qobject_cast skips the disabling if
    // the model is not a QStandardItemModel.
    if (!offered.contains(m_rule.op)) {
        m_operator->addItem(SmartOperators::rawValue(m_rule.op), int(m_rule.op));
        if (auto *items = qobject_cast<QStandardItemModel *>(m_operator->model()))
            items->item(m_operator->count() - 1)->setEnabled(false);
    }
    // The stored operator is now always among the items, offered or appended, so findData finds
    // it.
    m_operator->setCurrentIndex(m_operator->findData(int(m_rule.op)));
}
