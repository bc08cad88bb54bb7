/*
 * Builds the smart-playlist tab and keeps its layout in step with the editor and the tab's width.
 * The constructor creates one SmartPlaylistEditor over the shared store and hands it to the list
 * and the rule editor. Through resultsChanged, it also feeds the results pane. The editor's
 * selection and playlist signals pick the right-hand page. A resize flips the splitter between
 * side by side and stacked, and arrange acts only when that choice changes.
 */
#include "ui/smart/SmartPlaylistView.h"

#include "core/SmartPlaylistStore.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/Divider.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"
#include "ui/smart/SmartPlaylistEditor.h"
#include "ui/smart/SmartPlaylistList.h"
#include "ui/smart/SmartResultsPane.h"
#include "ui/smart/SmartRuleEditor.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

// m_editor is made in the initialiser list because the list and the rule editor built below both
// take it.
SmartPlaylistView::SmartPlaylistView(PlayerViewModel *vm, QWidget *parent)
    : QWidget(parent), m_editor(new SmartPlaylistEditor(vm, SmartPlaylistStore::shared(), this))
{
    setObjectName(QStringLiteral("smartPlaylistView"));
    auto *layout = bareRow(this);
    auto *split = new QSplitter(Qt::Horizontal, this);
    m_split = split;
    split->setChildrenCollapsible(false);
    layout->addWidget(split);

    m_list = new SmartPlaylistList(m_editor, split);
    split->addWidget(m_list);

    // The stack must exist before buildPlaceholder, which parents the placeholder to it; the
    // placeholder is page one and the editor pane page two.
    m_rightPane = new QStackedWidget(split);
    m_placeholder = buildPlaceholder();
    m_rightPane->addWidget(m_placeholder);
    m_editorPane = new QWidget(m_rightPane);
    auto *column = bareColumn(m_editorPane, 0);
    m_ruleEditor = new SmartRuleEditor(m_editor, m_editorPane);
    column->addWidget(m_ruleEditor);
    auto *divider = new Divider(m_editorPane);
    column->addWidget(divider);
    m_results = new SmartResultsPane(m_editorPane);
    column->addWidget(m_results, 1);
    m_rightPane->addWidget(m_editorPane);
    split->addWidget(m_rightPane);
    // Extra width goes to the right pane while the list keeps its size. setSizes gives a 1:4
    // start, and QSplitter spreads any difference from the real width in that proportion.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 800});

    connect(m_editor, &SmartPlaylistEditor::selectionChanged, this, &SmartPlaylistView::updateRightPane);
    connect(m_editor, &SmartPlaylistEditor::playlistsChanged, this, &SmartPlaylistView::updateRightPane);
    connect(m_editor, &SmartPlaylistEditor::resultsChanged, this,
            [this] { m_results->setTracks(m_editor->results()); });
    // Chooses the first page from the editor's current selection, since no signal has fired yet.
    updateRightPane();
    m_editor->loadPlayCounts();
}

bool SmartPlaylistView::showsPlaceholder() const
{
    return m_rightPane->currentWidget() == m_placeholder;
}

QWidget *SmartPlaylistView::buildPlaceholder()
{
    auto *placeholder = new QWidget(m_rightPane);
    placeholder->setObjectName(QStringLiteral("smartPlaceholder"));
    auto *column = new QVBoxLayout(placeholder);
    column->addStretch(1);
    auto *symbol = new SymbolLabel(QStringLiteral("text.badge.plus"), TextStyle::Body, placeholder);
    symbol->setPointSize(40);
    symbol->setColor(SystemColor::Tertiary);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto *text = new TextLabel(QStringLiteral("Select or create a smart playlist"), TextStyle::Headline, {},
                               SystemColor::Secondary, placeholder);
    text->setAlignment(Qt::AlignCenter);
    // A narrow pane breaks the line between words rather than cutting it at both ends.
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
    return placeholder;
}

bool SmartPlaylistView::isStacked() const
{
    return m_split->orientation() == Qt::Vertical;
}

void SmartPlaylistView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(width() < sideBySideWidth);
}

void SmartPlaylistView::arrange(bool stacked)
{
    // Leaves the splitter alone when nothing changes, so a size the user dragged survives ordinary
    // resizes; at width 499 the view stacks, at 500 it stands side by side.
    if (stacked == isStacked())
        return;
    m_split->setOrientation(stacked ? Qt::Vertical : Qt::Horizontal);
    m_list->setStacked(stacked);
    m_split->setSizes(stacked ? QList<int>{160, 800} : QList<int>{200, 800});
}

void SmartPlaylistView::updateRightPane()
{
    // Shows the editor pane while selectedIndex() tests true, otherwise the placeholder.
    m_rightPane->setCurrentWidget(m_editor->selectedIndex() ? m_editorPane : m_placeholder);
}
