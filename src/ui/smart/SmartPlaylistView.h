#pragma once

#include <QWidget>

#include <functional>

class PlayerViewModel;
class QStackedWidget;
class SmartPlaylistEditor;
class SmartPlaylistList;
class SmartResultsPane;
class SmartRuleEditor;

// The main window's smart-playlist tab: the saved playlists at the left (SmartPlaylistList) and, at the
// right, either "Select or create a smart playlist" or the editor of the selected playlist
// (SmartRuleEditor) over its results (SmartResultsPane), in a split view.
//
// It is built anew each time the tab is shown: its state (selection, results, a name being edited)
// starts afresh, the play counts for "Play Count" rules are read again, and the playlists come from the
// program's one store (SmartPlaylistStore), which every tab edits and follows. A row's play button calls
// `onPlayFile` with the track's file; "Play All" goes to the player state.
class SmartPlaylistView : public QWidget {
    Q_OBJECT

public:
    SmartPlaylistView(PlayerViewModel *vm, std::function<void(const QString &)> onPlayFile,
                      QWidget *parent = nullptr);

    SmartPlaylistEditor *editor() const { return m_editor; }
    SmartPlaylistList *playlistList() const { return m_list; }
    SmartRuleEditor *ruleEditor() const { return m_ruleEditor; }
    SmartResultsPane *resultsPane() const { return m_results; }
    // True while the right pane shows the placeholder.
    bool showsPlaceholder() const;

private:
    QWidget *buildPlaceholder();
    void updateRightPane();

    SmartPlaylistEditor *m_editor;
    SmartPlaylistList *m_list = nullptr;
    QStackedWidget *m_rightPane = nullptr;
    QWidget *m_placeholder = nullptr;
    QWidget *m_editorPane = nullptr;
    SmartRuleEditor *m_ruleEditor = nullptr;
    SmartResultsPane *m_results = nullptr;
};
