#pragma once

#include <QWidget>

class QLineEdit;
class QListWidget;
class SmartPlaylistEditor;

// The left pane of the smart-playlist tab: one row per playlist in stored order ("wand.and.stars" in
// purple and the name, or the "Name" field while that playlist is being renamed; Return stores the name),
// a context menu with "Rename" and "Delete", and the "New Playlist" button under the list. Choosing a row
// selects its playlist in the editor. It shows the editor's state and follows its changes.
class SmartPlaylistList : public QWidget {
    Q_OBJECT

public:
    explicit SmartPlaylistList(SmartPlaylistEditor *editor, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    // The name field, while a row shows it.
    QLineEdit *nameField() const;

    // Beside the right pane the list is 180 to 220 px wide; above it, as wide as the tab.
    void setStacked(bool stacked);

private:
    void rebuild();
    void showContextMenu(const QPoint &position);
    void takeSelection();

    SmartPlaylistEditor *m_editor;
    QListWidget *m_list = nullptr;
};
