/*
 * Mirrors the editor's playlists as list rows and passes the user's choices back to it. The three
 * editor signals all lead to rebuild, which blocks the list's signals while it sets the selection,
 * so nothing loops back into the editor. Rows are kept while they stand for the same ids, so an
 * open name field survives rebuilds. A row's selection reaches the editor through takeSelection.
 * The context menu uses the id of the row under the pointer, and right-clicks never change the
 * selection.
 */
#include "ui/smart/SmartPlaylistList.h"

#include "platform/Symbols.h"
#include "platform/TextStyles.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/Divider.h"
#include "ui/smart/SmartActionButton.h"
#include "ui/smart/SmartPlaylistEditor.h"

#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Each row keeps its playlist's id under this role. Rows are matched to playlists through it, and
// selections are turned back into ids through it.
constexpr int idRole = Qt::UserRole + 1;

// The secondary button opens a row's menu without selecting the row: deleting another playlist from
// its menu leaves the one being edited open.
class PlaylistRows : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override
    {
        // Only presses, releases and moves are mouse events here; keyboard and other events keep
        // the default selection behaviour.
        const bool mouse =
            event && (event->type() == QEvent::MouseButtonPress ||
                      event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseMove);
        const auto *pointer = mouse ? static_cast<const QMouseEvent *>(event) : nullptr;
        // button() covers a right press or release, and buttons() covers a drag with only the
        // right button held.
        if (pointer && (pointer->button() == Qt::RightButton || pointer->buttons() == Qt::RightButton))
            return QItemSelectionModel::NoUpdate;
        return QListWidget::selectionCommand(index, event);
    }
};

} // namespace

SmartPlaylistList::SmartPlaylistList(SmartPlaylistEditor *editor, QWidget *parent)
    : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("smartPlaylistList"));
    // The list starts with the side-by-side widths.
    setStacked(false);
    auto *column = bareColumn(this, 0);

    m_list = new PlaylistRows(this);
    m_list->setObjectName(QStringLiteral("playlists"));
    m_list->setFrameShape(QFrame::NoFrame);
    // With CustomContextMenu, a right-click emits customContextMenuRequested, which is handled by
    // showContextMenu.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Row icons are as tall as the caption font's line, the same size as the symbol on the New
    // Playlist button.
    const int side = QFontMetrics(TextStyles::font(TextStyle::Caption)).height();
    m_list->setIconSize(QSize(side, side));
    connect(m_list, &QListWidget::customContextMenuRequested, this, &SmartPlaylistList::showContextMenu);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &SmartPlaylistList::takeSelection);
    column->addWidget(m_list, 1);

    auto *divider = new Divider(this);
    column->addWidget(divider);

    auto *create = new SmartActionButton(QStringLiteral("New Playlist"), QStringLiteral("plus"),
                                         SystemColor::Primary, this);
    create->setObjectName(QStringLiteral("newPlaylist"));
    auto *buttonRow = new QVBoxLayout;
    buttonRow->setContentsMargins(8, 8, 8, 8);
    buttonRow->addWidget(create, 0, Qt::AlignLeft);
    column->addLayout(buttonRow);
    // The button goes straight to the editor; the new row then appears through playlistsChanged
    // and selectionChanged.
    connect(create, &QAbstractButton::clicked, m_editor, &SmartPlaylistEditor::newPlaylist);

    connect(m_editor, &SmartPlaylistEditor::playlistsChanged, this, &SmartPlaylistList::rebuild);
    connect(m_editor, &SmartPlaylistEditor::selectionChanged, this, &SmartPlaylistList::rebuild);
    connect(m_editor, &SmartPlaylistEditor::renamingChanged, this, &SmartPlaylistList::rebuild);
    // Run once now, so the current state shows before any editor signal arrives.
    rebuild();
}

void SmartPlaylistList::setStacked(bool stacked)
{
    setMinimumWidth(stacked ? 0 : 180);
    setMaximumWidth(stacked ? QWIDGETSIZE_MAX : 220);
}

QLineEdit *SmartPlaylistList::nameField() const
{
    // Rebuild gives a field only to the row of the renaming id, so the first field found is that
    // one.
    for (int row = 0; row < m_list->count(); ++row) {
        if (auto *field = qobject_cast<QLineEdit *>(m_list->itemWidget(m_list->item(row))))
            return field;
    }
    return nullptr;
}

void SmartPlaylistList::rebuild()
{
    // Signals are blocked so that setSelected below does not call takeSelection and send the
    // selection back to the editor.
    const QSignalBlocker blocker(m_list);
    const QList<SmartPlaylist> playlists = m_editor->playlists();
    const std::optional<QUuid> selected = m_editor->selectedId();
    const std::optional<QUuid> renaming = m_editor->renamingId();
    QLineEdit *field = nameField();
    // Focus is noted before the rows may be rebuilt, so it can be given back to the name field
    // afterwards.
    const bool fieldHadFocus = field && field->hasFocus();

    // Rows are reused while they stand for the same playlists, so an open name field keeps its focus.
    bool sameRows = m_list->count() == playlists.size();
    // Rows are kept only with the same count and the same id at every position. A rename keeps
    // them; adding, deleting or reordering playlists recreates them all.
    for (int row = 0; sameRows && row < playlists.size(); ++row)
        sameRows = m_list->item(row)->data(idRole).toUuid() == playlists.at(row).id;
    if (!sameRows) {
        m_list->clear();
        for (const SmartPlaylist &playlist : playlists) {
            auto *item = new QListWidgetItem(
                Symbols::icon(QStringLiteral("wand.and.stars"), SystemColor::Purple), {}, m_list);
            item->setData(idRole, playlist.id);
        }
    }
    for (int row = 0; row < playlists.size(); ++row) {
        const SmartPlaylist &playlist = playlists.at(row);
        QListWidgetItem *item = m_list->item(row);
        const bool renamingHere = renaming == playlist.id;
        // The renaming row's text is blanked so the name does not show beneath the field.
        item->setText(renamingHere ? QString() : playlist.name);
        item->setSelected(selected == playlist.id);
        auto *rowField = qobject_cast<QLineEdit *>(m_list->itemWidget(item));
        // A field is created once per rename. Later rebuilds during the same rename keep it and
        // the text already typed.
        if (renamingHere && !rowField) {
            rowField = new QLineEdit(m_editor->renamingText());
            rowField->setObjectName(QStringLiteral("nameField"));
            rowField->setPlaceholderText(QStringLiteral("Name"));
            // textEdited fires only on user input, so the initial text set here is not sent back
            // to the editor.
            connect(rowField, &QLineEdit::textEdited, m_editor, &SmartPlaylistEditor::setRenamingText);
            connect(rowField, &QLineEdit::returnPressed, m_editor, &SmartPlaylistEditor::submitRename);
            m_list->setItemWidget(item, rowField);
            rowField->setFocus();
            rowField->selectAll();
        } else if (!renamingHere && rowField) {
            // A row that is no longer being renamed loses its field and shows its name again.
            m_list->removeItemWidget(item);
        }
    }
    // The field is looked up again, since rows may have been recreated.
    if (fieldHadFocus && nameField())
        nameField()->setFocus();
}

void SmartPlaylistList::takeSelection()
{
    const QList<QListWidgetItem *> items = m_list->selectedItems();
    // An empty selection clears the editor's selection; otherwise the first selected row's id is
    // selected.
    if (items.isEmpty())
        m_editor->select(std::nullopt);
    else
        m_editor->select(items.first()->data(idRole).toUuid());
}

void SmartPlaylistList::showContextMenu(const QPoint &position)
{
    QListWidgetItem *item = m_list->itemAt(position);
    // A right-click outside any row shows no menu.
    if (!item)
        return;
    const QUuid id = item->data(idRole).toUuid();
    QMenu menu(this);
    QAction *rename = menu.addAction(QStringLiteral("Rename"));
    // The id is captured now, so the action applies to the clicked playlist even if the rows are
    // rebuilt while the menu is open.
    connect(rename, &QAction::triggered, m_editor, [this, id] { m_editor->startRename(id); });
    QAction *remove = menu.addAction(QStringLiteral("Delete"));
    connect(remove, &QAction::triggered, m_editor, [this, id] { m_editor->deletePlaylist(id); });
    // exec blocks until the menu closes, and the chosen action runs during it.
    menu.exec(m_list->viewport()->mapToGlobal(position));
}
