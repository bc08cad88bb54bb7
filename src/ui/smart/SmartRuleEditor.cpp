/*
 * Edits the selected smart playlist's header, match mode, rules and limit by forwarding each user
 * action to SmartPlaylistEditor, then redraws from the editor's state when it signals. sync
 * refreshes everything from selectedPlaylist(). syncRules reuses rule rows when their ids still
 * match and rebuilds them otherwise. syncPlayAll follows the result count and whether a play-all
 * is running. Widgets call the editor, and only the editor's signals change what the widgets show.
 */
#include "ui/smart/SmartRuleEditor.h"

#include "ui/kit/BareLayouts.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/ProminentButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/smart/SmartActionButton.h"
#include "ui/smart/SmartPlaylistEditor.h"
#include "ui/smart/SmartRuleRow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A checkable segment of the match picker; its object name is its text, "all" or "any".
QToolButton *segment(const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(text);
    button->setCheckable(true);
    button->setFont(TextStyles::font(TextStyle::Caption));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

SmartRuleEditor::SmartRuleEditor(SmartPlaylistEditor *editor, QWidget *parent)
    : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("ruleEditor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(buildHeader());
    column->addWidget(buildMatchRow());
    m_rulesColumn = new QVBoxLayout;
    m_rulesColumn->setSpacing(10);
    column->addLayout(m_rulesColumn);
    m_addRule = new SmartActionButton(QStringLiteral("Add Rule"), QStringLiteral("plus.circle"),
                                      SystemColor::Cyan, this);
    m_addRule->setObjectName(QStringLiteral("addRule"));
    connect(m_addRule, &QAbstractButton::clicked, m_editor, &SmartPlaylistEditor::addRule);
    column->addWidget(m_addRule, 0, Qt::AlignLeft);
    column->addWidget(buildLimitRow());

    // Playlist edits and a new selection redraw everything; results and play-all state touch only
    // the Play All button.
    connect(m_editor, &SmartPlaylistEditor::playlistsChanged, this, &SmartRuleEditor::sync);
    connect(m_editor, &SmartPlaylistEditor::selectionChanged, this, &SmartRuleEditor::sync);
    connect(m_editor, &SmartPlaylistEditor::resultsChanged, this, &SmartRuleEditor::syncPlayAll);
    connect(m_editor, &SmartPlaylistEditor::playAllRunningChanged, this, &SmartRuleEditor::syncPlayAll);
    // Fills the widgets from the current selection before any signal arrives.
    sync();
}

QString SmartRuleEditor::playAllText(qsizetype count)
{
    // For example, 12 results give "Play All (12)".
    return QStringLiteral("Play All (%1)").arg(count);
}

QWidget *SmartRuleEditor::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = bareRow(header);
    m_name = new OneLineLabel({}, TextStyle::Title2, TextStyles::Bold, SystemColor::Primary, header);
    m_name->setObjectName(QStringLiteral("playlistName"));
    row->addWidget(m_name, 1);
    m_playAll = new ProminentButton(playAllText(0), QStringLiteral("play.fill"), header);
    m_playAll->setObjectName(QStringLiteral("playAll"));
    m_playAll->setFont(TextStyles::font(TextStyle::Caption));
    connect(m_playAll, &QAbstractButton::clicked, m_editor, &SmartPlaylistEditor::playAll);
    row->addWidget(m_playAll);
    return header;
}

QWidget *SmartRuleEditor::buildMatchRow()
{
    auto *matchRow = new QWidget(this);
    auto *row = bareRow(matchRow, 4);
    row->addWidget(
        new TextLabel(QStringLiteral("Match"), TextStyle::Caption, {}, SystemColor::Secondary, matchRow));
    auto *picker = new QWidget(matchRow);
    picker->setFixedWidth(100);
    auto *segments = bareRow(picker, 0);
    m_all = segment(QStringLiteral("all"), picker);
    m_any = segment(QStringLiteral("any"), picker);
    // QButtonGroup is exclusive, so checking one segment unchecks the other.
    auto *group = new QButtonGroup(picker);
    group->addButton(m_all);
    group->addButton(m_any);
    segments->addWidget(m_all);
    segments->addWidget(m_any);
    // clicked fires only on user action, so the setChecked calls in sync do not call setMatch
    // back.
    connect(m_all, &QAbstractButton::clicked, this, [this] { m_editor->setMatch(SmartMatch::All); });
    connect(m_any, &QAbstractButton::clicked, this, [this] { m_editor->setMatch(SmartMatch::Any); });
    row->addWidget(picker);
    auto *rules = new TextLabel(QStringLiteral("of the following rules:"), TextStyle::Caption, {},
                                SystemColor::Secondary, matchRow);
    // A narrow editor breaks it between words.
    rules->setWordWrap(true);
    row->addWidget(rules, 1);
    return matchRow;
}

QWidget *SmartRuleEditor::buildLimitRow()
{
    auto *limitRow = new QWidget(this);
    auto *row = bareRow(limitRow, 4);
    m_limitBox = new QCheckBox(QStringLiteral("Limit to"), limitRow);
    m_limitBox->setObjectName(QStringLiteral("limitBox"));
    m_limitBox->setFont(TextStyles::font(TextStyle::Caption));
    // clicked, unlike toggled, is not emitted by setChecked, so sync does not feed the box's state
    // back to the editor.
    connect(m_limitBox, &QCheckBox::clicked, m_editor, &SmartPlaylistEditor::setLimitEnabled);
    row->addWidget(m_limitBox);
    m_limitField = new QLineEdit(limitRow);
    m_limitField->setObjectName(QStringLiteral("limitField"));
    m_limitField->setFont(TextStyles::font(TextStyle::Caption));
    m_limitField->setFixedWidth(60);
    // The text goes to the editor only when editing ends, on Return or loss of focus, not on every
    // keystroke.
    connect(m_limitField, &QLineEdit::editingFinished, this, &SmartRuleEditor::applyLimitText);
    row->addWidget(m_limitField);
    m_tracksLabel =
        new TextLabel(QStringLiteral("tracks"), TextStyle::Caption, {}, SystemColor::Secondary, limitRow);
    row->addWidget(m_tracksLabel);
    row->addStretch(1);
    return limitRow;
}

void SmartRuleEditor::sync()
{
    const std::optional<SmartPlaylist> playlist = m_editor->selectedPlaylist();
    // With no selection the widgets keep their last content.
    if (!playlist)
        return;
    m_name->setText(playlist->name);
    m_all->setChecked(playlist->match == SmartMatch::All);
    m_any->setChecked(playlist->match == SmartMatch::Any);
    syncRules();
    {
        const QSignalBlocker blocker(m_limitBox);
        m_limitBox->setChecked(playlist->limit.has_value());
    }
    // The field and the word "tracks" show only while a limit is set.
    m_limitField->setVisible(playlist->limit.has_value());
    m_tracksLabel->setVisible(playlist->limit.has_value());
    const QString limitText = playlist->limit ? QLocale().toString(*playlist->limit) : QString();
    // A focused field is not overwritten, so a store change does not replace what is being typed;
    // the locale formats the number, for instance with digit grouping.
    if (m_limitField->text() != limitText && !m_limitField->hasFocus())
        m_limitField->setText(limitText);
    syncPlayAll();
}

void SmartRuleEditor::syncRules()
{
    const std::optional<SmartPlaylist> playlist = m_editor->selectedPlaylist();
    const QList<SmartRule> rules = playlist ? playlist->rules : QList<SmartRule>();
    // Rows are kept while they stand for the same rules, so the field being typed in keeps its focus.
    bool sameRows = m_rows.size() == rules.size();
    // Rows match only if each position holds the same rule id; any difference in count, order or
    // id rebuilds all rows.
    for (qsizetype i = 0; sameRows && i < rules.size(); ++i)
        sameRows = m_rows.at(i)->ruleId() == rules.at(i).id;
    if (!sameRows) {
        qDeleteAll(m_rows);
        m_rows.clear();
        for (qsizetype i = 0; i < rules.size(); ++i) {
            auto *row = new SmartRuleRow(m_editor, this);
            m_rulesColumn->addWidget(row);
            m_rows.append(row);
        }
    }
    for (qsizetype i = 0; i < rules.size(); ++i)
        m_rows.at(i)->setRule(rules.at(i), i, rules.size() >= 2);
}

void SmartRuleEditor::syncPlayAll()
{
    const qsizetype count = m_editor->results().size();
    m_playAll->setText(playAllText(count));
    // Hidden with no results and disabled while a play-all runs; updateGeometry lets the row lay
    // out again for the new text width.
    m_playAll->setVisible(count > 0);
    m_playAll->setEnabled(!m_editor->playAllRunning());
    m_playAll->updateGeometry();
}

void SmartRuleEditor::applyLimitText()
{
    // When the editor rejects the text, the field returns to the stored limit, or to empty when
    // there is none.
    if (!m_editor->setLimitText(m_limitField->text())) {
        const std::optional<SmartPlaylist> playlist = m_editor->selectedPlaylist();
        m_limitField->setText(playlist && playlist->limit ? QLocale().toString(*playlist->limit) : QString());
    }
}
