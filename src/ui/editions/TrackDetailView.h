#pragma once

#include "audio/TrackMetadata.h"
#include "core/Album.h"
#include "core/Track.h"
#include "ui/editions/OtherVersions.h"
#include "ui/editions/TrackFacts.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QVBoxLayout;
class TextLabel;

// The page of one track, shown by the album page and the Tracks tab in place of their own content. Under a
// header (Back, the title, the artist, the album line, "Play", "Add to queue" and, when one is set, the
// analysis application's button) it shows what probing the file yields (Audio, File and Tags sections),
// the track's DR and the other copies of the track in the library. It never talks to MPD: "Play" and "Add
// to queue" (of the track's file) and the other copies' plays go to the queue through the window's
// QueueRequests, every other request leaves through the callbacks of its Inputs.
//
// When first shown it probes the file (TrackProbe) and, meanwhile, shows "Loading..." in place of the
// sections; the header works at once. The other copies are looked for on the thread pool when the page is
// first shown and again whenever the library changes (setAllAlbums); the newest search's list is the one
// shown, under "Other versions (n)", and only once the sections are up. A result that arrives after the
// page has gone is dropped.
//
// Texts from files (titles, tags, paths) are shown as plain text, never as markup.
class TrackDetailView : public QWidget {
    Q_OBJECT

public:
    // What the page is built with. An optional callback is an empty function.
    struct Inputs {
        Track track;
        QList<Album> allAlbums;                           // searched for the album link and other copies
        std::function<void()> onDismiss;                  // the page's Back
        std::function<void(const Album &)> onSelectAlbum; // optional: open an album
    };
    using TrackVersion = OtherVersions::TrackVersion;

    explicit TrackDetailView(Inputs inputs, QWidget *parent = nullptr);

    const Track &track() const { return m_inputs.track; }
    // The library changed: the album line's link and the other copies are found again; the track shown
    // stays as it was given.
    void setAllAlbums(const QList<Album> &albums);

    // The probe's result, none until it has returned; loading is true until then.
    const std::optional<TrackMetadata> &metadata() const { return m_metadata; }
    bool loading() const { return !m_metadata.has_value(); }
    // The other copies found by the newest search that has finished (empty before the first).
    const QList<TrackVersion> &otherVersions() const { return m_versions; }
    bool versionsFound() const { return m_versionsFound; }

    // The rows a section shows ("Audio", "File", "Tags", "Dynamic Range"): label and value; empty when the
    // section is not shown.
    QList<TrackFacts::Row> shownRows(const QString &section) const;
    // The titles of the sections shown, in order.
    QStringList sectionTitles() const;
    // The album line's album when the line is a link, else none.
    std::optional<Album> albumLinkTarget() const { return m_albumLink; }

Q_SIGNALS:
    void metadataChanged();
    void otherVersionsChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildButtons(QWidget *parent);
    QWidget *buildLoading();
    void updateAlbumLine();
    void updateAnalysisButton();
    void openInAnalysisApplication();
    void showSections();
    void showOtherVersions();
    QWidget *sectionTitle(const QString &title, QWidget *parent);
    QWidget *rowGrid(const QList<TrackFacts::Row> &rows, QWidget *parent);
    QCoro::Task<> probe();
    QCoro::Task<> findOtherVersions(quint64 generation);

    Inputs m_inputs;
    std::optional<TrackMetadata> m_metadata;
    QList<TrackVersion> m_versions;
    bool m_versionsFound = false;
    bool m_started = false;
    quint64 m_versionsGeneration = 0;
    std::optional<Album> m_albumLink;

    QWidget *m_albumSlot = nullptr;
    QWidget *m_analysis = nullptr;
    TextLabel *m_analysisName = nullptr;
    TextLabel *m_launchFailure = nullptr;
    QVBoxLayout *m_body = nullptr; // the loading indicator, then the sections
    QWidget *m_loading = nullptr;
    QVBoxLayout *m_sections = nullptr;
    QWidget *m_versionsSlot = nullptr;
};
