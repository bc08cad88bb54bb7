#pragma once

#include "core/Album.h"

#include <QWidget>

class AlbumMaintenance;
class AlbumPageState;
class QAction;
class QHBoxLayout;
class QMenu;
class QTimer;
class QToolButton;
class LineLimitedLabel;

// The album header's actions: symbol-only buttons (their names shown as tooltips) for "Play album" (the
// prominent one), "Add to queue", "Generate playlist based on this album" (the three of the album last
// given, through the window's QueueRequests) and "Compare editions" (the page state's
// showEditionComparison; only while the edition comparison page can be made), then the "More" menu: "Open in
// Picard", "Open in <the analysis application>" (only while one is set), "Refresh tags", "Retry cover art",
// and after a separator "Show in File Manager", whose repairs are the maintenance's. The buttons are 6 px
// apart.
//
// The folder the menu opens is the music library path, "/", the album folder, links resolved. When an
// outside program cannot be found or started, a caption text under the buttons says so for a few seconds.
// The repairs' items are disabled while their repair runs.
class AlbumActionRow : public QWidget {
    Q_OBJECT

public:
    AlbumActionRow(const Album &album, AlbumPageState *state, AlbumMaintenance *maintenance,
                   QWidget *parent = nullptr);

    // A new value of the album the row acts on.
    void setAlbum(const Album &album) { m_album = album; }

    QMenu *moreMenu() const { return m_menu; }
    // A menu item by its text, or null.
    QAction *menuAction(const QString &text) const;
    // The failure line under the buttons (hidden while there is nothing to say): up to three lines wrapped
    // to the column's width, the last ending with "…" when the message needs more.
    LineLimitedLabel *messageLine() const { return m_message; }

    // Opens the paths, in order, in the analysis application of the settings; a failure shows in the
    // failure line. Also used for other editions' folders.
    void openInAnalysisApplication(const QStringList &paths);

    // The album folder on disk: the library path, "/", the album's folder, links resolved (the plain
    // joined path when it cannot be resolved).
    QString albumFolderPath() const;
    // The same for any album of the library.
    static QString folderPathOf(const Album &album);

    // Shows a failure text under the buttons for a few seconds.
    void showFailure(const QString &message);

private:
    QToolButton *addSymbolButton(const QString &symbol, const QString &help);
    void buildMenu();
    void updateMenu();

    Album m_album;
    AlbumPageState *m_state;
    AlbumMaintenance *m_maintenance;
    QHBoxLayout *m_buttons = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_analysis = nullptr;
    QAction *m_refreshTags = nullptr;
    QAction *m_retryCover = nullptr;
    LineLimitedLabel *m_message = nullptr;
    QTimer *m_messageTimer = nullptr;
};
