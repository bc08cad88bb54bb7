#pragma once

#include "core/AppSettings.h"
#include "core/MusicSources.h"
#include "ui/settings/SettingsForm.h"

#include <QList>

#include <optional>

class QVBoxLayout;
class TextLabel;

// The "Sources" tab of the settings window: the entries of MPD's music folder (AppSettings'
// musicLibraryPath) that are music sources, listed afresh each time the tab is shown. Links are listed
// whatever they point to, so a source whose folder has gone can still be removed; plain files are not.
//
// "Add source..." links a chosen folder into the music folder under the folder's own name; the minus
// button removes a link (a real folder is left alone). Both go through MusicSourceChanges, which then
// asks MPD to rescan. A failure shows "Error: <why>" beside the button, scrolled into view, until the next
// addition or removal starts. A library path that cannot hold sources (empty, not a full path, the root
// folder) lists nothing and says why instead, and so does a music folder that does not exist yet.
class MusicSourcesTab : public SettingsForm {
    Q_OBJECT

public:
    explicit MusicSourcesTab(QWidget *parent = nullptr);

    QList<MusicSource> sources() const { return m_sources; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }

    void addSource();
    // What the list says when it is empty, for the music folder `folder`.
    static QString emptyText(const QString &folder);
    void removeSource(const MusicSource &source);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *sourceRow(const MusicSource &source);
    // After an addition or removal: its error, or the list again.
    void finishChange(const Result<void> &change);
    void refresh();
    void updateView();
    void showError();

    QList<MusicSource> m_sources;
    std::optional<QString> m_errorMessage;

    QVBoxLayout *m_rows = nullptr;
    TextLabel *m_empty = nullptr;
    TextLabel *m_error = nullptr;
};
