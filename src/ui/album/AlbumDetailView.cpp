/*
 * Builds the album page: a QStackedWidget holding a scrolling face (back button, four section
 * slots, a divider and the track list), plus a track detail or edition comparison face. The other
 * face is built on demand when the page state asks for it and deleted when it is left. Owners feed
 * inputs through setters; album and library changes rerun the background search for other editions
 * and the look-up of the album's live copy in the library. Cover loading, artwork decoding, the
 * release look-up and the DR scan are stamped with m_generation. supersedeRuns raises it, and each
 * coroutine checks the stamp and a QPointer to the page after every await, dropping results that
 * no longer belong. The tasks start after the first paint and again on each return to the
 * scrolling face.
 */
#include "ui/album/AlbumDetailView.h"
#include "core/WorkPool.h"
#include "ui/kit/BareLayouts.h"

#include "core/AppSettings.h"
#include "services/EditionMatch.h"
#include "services/PressingStore.h"
#include "ui/album/AlbumActionRow.h"
#include "ui/album/AlbumFacts.h"
#include "ui/album/AlbumHeader.h"
#include "ui/album/AlbumMaintenance.h"
#include "ui/album/AlbumPageInset.h"
#include "ui/album/AlbumPageState.h"
#include "ui/album/AlbumTrackList.h"
#include "ui/album/ArtworkSection.h"
#include "ui/album/CoverCarousel.h"
#include "ui/album/GenreTags.h"
#include "ui/album/OtherEditionsSection.h"
#include "ui/album/PressingBadge.h"
#include "ui/editions/EditionComparisonView.h"
#include "ui/editions/TrackDetailView.h"
#include "ui/kit/BackButton.h"
#include "ui/kit/Divider.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

constexpr int standardInset = kAlbumPageInset;

// The picture of a file, symbolic links resolved, fitted inside `size` (never enlarged); none when the
// file cannot be read or decoded.
std::optional<QImage> decodeArtwork(const QString &path, QSize size)
{
    // canonicalFilePath is empty for a missing file or a broken link, which ends the decode before
    // any reader is made.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return std::nullopt;
    QImageReader reader(target);
    // Applies the orientation stored in the file when reading.
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Example: 4000×3000 with size 600×600 is scaled to 600×450. A 300×200 picture is decoded as
    // it is, because it exceeds neither side. An unknown size (invalid) leaves the scale unset.
    if (full.isValid() && (full.width() > size.width() || full.height() > size.height()))
        reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

// Each slot starts hidden and gets an empty zero-spacing column; the section that fills it decides
// when to show it.
QWidget *sectionContainer(const char *name, QWidget *parent)
{
    auto *slot = new QWidget(parent);
    slot->setObjectName(QLatin1String(name));
    bareColumn(slot, 0);
    slot->hide();
    return slot;
}

} // namespace

// Handles three cases. With no files, a cover becomes one slot with an empty path, and with no
// cover the result stays empty. With files there is one slot per file, and slot 0 takes the cover
// when there is one. Otherwise decodeFirst asks the caller to decode file 0. Example: a cover and
// files [a, b, c] give images [cover, none, none].
AlbumDetailView::CoverSlots AlbumDetailView::reconcileCovers(const std::optional<QImage> &cover,
                                                             const QStringList &files)
{
    CoverSlots covers;
    if (files.isEmpty()) {
        if (cover) {
            covers.paths = QStringList{QString()};
            covers.images = {cover};
        }
        return covers;
    }
    covers.paths = files;
    covers.images = QList<std::optional<QImage>>(files.size());
    if (cover)
        covers.images[0] = cover;
    else
        covers.decodeFirst = true;
    return covers;
}

// Held by shared_ptr and copied into each search, so a search that outlives the page still has its
// lock and cache. The lock lets one search at a time use the key cache, which keeps its keys from
// one search to the next.
struct AlbumDetailView::SharedEditionKeys {
    std::mutex lock;
    EditionKeyCache keys;
    std::atomic<quint64> wanted{0}; // the latest search; one that waited behind it skips its work
};

// Order matters. buildScrollingFace creates the slots and m_trackList that fillSlots and
// updateTrackList use. recomputeLive runs first because the header reads liveAlbum when it is
// built.
AlbumDetailView::AlbumDetailView(Inputs inputs, QWidget *parent)
    : QWidget(parent), m_album(std::move(inputs.album)), m_allAlbums(std::move(inputs.allAlbums)),
      m_currentPos(inputs.currentPos), m_currentAlbumTitle(std::move(inputs.currentAlbumTitle)),
      m_currentFile(std::move(inputs.currentFile)), m_actions(std::move(inputs.actions)),
      m_preferredFiles(std::move(inputs.preferredFiles)), m_releaseLookUps(std::move(inputs.releaseLookUps)),
      m_state(new AlbumPageState(this)), m_editionKeys(std::make_shared<SharedEditionKeys>()),
      m_faces(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("albumPage"));
    setAutoFillBackground(true);
    auto *layout = bareColumn(this);
    layout->addWidget(m_faces);
    m_faces->addWidget(buildScrollingFace());
    recomputeLive();
    fillSlots();
    updateTrackList();
    // Searching a large library takes longer than a frame: the page paints first, the section fills
    // when the search lands.
    searchOtherEditions();

    connect(m_state, &AlbumPageState::selectedTrackChanged, this, &AlbumDetailView::updateFace);
    connect(m_state, &AlbumPageState::showEditionComparisonChanged, this, &AlbumDetailView::updateFace);
    // The tasks start once the page has painted (event()), so that its first picture waits for none of
    // them.
}

AlbumDetailView::~AlbumDetailView() = default;

// QWidget::event runs first so the paint happens. The zero-delay timer then starts the tasks after
// this event returns. If setAlbum has superseded the runs in the meantime (and started its own),
// the captured generation no longer matches and the callback does nothing, so nothing starts
// twice. If the page has left the scrolling face, updateFace starts the tasks on return.
bool AlbumDetailView::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Paint && !m_firstPaintDone) {
        m_firstPaintDone = true;
        const quint64 generation = m_generation;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == m_generation && m_face == Face::Scrolling)
                startTasks();
        });
    }
    return handled;
}

QWidget *AlbumDetailView::buildScrollingFace()
{
    m_scrollingFace = new QScrollArea(m_faces);
    m_scrollingFace->setObjectName(QStringLiteral("scrollingFace"));
    // The content follows the viewport's width, and the always-visible scroll bar keeps that width
    // from changing when the content grows taller than the view.
    m_scrollingFace->setWidgetResizable(true);
    m_scrollingFace->setFrameShape(QFrame::NoFrame);
    m_scrollingFace->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *content = new QWidget(m_scrollingFace);
    auto *column = bareColumn(content, 0);

    auto *back = new BackButton(QStringLiteral("Library"), content);
    back->setObjectName(QStringLiteral("backButton"));
    // With no onBack set, the button does nothing.
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onBack)
            m_actions.onBack();
    });
    auto *backRow = new QHBoxLayout;
    backRow->setContentsMargins(standardInset, 8, standardInset, 0);
    backRow->addWidget(back);
    backRow->addStretch(1);
    column->addLayout(backRow);

    // The list order must match the Slot values, because sectionSlot indexes it by int(slot):
    // header, genre chips, artwork, other editions.
    m_slots = {sectionContainer("headerSlot", content), sectionContainer("genreChipsSlot", content),
               sectionContainer("artworkSlot", content), sectionContainer("otherEditionsSlot", content)};
    for (QWidget *slot : std::as_const(m_slots))
        column->addWidget(slot);

    auto *dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(standardInset, 0, standardInset, 0);
    auto *divider = new Divider(content);
    dividerRow->addWidget(divider);
    column->addLayout(dividerRow);
    column->addSpacing(8);

    AlbumTrackList::Actions rows;
    rows.onTap = [this](const Track &track) { m_state->setSelectedTrack(track); };
    rows.onSetRating = [this](const Track &track, int stars) { setRatingFromRow(track, stars); };
    // These are set only when the owner gave a handler, so the row actions stay empty otherwise.
    if (m_actions.onSetPreferred)
        rows.onSetPreferred = [this](const QString &file) { m_actions.onSetPreferred(file); };
    if (m_actions.onOpenAlbum)
        rows.onSelectAlbum = [this](const Album &album) { m_actions.onOpenAlbum(album); };
    // Always set; it gives 0 when the owner has no counter.
    rows.versionCountFor = [this](const Track &track) {
        return m_actions.versionCountFor ? m_actions.versionCountFor(track) : 0;
    };
    m_trackList = new AlbumTrackList(std::move(rows), content);
    m_trackList->setObjectName(QStringLiteral("trackList"));
    column->addWidget(m_trackList);
    column->addStretch(1);

    m_scrollingFace->setWidget(content);
    return m_scrollingFace;
}

void AlbumDetailView::fillSlots()
{
    // The maintenance is made first because the header, the cover carousel and the sections all
    // take it.
    AlbumMaintenance::Requests repairs;
    repairs.updateDatabase = m_actions.onUpdateDB;
    // Identifying the release reuses runReleaseLookUp under the generation current at that moment,
    // so a later supersede drops its results like any other run.
    repairs.identifyRelease = [this] { return loadReleaseInfo(); };
    m_maintenance = new AlbumMaintenance(m_album, m_state, std::move(repairs), this);

    QWidget *headerSlot = sectionSlot(Slot::Header);
    headerSlot->layout()->setContentsMargins(standardInset, standardInset, standardInset, standardInset);
    AlbumHeader::Links links;
    links.onSearch = m_actions.onSearch;
    links.facts = {m_actions.onSelectFormat, m_actions.onSelectLabel, m_actions.onSelectCountry,
                   m_actions.onSelectProducer};
    m_header = new AlbumHeader(m_album, m_state, m_maintenance, std::move(links), headerSlot);
    // Starts with the DR of the live copy and follows liveAlbumChanged, so library updates to DR
    // values show in the header.
    m_header->setLiveAvgDR(AlbumFacts::liveDR(liveAlbum()));
    headerSlot->layout()->addWidget(m_header);
    headerSlot->show();
    connect(this, &AlbumDetailView::liveAlbumChanged, m_header,
            [this] { m_header->setLiveAvgDR(AlbumFacts::liveDR(liveAlbum())); });

    QWidget *genreSlot = sectionSlot(Slot::GenreChips);
    genreSlot->layout()->setContentsMargins(standardInset, 0, standardInset, 12);
    m_genreTags = new GenreTags(m_actions.onSelectGenre, genreSlot);
    genreSlot->layout()->addWidget(m_genreTags);
    updateGenres();

    AlbumActionRow *launcher = m_header->actionRow();
    // The carousel sits in the header's cover slot and uses the header's action row as its
    // launcher.
    auto *carousel = new CoverCarousel(m_state, m_maintenance, launcher, m_header->coverSlot());
    m_header->coverSlot()->layout()->addWidget(carousel);
    // The carousel asks for pictures by index; loadCoverImageIfNeeded decodes only slots that hold
    // no image yet.
    connect(carousel, &CoverCarousel::loadRequested, this, &AlbumDetailView::loadCoverImageIfNeeded);
    // Recorded before any decode starts, so decodeArtwork scales to the size the carousel shows.
    setCoverDisplaySize(carousel->pictureSize());
    QWidget *pressingSlot = m_header->pressingBadgeSlot();
    // The receiver is the badge slot, so the connection ends when the slot is destroyed. Each
    // change of the pressing cache redraws the badge for the current m_album.
    connect(PressingStore::shared(), &PressingStore::cacheChanged, pressingSlot,
            [this, pressingSlot] { PressingBadge::showIn(pressingSlot, m_album); });
    PressingBadge::showIn(pressingSlot, m_album);
    // Not kept in a member: the slot owns it, and it reads everything it needs from the page
    // state.
    new ArtworkSection(m_state, sectionSlot(Slot::Artwork));
    // The list comes from a search of the library that lands after the page is built, and again after
    // each change of the album or the library.
    m_otherEditionsSection =
        new OtherEditionsSection(m_state, launcher, m_actions.onOpenAlbum, sectionSlot(Slot::OtherEditions));
    connect(this, &AlbumDetailView::otherEditionsChanged, m_otherEditionsSection,
            [this] { m_otherEditionsSection->setEditions(m_otherEditions); });
    connect(this, &AlbumDetailView::albumChanged, this, &AlbumDetailView::showAlbum);
}

// Updates only the views that take the album directly; setAlbum handles the search, the live copy,
// the track list and the tasks.
void AlbumDetailView::showAlbum()
{
    m_maintenance->setAlbum(m_album);
    m_header->setAlbum(m_album);
    updateGenres();
    PressingBadge::showIn(m_header->pressingBadgeSlot(), m_album);
}

void AlbumDetailView::updateGenres()
{
    m_genreTags->setGenres(m_album.genres);
    // The slot is hidden when the album has no genres, so no empty margin is left.
    sectionSlot(Slot::GenreChips)->setVisible(!m_album.genres.isEmpty());
}

QWidget *AlbumDetailView::sectionSlot(Slot slot) const
{
    // at() asserts that the index is in range; m_slots always holds one entry per Slot.
    return m_slots.at(int(slot));
}

QWidget *AlbumDetailView::faceWidget() const
{
    return m_faces->currentWidget();
}

// Inputs

void AlbumDetailView::setAlbum(const Album &album)
{
    // The album's files in track order. Comparing them tells a reload of the same album from a
    // different value with the same id.
    const auto files = [](const Album &value) {
        QStringList paths;
        paths.reserve(value.tracks.size());
        for (const Track &track : value.tracks)
            paths.append(track.file);
        return paths;
    };
    // Example: same id but a track removed gives different file lists, so sameAlbum is false and
    // the tasks run again.
    const bool sameAlbum = album.id == m_album.id && files(album) == files(m_album);
    m_album = album;
    searchOtherEditions();
    recomputeLive();
    updateTrackList();
    Q_EMIT albumChanged();
    // Before the first paint, the event() timer starts the tasks and reads m_album then. On
    // another face, updateFace starts them on return.
    if (m_face != Face::Scrolling || !m_firstPaintDone)
        return; // the tasks start later, with this value
    // New values of the same album and files (the reload after a database update) keep the running tasks:
    // the release look-up and the DR scan belong to them, and "Refresh tags" asks again by itself.
    if (sameAlbum)
        return;
    // Runs of the earlier value are superseded; a cover load that had not finished starts again.
    supersedeRuns();
    // A false flag means the superseded run had not stored its cover yet, so it is restarted. A
    // finished cover load is not rerun.
    const bool reloadCover = !m_coverLoadDone;
    if (reloadCover)
        runCoverLoad(m_generation);
    runReleaseLookUp(m_generation);
    runDrScan(m_generation);
}

void AlbumDetailView::setAllAlbums(const QList<Album> &albums)
{
    m_allAlbums = albums;
    searchOtherEditions();
    recomputeLive();
    followLibrary();
}

// A fast path for one album changed in place. It falls back to setAllAlbums when the size differs,
// the index is out of range, or another album is now at that index. Example: 10 albums, index 3
// with the same id uses the fast path; 11 albums does not.
void AlbumDetailView::setAlbumValuesAt(const QList<Album> &albums, qsizetype index)
{
    if (albums.size() != m_allAlbums.size() || index < 0 || index >= albums.size() ||
        albums.at(index).id != m_allAlbums.at(index).id) {
        setAllAlbums(albums);
        return;
    }
    m_allAlbums = albums;
    // The albums keep their places, texts and files: the live album stays where it is, and the other
    // editions are the same albums in the same order, one of them perhaps with new values.
    // A running search reads the library as it was; its result takes these values up when it lands.
    if (m_editionSearchRunning)
        m_valuesChangedDuringSearch.append(index);
    const bool editionChanged = takeEditionValues(index);
    Q_EMIT liveAlbumChanged();
    if (editionChanged)
        Q_EMIT otherEditionsChanged();
    // Passes the index so an open comparison can update just that album.
    followLibrary(index);
}

// Replaces the matching other edition in place. Returns true only when the changed album is one of
// them and its value really differs.
bool AlbumDetailView::takeEditionValues(qsizetype index)
{
    const Album &changed = m_allAlbums.at(index);
    const auto edition = std::find_if(m_otherEditions.begin(), m_otherEditions.end(),
                                      [&changed](const Album &edition) { return edition.id == changed.id; });
    if (edition == m_otherEditions.end() || *edition == changed)
        return false;
    *edition = changed;
    return true;
}

void AlbumDetailView::followLibrary(std::optional<qsizetype> changedIndex)
{
    // m_otherFace is null when no other face is open; each cast updates only the matching kind of
    // face.
    updateTrackList();
    // The comparison follows the library, so its rows show the DR values the owner records.
    if (auto *comparison = qobject_cast<EditionComparisonView *>(m_otherFace.data())) {
        if (changedIndex)
            comparison->setAlbumValuesAt(m_allAlbums, *changedIndex);
        else
            comparison->setAllAlbums(m_allAlbums);
    }
    if (auto *detail = qobject_cast<TrackDetailView *>(m_otherFace.data()))
        detail->setAllAlbums(m_allAlbums);
}

void AlbumDetailView::setCurrentPos(std::optional<qint64> pos)
{
    m_currentPos = pos;
}

void AlbumDetailView::setCurrentAlbumTitle(const QString &title)
{
    m_currentAlbumTitle = title;
}

void AlbumDetailView::setCurrentFile(const QString &file)
{
    m_currentFile = file;
    // The stored copy lets updateTrackList apply the file again after each album or library
    // change.
    m_trackList->setCurrentFile(file);
}

void AlbumDetailView::setPreferredFiles(const QSet<QString> &files)
{
    m_preferredFiles = files;
    m_trackList->setPreferredFiles(files);
}

// The live album

const Album &AlbumDetailView::liveAlbum() const
{
    // The library's copy of the page's album when its id is found there (it carries the newest
    // values), otherwise the page's own copy.
    return m_liveIndex >= 0 ? m_allAlbums.at(m_liveIndex) : m_album;
}

// A linear search by id; the first match wins, and -1 means the album is not in the library. The
// index is only valid while m_allAlbums keeps its positions, so each library change either calls
// this or keeps the positions, as in setAlbumValuesAt.
void AlbumDetailView::recomputeLive()
{
    m_liveIndex = -1;
    for (qsizetype i = 0; i < m_allAlbums.size(); ++i) {
        if (m_allAlbums.at(i).id == m_album.id) {
            m_liveIndex = i;
            break;
        }
    }
    Q_EMIT liveAlbumChanged();
}

// Other editions

void AlbumDetailView::searchOtherEditions()
{
    // A search of an earlier album value or library is superseded: its result is dropped.
    m_editionKeys->wanted = ++m_editionSearch;
    runEditionSearch(m_editionSearch);
}

// The worker lambda copies the album, the library and the shared pointer, so it never reads the
// page or its later changes. Under the lock it checks wanted: a search that queued behind a newer
// one returns an empty list without matching anything.
QCoro::Task<> AlbumDetailView::runEditionSearch(quint64 search)
{
    QPointer<AlbumDetailView> self(this);
    m_editionSearchRunning = true;
    // Indices from an earlier search refer to that search's library copy, so they are discarded.
    m_valuesChangedDuringSearch.clear();
    auto find = [album = m_album, library = m_allAlbums, shared = m_editionKeys, search] {
        const std::lock_guard<std::mutex> hold(shared->lock);
        if (shared->wanted != search)
            return QList<Album>();
        return EditionMatch::findOtherEditions(
            album, library, [&shared](const Album &other) { return shared->keys.keyOf(other); });
    };
    // Futures are built in named locals: temporaries inside a co_await expression miscompile with g++ 12.
    QFuture<QList<Album>> searching = QtConcurrent::run(workPool(), std::move(find));
    const QList<Album> found = co_await searching;
    // Example: searches 5 and 6 are both started, and 5 lands after 6 began, so 5 is dropped.
    // m_editionSearchRunning stays true for 6.
    if (!self || self->m_editionSearch != search)
        co_return;
    m_editionSearchRunning = false;
    const QList<Album> before = m_otherEditions;
    m_otherEditions = found;
    // Values that arrived while the search ran replace the stale copies it found.
    for (const qsizetype index : std::as_const(m_valuesChangedDuringSearch))
        takeEditionValues(index);
    m_valuesChangedDuringSearch.clear();
    // The signal fires only on a real change, so the section is not rebuilt for an identical
    // result.
    if (m_otherEditions != before)
        Q_EMIT otherEditionsChanged();
    recallEditionDRs();
    // A comparison opened while the search ran got no edition ids; it receives them here.
    if (auto *comparison = qobject_cast<EditionComparisonView *>(m_otherFace.data()))
        comparison->setEditionIds(editionIds());
}

// Asks the owner, by library index, to recall DR values for editions that have none. Editions not
// found in the library are skipped.
void AlbumDetailView::recallEditionDRs()
{
    if (!m_actions.onRecallDR)
        return;
    for (const Album &edition : std::as_const(m_otherEditions)) {
        if (edition.avgDR)
            continue;
        const auto place = std::find_if(m_allAlbums.cbegin(), m_allAlbums.cend(),
                                        [&edition](const Album &album) { return album.id == edition.id; });
        if (place != m_allAlbums.cend())
            m_actions.onRecallDR(int(place - m_allAlbums.cbegin()));
    }
}

QSet<QString> AlbumDetailView::editionIds() const
{
    // Includes the page's own album besides its other editions.
    QSet<QString> ids{m_album.id};
    for (const Album &edition : m_otherEditions)
        ids.insert(edition.id);
    return ids;
}

void AlbumDetailView::updateTrackList()
{
    m_trackList->setAllAlbums(m_allAlbums);
    m_trackList->setCurrentFile(m_currentFile);
    m_trackList->setPreferredFiles(m_preferredFiles);
    // The track list gets both the live library copy and the page's own copy, plus the page
    // album's artist.
    m_trackList->setAlbum(liveAlbum(), m_album, m_album.artist);
}

// Forwards to the owner, then changes the first local track with the same id, so the stars show at
// once without waiting for a library update.
void AlbumDetailView::setRatingFromRow(const Track &track, int stars)
{
    m_actions.onSetRating(track, stars);
    for (Track &own : m_album.tracks) {
        if (own.id == track.id) {
            own.rating = stars;
            break;
        }
    }
    updateTrackList();
}

// Faces

void AlbumDetailView::updateFace()
{
    // A selected track wins over the comparison flag when both are set.
    Face face = Face::Scrolling;
    if (m_state->selectedTrack())
        face = Face::TrackDetail;
    else if (m_state->showEditionComparison())
        face = Face::EditionComparison;
    // Staying on the scrolling face does nothing. Any other request rebuilds the other face, even
    // one of the same kind.
    if (face == m_face && face == Face::Scrolling)
        return;

    if (m_otherFace) {
        m_faces->removeWidget(m_otherFace);
        // deleteLater, because this may run from inside that face's own onBack or onDismiss
        // handler.
        m_otherFace->deleteLater();
        m_otherFace = nullptr;
    }
    // Runs are superseded only when the scrolling face is left. Returning restarts them under the
    // new generation, so late results from the old runs are ignored.
    const bool leaving = m_face == Face::Scrolling && face != Face::Scrolling;
    m_face = face;
    if (leaving)
        supersedeRuns(); // the scrolling face's tasks are left behind

    if (face == Face::TrackDetail) {
        TrackDetailView::Inputs detail;
        detail.track = *m_state->selectedTrack();
        detail.allAlbums = m_allAlbums;
        detail.onDismiss = [this] { m_state->setSelectedTrack(std::nullopt); };
        if (m_actions.onOpenAlbum)
            detail.onSelectAlbum = m_actions.onOpenAlbum;
        // Made without a parent; adding it to the stack reparents it.
        m_otherFace = new TrackDetailView(std::move(detail));
    } else if (face == Face::EditionComparison) {
        EditionComparisonView::Inputs comparison;
        comparison.album = m_album;
        comparison.allAlbums = m_allAlbums;
        comparison.onBack = [this] { m_state->setShowEditionComparison(false); };
        comparison.onScanDR = m_actions.onScanDR;
        comparison.onSelectLabel = m_actions.onSelectLabel;
        // While a search runs, the ids stay unset, and runEditionSearch supplies them when it
        // lands.
        if (!m_editionSearchRunning)
            comparison.editionIds = editionIds();
        m_otherFace = new EditionComparisonView(std::move(comparison), m_faces);
    }
    if (m_otherFace) {
        m_faces->addWidget(m_otherFace);
        m_faces->setCurrentWidget(m_otherFace);
    } else {
        m_faces->setCurrentWidget(m_scrollingFace);
        startTasks();
    }
    Q_EMIT faceChanged();
}

// Tasks

void AlbumDetailView::supersedeRuns()
{
    // Every run checks this generation after its awaits; m_requests.origin() is what cover and
    // release requests are given, and it is renewed at the same time.
    ++m_generation;
    m_requests.renew();
}

// All three runs share one generation, so a single supersede drops them together.
void AlbumDetailView::startTasks()
{
    runCoverLoad(m_generation);
    runReleaseLookUp(m_generation);
    runDrScan(m_generation);
}

QCoro::Task<> AlbumDetailView::runCoverLoad(quint64 generation)
{
    QPointer<AlbumDetailView> self(this);
    // A copy, so the album stays the same across the awaits even if setAlbum changes m_album.
    const Album album = m_album;
    // setAlbum reads this flag to decide whether a cover load must restart. It becomes true only
    // once results are stored.
    m_coverLoadDone = false;
    const std::optional<QImage> cover = co_await album.coverImageAsync(nullptr, m_requests.origin());
    // self is checked first, because the page may have been destroyed during the await.
    if (!self || self->m_generation != generation)
        co_return;
    // Futures are built in named locals: temporaries inside a co_await expression miscompile with g++ 12.
    QFuture<QStringList> listing = QtConcurrent::run(workPool(), [album] { return album.allArtwork(); });
    const QStringList files = co_await listing;
    if (!self || self->m_generation != generation)
        co_return;
    const CoverSlots covers = reconcileCovers(cover, files);
    self->m_coverLoadDone = true;
    self->m_state->setCover(cover);
    self->m_state->setArtwork(covers.paths, covers.images);
    // With no embedded cover, the first artwork file is decoded so the carousel has a picture.
    if (covers.decodeFirst)
        self->loadCoverImageIfNeeded(0);
}

void AlbumDetailView::loadCoverImageIfNeeded(int index)
{
    // Copies of the state's lists. An out-of-range index or an already decoded slot does nothing.
    const QList<std::optional<QImage>> images = m_state->coverImages();
    const QStringList paths = m_state->artworkPaths();
    if (index < 0 || index >= images.size() || index >= paths.size() || images.at(index))
        return;
    decodeCover(index, paths.at(index), m_generation);
}

// path is taken by value so the coroutine keeps its own copy after the caller returns.
QCoro::Task<> AlbumDetailView::decodeCover(int index, QString path, quint64 generation)
{
    QPointer<AlbumDetailView> self(this);
    // Read before the await, so the decode uses the size current when the request was made.
    const QSize size = m_coverDisplaySize;
    QFuture<std::optional<QImage>> decoding = QtConcurrent::run(workPool(), &decodeArtwork, path, size);
    const std::optional<QImage> image = co_await decoding;
    if (!self || self->m_generation != generation || !image)
        co_return;
    // A slot that no longer exists, or now holds another file, drops the result.
    if (self->m_state->artworkPaths().value(index) != path)
        co_return;
    self->m_state->setCoverImage(index, *image);
}

QCoro::Task<> AlbumDetailView::loadReleaseInfo()
{
    return runReleaseLookUp(m_generation);
}

QCoro::Task<> AlbumDetailView::runReleaseLookUp(quint64 generation)
{
    QPointer<AlbumDetailView> self(this);
    ReleaseIdentifier::Delivery delivery;
    // Each delivery checks that the page still exists; stillWanted also reports whether this run's
    // generation is still current.
    delivery.stillWanted = [self, generation] { return self && self->m_generation == generation; };
    delivery.fileTags = [self](const FileTags &tags) {
        if (self)
            self->m_state->setFileTags(tags);
    };
    delivery.mbRelease = [self](const std::optional<MBRelease> &release) {
        if (self)
            self->m_state->setMbRelease(release);
    };
    delivery.dgRelease = [self](const std::optional<DiscogsRelease> &release) {
        if (self)
            self->m_state->setDgRelease(release);
    };
    // Injected look-ups replace the standard ones when the owner provides them.
    ReleaseIdentifier::LookUps lookUps =
        m_releaseLookUps ? *m_releaseLookUps : ReleaseIdentifier::standardLookUps(m_requests.origin());
    const QString libraryPath = AppSettings::shared()->musicLibraryPath();
    co_await ReleaseIdentifier::loadReleaseInfo(m_album, libraryPath, std::move(delivery),
                                                std::move(lookUps));
}

QCoro::Task<> AlbumDetailView::runDrScan(quint64 generation)
{
    // Nothing is scanned when the owner has no scan handler or the generation is stale.
    if (!m_actions.onScanDR || generation != m_generation)
        co_return;
    // Scans only the first library entry with the page album's id; an album that is not in the
    // library is not scanned.
    for (qsizetype i = 0; i < m_allAlbums.size(); ++i) {
        if (m_allAlbums.at(i).id != m_album.id)
            continue;
        // The window owns the scan; nothing of the page is touched once it returns.
        co_await m_actions.onScanDR(int(i));
        co_return;
    }
}
