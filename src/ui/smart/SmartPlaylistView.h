#pragma once

#include <QWidget>

class PlayerViewModel;
class QSplitter;
class QStackedWidget;
class SmartPlaylistEditor;
class SmartPlaylistList;
class SmartResultsPane;
class SmartRuleEditor;

// The main window's smart-playlist tab: the saved playlists at the left (SmartPlaylistList) and, at the
// right, either "Select or create a smart playlist" or the editor of the selected playlist
// (SmartRuleEditor) over its results (SmartResultsPane), in a split view. Where the tab is too narrow for
// the two side by side (beside both of the window's side panels), the list stands above the right pane.
//
// It is built anew each time the tab is shown: its state (selection, results, a name being edited)
// starts afresh, the play counts for "Play Count" rules are read again, and the playlists come from the
// program's one store (SmartPlaylistStore), which every tab edits and follows. A row's play button asks
// the window's queue to play the track's file (SmartResultsPane); "Play All" goes to the player state.
class SmartPlaylistView : public QWidget {
    Q_OBJECT

public:
    explicit SmartPlaylistView(PlayerViewModel *vm, QWidget *parent = nullptr);

    SmartPlaylistEditor *editor() const { return m_editor; }
    SmartPlaylistList *playlistList() const { return m_list; }
    SmartRuleEditor *ruleEditor() const { return m_ruleEditor; }
    SmartResultsPane *resultsPane() const { return m_results; }
    // True while the right pane shows the placeholder.
    bool showsPlaceholder() const;
    // True while the list stands above the right pane.
    bool isStacked() const;

    // The least width at which the list and the right pane stand side by side.
    static constexpr int sideBySideWidth = 500;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool stacked);
    QWidget *buildPlaceholder();
    void updateRightPane();

    SmartPlaylistEditor *m_editor;
    QSplitter *m_split = nullptr;
    SmartPlaylistList *m_list = nullptr;
    QStackedWidget *m_rightPane = nullptr;
    QWidget *m_placeholder = nullptr;
    QWidget *m_editorPane = nullptr;
    SmartRuleEditor *m_ruleEditor = nullptr;
    SmartResultsPane *m_results = nullptr;
};
