#pragma once

#include "core/Album.h"
#include "core/RequestOrigin.h"
#include "services/EditionKeyCache.h"
#include "services/ReleaseIdentifier.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AlbumHeader;
class AlbumMaintenance;
class AlbumPageState;
class OtherEditionsSection;
class GenreTags;
class AlbumTrackList;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The album page: one album of the library over the main window's browser. It never talks to MPD or to
// the player state: every play and queue request of the page and its faces goes to the queue through the
// window's QueueRequests, every rating, DR-scan, database-update, search and filter request leaves through
// its Actions, and the window pushes its later inputs (the library, what plays, the preferred files)
// through the setters.
//
// It shows one of three faces: the track detail page (TrackDetailView) while a track is selected, the
// edition comparison page while asked for (EditionComparisonView, kept on the library as setAllAlbums
// changes it), and otherwise the
// scrolling face: the back button, the header, genre-chip, artwork and other-editions slots (filled by
// their sections, hidden while empty), a divider and the track list of liveAlbum(). The page lays the
// sections out and hands each what it shows (the page state, the album, the library's values) and what it
// asks for; it gives them their new values as they change.
//
// The scrolling face runs three tasks each time it comes on screen (the first time, once the page has
// painted): the cover load (the cover, then the
// folder's artwork listed on the thread pool, reconciled as reconcileCovers() says), the release look-up
// (ReleaseIdentifier, writing fileTags, mbRelease and dgRelease) and a DR-scan request (onScanDR with the
// album's index in allAlbums). A generation number, renewed when the face is left and when the album value
// changes, keeps late results of superseded runs from landing; the web requests of those runs that have
// not gone out yet are withdrawn then, and when the page closes. The page's requests go ahead of
// background ones (RequestOrigin).
class AlbumDetailView : public QWidget {
    Q_OBJECT

public:
    // The page's requests. An optional one is an empty function; its element is then absent.
    struct Actions {
        std::function<qint64(const Track &)> versionCountFor;
        std::function<void(const QString &)> onSetPreferred; // optional
        std::function<void()> onBack;
        std::function<void(const Track &, int)> onSetRating; // 0 to 5
        std::function<void(const QString &)> onSelectGenre;
        std::function<void(const QString &)> onSearch;
        std::function<void(const QString &)> onSelectLabel;    // optional
        std::function<void(const QString &)> onSelectCountry;  // optional
        std::function<void(const QString &)> onSelectFormat;   // optional
        std::function<void(const QString &)> onSelectProducer; // optional
        std::function<QCoro::Task<>(int albumIndex)> onScanDR; // optional; returns when the scan is done
        // Optional: records the DR values already measured of an album (an other edition's), measuring
        // nothing; returns when they are recorded.
        std::function<QCoro::Task<>(int albumIndex)> onRecallDR;
        std::function<QCoro::Task<>(QString path)> onUpdateDB; // optional; returns after the reload
        // Opens another album in the window (a new page): a track's or a version's album.
        std::function<void(const Album &)> onOpenAlbum;
    };

    struct Inputs {
        Album album;
        QList<Album> allAlbums;
        std::optional<qint64> currentPos;
        QString currentAlbumTitle;
        QString currentFile;
        Actions actions;
        QSet<QString> preferredFiles;
        // The release look-ups; the process's standard ones when absent.
        std::optional<ReleaseIdentifier::LookUps> releaseLookUps;
    };

    enum class Face { TrackDetail, EditionComparison, Scrolling };
    enum class Slot { Header, GenreChips, Artwork, OtherEditions };

    // The covers a cover load leaves: paths and pictures of equal length, and whether entry 0 still has to
    // be decoded from its file.
    struct CoverSlots {
        QStringList paths;
        QList<std::optional<QImage>> images;
        bool decodeFirst = false;
    };
    // The cover in slot 0 when there are files; the cover alone (one empty path) when there are none;
    // without a cover, the first file decoded; with neither, nothing.
    static CoverSlots reconcileCovers(const std::optional<QImage> &cover, const QStringList &files);

    explicit AlbumDetailView(Inputs inputs, QWidget *parent = nullptr);
    ~AlbumDetailView() override;

    // A new value of the same album (a reload): the header, facts and tasks read it from now on; the face,
    // opened sections and pictures stay.
    void setAlbum(const Album &album);
    void setAllAlbums(const QList<Album> &albums);
    // The library once more with new analysis values in albums[index] (same id, texts and files, see
    // PlayerViewModel::setAlbumAt): taken up without searching the library again. Any other change of the
    // library is taken as setAllAlbums does.
    void setAlbumValuesAt(const QList<Album> &albums, qsizetype index);
    void setCurrentPos(std::optional<qint64> pos);
    void setCurrentAlbumTitle(const QString &title);
    void setCurrentFile(const QString &file);
    void setPreferredFiles(const QSet<QString> &files);

    const Album &album() const { return m_album; }
    const QList<Album> &allAlbums() const { return m_allAlbums; }
    std::optional<qint64> currentPos() const { return m_currentPos; }
    QString currentAlbumTitle() const { return m_currentAlbumTitle; }
    QString currentFile() const { return m_currentFile; }
    QSet<QString> preferredFiles() const { return m_preferredFiles; }
    // The requests the window handed in (named apart from QWidget::actions(), the widget's QActions).
    const Actions &pageActions() const { return m_actions; }
    AlbumPageState *state() const { return m_state; }

    // The library's copy of the album (same id) when there is one, else the page's album.
    const Album &liveAlbum() const;
    // The other local editions of the album (EditionMatch::findOtherEditions). The library is searched on
    // the work pool when the page is built and again after each new album value or library, so the list
    // is empty until the first search lands, and the earlier list stays until a later one lands;
    // otherEditionsChanged() announces each change. When a search lands, the DR values already measured
    // of the editions without a DR are asked for (onRecallDR), and reach the list with the library.
    const QList<Album> &otherEditions() const { return m_otherEditions; }
    // Asks once more for the DR values already measured of the other editions that have no DR
    // (onRecallDR), which reach the list with the library: the window calls it when a file was measured
    // outside the library's scans (the playing file).
    void recallEditionDRs();

    // Starts decoding artwork file `index` on the thread pool, at the size it is shown; does nothing for a
    // negative index, one outside coverImages or artworkPaths, or a filled slot. A result for a slot that
    // no longer exists is dropped.
    void loadCoverImageIfNeeded(int index);
    // Runs the release identification once more (the header's "Refresh tags"); its results land only while
    // the scrolling face shows this album.
    QCoro::Task<> loadReleaseInfo();

    // The size artwork is decoded at (fitted inside it, never enlarged).
    void setCoverDisplaySize(QSize size) { m_coverDisplaySize = size; }

    Face face() const { return m_face; }
    QWidget *faceWidget() const;
    // The container of a section; hidden until its section shows it.
    QWidget *sectionSlot(Slot slot) const;
    AlbumTrackList *trackList() const { return m_trackList; }
    AlbumHeader *header() const { return m_header; }
    GenreTags *genreTags() const { return m_genreTags; }

Q_SIGNALS:
    void albumChanged();
    void liveAlbumChanged();
    void faceChanged();
    void otherEditionsChanged();

protected:
    bool event(QEvent *event) override;

private:
    QWidget *buildScrollingFace();
    void fillSlots();
    // Hands the album's new value to the sections that show it.
    void showAlbum();
    void updateGenres();
    void recomputeLive();
    // Hands the library to the track list and the other face; `changedIndex` when only that album took
    // new values (see setAlbumValuesAt).
    void followLibrary(std::optional<qsizetype> changedIndex = std::nullopt);
    void updateTrackList();
    void updateFace();
    // Leaves the running tasks behind: their late results are dropped, their web requests not yet sent
    // are withdrawn.
    void supersedeRuns();
    void startTasks();
    void setRatingFromRow(const Track &track, int stars);
    QCoro::Task<> runCoverLoad(quint64 generation);
    QCoro::Task<> decodeCover(int index, QString path, quint64 generation);
    QCoro::Task<> runReleaseLookUp(quint64 generation);
    QCoro::Task<> runDrScan(quint64 generation);
    void searchOtherEditions();
    QCoro::Task<> runEditionSearch(quint64 search);
    // Takes up the new values of the library's album `index` in the other editions; true when one changed.
    bool takeEditionValues(qsizetype index);
    // The ids of the album and its other editions, as the last search found them.
    QSet<QString> editionIds() const;

    Album m_album;
    QList<Album> m_allAlbums;
    std::optional<qint64> m_currentPos;
    QString m_currentAlbumTitle;
    QString m_currentFile;
    Actions m_actions;
    QSet<QString> m_preferredFiles;
    std::optional<ReleaseIdentifier::LookUps> m_releaseLookUps;

    AlbumPageState *m_state;
    qsizetype m_liveIndex = -1; // of the album in m_allAlbums, or -1
    QList<Album> m_otherEditions;
    // The edition keys, kept across searches; a search holds the lock while it runs.
    struct SharedEditionKeys;
    std::shared_ptr<SharedEditionKeys> m_editionKeys;
    quint64 m_editionSearch = 0; // the search whose result may land; renewed with each search
    bool m_editionSearchRunning = false;
    QList<qsizetype> m_valuesChangedDuringSearch; // albums setAlbumValuesAt renewed while a search ran
    quint64 m_generation = 0;
    RequestHold m_requests; // the web requests of this generation's tasks
    bool m_coverLoadDone = false;
    bool m_firstPaintDone = false; // the tasks first start after it
    QSize m_coverDisplaySize{600, 600};

    Face m_face = Face::Scrolling;
    QStackedWidget *m_faces;
    QScrollArea *m_scrollingFace = nullptr;
    QPointer<QWidget> m_otherFace; // the track detail or edition comparison page while shown
    QList<QWidget *> m_slots;
    AlbumTrackList *m_trackList = nullptr;
    AlbumMaintenance *m_maintenance = nullptr;
    AlbumHeader *m_header = nullptr;
    GenreTags *m_genreTags = nullptr;
    OtherEditionsSection *m_otherEditionsSection = nullptr;
};
