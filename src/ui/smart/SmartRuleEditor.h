#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QVBoxLayout;
class ProminentButton;
class SmartPlaylistEditor;
class SmartRuleRow;
class TextLabel;

// The upper half of the editor for the selected smart playlist, top to bottom: its name with, while it
// has results, "Play All (<n>)" at the right (disabled while an earlier run is still sending); "Match"
// all/any "of the following rules:"; one SmartRuleRow per rule; "Add Rule"; and "Limit to" with, while
// the limit is set, its field and "tracks". The limit field takes effect on Return or when it loses the
// focus: empty removes the limit, a refused entry shows the limit again. It follows the editor's state.
class SmartRuleEditor : public QWidget {
    Q_OBJECT

public:
    explicit SmartRuleEditor(SmartPlaylistEditor *editor, QWidget *parent = nullptr);

    // "Play All (<n>)".
    static QString playAllText(qsizetype count);

    TextLabel *nameLabel() const { return m_name; }
    ProminentButton *playAllButton() const { return m_playAll; }
    QList<SmartRuleRow *> ruleRows() const { return m_rows; }
    QCheckBox *limitBox() const { return m_limitBox; }
    QLineEdit *limitField() const { return m_limitField; }

private:
    QWidget *buildHeader();
    QWidget *buildMatchRow();
    QWidget *buildLimitRow();
    void sync();
    void syncRules();
    void syncPlayAll();
    void applyLimitText();

    SmartPlaylistEditor *m_editor;
    TextLabel *m_name = nullptr;
    ProminentButton *m_playAll = nullptr;
    QAbstractButton *m_all = nullptr;
    QAbstractButton *m_any = nullptr;
    QVBoxLayout *m_rulesColumn = nullptr;
    QList<SmartRuleRow *> m_rows;
    QAbstractButton *m_addRule = nullptr;
    QCheckBox *m_limitBox = nullptr;
    QLineEdit *m_limitField = nullptr;
    TextLabel *m_tracksLabel = nullptr;
};
