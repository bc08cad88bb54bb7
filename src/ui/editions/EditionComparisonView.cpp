/*
 * Builds the edition comparison page and keeps its rows in step with the album list.
 * recomputeEditions finds the page's editions in allAlbums, rankEditions ranks them, and
 * updateRows keeps or makes one EditionRow each, up to rowsWanted(). Rows first appear a slice at
 * a time from a zero timer. Each showing bumps m_showing and renews m_requests, then starts the DR
 * database search, the release look-ups and the DR scan. Every asynchronous result checks that the
 * page exists and its showing is current before changing anything.
 */
#include "ui/editions/EditionComparisonView.h"

#include "core/AppSettings.h"
#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "services/EditionReleaseLoader.h"
#include "services/LoudnessWarService.h"
#include "ui/editions/EditionRow.h"
#include "ui/editions/LoudnessWarSection.h"
#include "ui/kit/BackButton.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/DRBadge.h"
#include "ui/kit/Divider.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/TextLabel.h"

#include <QDeadlineTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int horizontalPadding = 16;
constexpr int rowDividerIndent = 52;

// A widget in a row of its own with the page's horizontal padding and the given space above and below.
QHBoxLayout *paddedRow(QVBoxLayout *column, int above, int below)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(horizontalPadding, above, horizontalPadding, below);
    row->setSpacing(0);
    column->addLayout(row);
    return row;
}

QWidget *indentedDivider(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    // Dividers between rows start 52 px in from the left instead of at the edge.
    row->setContentsMargins(rowDividerIndent, 0, 0, 0);
    row->addWidget(new Divider(box));
    return box;
}

} // namespace

EditionComparisonView::EditionComparisonView(Inputs inputs, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("editionComparison"));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("editionComparisonScroll"));
    // Resizable, so the content is sized to the viewport and grows downward into the scroll.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildContent());
    auto *layout = bareColumn(this);
    layout->addWidget(scroll);
    // A zero timer, as the home page's tiles use: each slice of rows is then a turn of the event loop of
    // its own, not one with the page's first paint.
    m_nextRowSlice = new QTimer(this);
    // Single-shot and restarted by addRowSlice only while rows remain, so it stops by itself once
    // every row is shown.
    m_nextRowSlice->setSingleShot(true);
    m_nextRowSlice->setInterval(0);
    connect(m_nextRowSlice, &QTimer::timeout, this, &EditionComparisonView::addRowSlice);
    // Editions are ranked before the first slice runs, so addRowSlice has m_editions to count
    // against.
    recomputeEditions();
    m_nextRowSlice->start();
}

EditionComparisonView::~EditionComparisonView() = default;

QWidget *EditionComparisonView::buildContent()
{
    auto *content = new QWidget;
    auto *column = bareColumn(content, 0);

    paddedRow(column, 8, 0)->addWidget(buildBackButton(content), 0, Qt::AlignLeft);
    paddedRow(column, 8, 0)
        ->addWidget(new TextLabel(QStringLiteral("Compare editions"), TextStyle::Title2, TextStyles::Bold,
                                  SystemColor::Primary, content));
    paddedRow(column, 0, 12)->addWidget(buildTitleLine(content));

    column->addWidget(sectionTitle(QStringLiteral("My versions"), content));
    // The rows' layout nests in content's column, so m_rowsColumn->parentWidget() is content.
    // makeRow and placeRows give that widget as the parent of new rows and dividers.
    m_rowsColumn = bareColumn(0);
    column->addLayout(m_rowsColumn);

    paddedRow(column, 8, 8)->addWidget(new Divider(content));
    column->addWidget(sectionTitle(QStringLiteral("Loudness War DB"), content));
    m_loudnessWarSection = new LoudnessWarSection(
        {m_inputs.album.artist, m_inputs.album.title, loudnessWarReferenceDR()}, content);
    column->addWidget(m_loudnessWarSection);
    column->addSpacing(20);
    column->addStretch(1);
    return content;
}

QWidget *EditionComparisonView::buildBackButton(QWidget *parent)
{
    auto *back = new BackButton(m_inputs.album.title, parent);
    back->setObjectName(QStringLiteral("backButton"));
    // onBack may be empty; the click then does nothing.
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (m_inputs.onBack)
            m_inputs.onBack();
    });
    return back;
}

QWidget *EditionComparisonView::buildTitleLine(QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = bareRow(line, 8);
    auto *names = new OneLineLabel(m_inputs.album.artist + QStringLiteral(" \u2014 ") + m_inputs.album.title,
                                   TextStyle::Subheadline, {}, SystemColor::Secondary, line);
    names->setObjectName(QStringLiteral("artistAndTitle"));
    row->addWidget(names);
    // Starts at 0 and hidden; updateHeaderDR sets the value and decides whether it shows.
    m_headerBadge = new DRBadge(0, line);
    m_headerBadge->setObjectName(QStringLiteral("headerDR"));
    m_headerBadge->hide();
    row->addWidget(m_headerBadge, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return line;
}

QWidget *EditionComparisonView::sectionTitle(const QString &text, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(horizontalPadding, 4, horizontalPadding, 6);
    auto *heading = new TextLabel(text, TextStyle::Headline, {}, SystemColor::Primary, box);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    row->addWidget(heading);
    return box;
}

// The album list and what is derived from it

void EditionComparisonView::setAllAlbums(const QList<Album> &albums)
{
    m_inputs.allAlbums = albums;
    recomputeEditions();
}

void EditionComparisonView::setEditionIds(const QSet<QString> &ids)
{
    // An unchanged set returns early, so the rows and the ranking stay as they are.
    if (m_inputs.editionIds == ids)
        return;
    m_inputs.editionIds = ids;
    recomputeEditions();
}

void EditionComparisonView::setAlbumValuesAt(const QList<Album> &albums, qsizetype index)
{
    const QList<Album> &before = m_inputs.allAlbums;
    // A list of another length, an index out of range, or another album at that index is treated
    // as a new list, and the places are recomputed from scratch.
    if (albums.size() != before.size() || index < 0 || index >= albums.size() ||
        albums.at(index).id != before.at(index).id) {
        setAllAlbums(albums);
        return;
    }
    // Only the album at index changed, so the stored places stay valid.
    m_inputs.allAlbums = albums;
    // binary_search needs m_editionPlaces in ascending order. A changed edition can move the
    // ranking, so all editions are ranked again. A change to the page album alone only touches the
    // header DR.
    if (std::binary_search(m_editionPlaces.cbegin(), m_editionPlaces.cend(), index))
        rankEditions();
    else if (index == m_pageAlbumPlace)
        updateHeaderDR();
}

void EditionComparisonView::recomputeEditions()
{
    // With an explicit id set, the editions are those albums; otherwise they are found from the
    // page album.
    m_editionPlaces = m_inputs.editionIds
                          ? EditionComparison::editionPlaces(m_inputs.allAlbums, *m_inputs.editionIds)
                          : EditionComparison::editionPlaces(m_inputs.album, m_inputs.allAlbums);
    // The result is -1 when the page album is not in the list.
    m_pageAlbumPlace = indexInAllAlbums(m_inputs.album.id);
    rankEditions();
}

void EditionComparisonView::rankEditions()
{
    m_editions = EditionComparison::rankPlaces(m_inputs.allAlbums, m_editionPlaces);
    updateRows();
    updateHeaderDR();
}

std::optional<int> EditionComparisonView::headerDR() const
{
    // The list entry is read when present, so values updated through setAlbumValuesAt reach the
    // header; otherwise the album given at construction is used.
    const Album &album = m_pageAlbumPlace >= 0 ? m_inputs.allAlbums.at(m_pageAlbumPlace) : m_inputs.album;
    return EditionComparison::displayedDR(album, m_computedDR);
}

void EditionComparisonView::updateHeaderDR()
{
    const std::optional<int> dr = headerDR();
    // A missing DR, or a value of 0 or less, hides the badge.
    const bool shown = dr && *dr >= 1;
    if (shown)
        m_headerBadge->setDr(*dr);
    m_headerBadge->setVisible(shown);
}

void EditionComparisonView::addRowSlice()
{
    // Each timer turn raises the row cap one step at a time until kRowSliceMs has passed. It then
    // yields to the event loop and goes on at the next zero-timer shot.
    const QDeadlineTimer slice(kRowSliceMs);
    do {
        // Example: with 5 editions, a cap of 3 becomes 4, and then 4 + 1 >= 5 makes it kEveryRow.
        // With no editions, any cap of zero or more gives kEveryRow at once.
        m_rowCap = m_rowCap + 1 >= m_editions.size() ? kEveryRow : m_rowCap + 1;
        // updateRows keeps the rows whose edition is unchanged, so each step adds rows rather than
        // remaking those already shown.
        updateRows();
    } while (m_rowCap != kEveryRow && !slice.hasExpired());
    if (m_rowCap != kEveryRow)
        m_nextRowSlice->start();
}

void EditionComparisonView::rebuildRows()
{
    // Unlike updateRows, every wanted edition gets a fresh row, so no row keeps values from before
    // a reset.
    QList<EditionRow *> rows;
    const QString bestId = m_editions.isEmpty() ? QString() : m_editions.first().album.id;
    for (qsizetype i = 0; i < rowsWanted(); ++i)
        rows.append(makeRow(m_editions.at(i), bestId, m_rowsColumn->parentWidget()));
    placeRows(rows);
    Q_EMIT rowsRebuilt();
}

void EditionComparisonView::placeRows(const QList<EditionRow *> &rows)
{
    QList<QWidget *> dividers;
    // Old dividers are gathered for reuse; old rows not in the new list are removed.
    for (QWidget *widget : std::as_const(m_rowWidgets)) {
        m_rowsColumn->removeWidget(widget);
        auto *row = qobject_cast<EditionRow *>(widget);
        if (!row)
            dividers.append(widget);
        else if (!rows.contains(row)) {
            row->hide();
            row->deleteLater(); // a row's own button may be what led here
        }
    }
    m_rowWidgets.clear();
    QWidget *content = m_rowsColumn->parentWidget();
    for (EditionRow *row : rows) {
        if (!m_rowWidgets.isEmpty()) {
            // Dividers go only between rows, so n rows take n − 1 of them. Old dividers are used
            // first, and new ones are made when those run out.
            QWidget *divider = dividers.isEmpty() ? indentedDivider(content) : dividers.takeFirst();
            m_rowsColumn->addWidget(divider);
            divider->show();
            m_rowWidgets.append(divider);
        }
        m_rowsColumn->addWidget(row);
        row->show(); // at once, not after the layout's queued show: a picture taken now has its rows
        m_rowWidgets.append(row);
    }
    // Dividers left over, when there are fewer rows than before, are hidden and deleted.
    for (QWidget *divider : std::as_const(dividers)) {
        divider->hide();
        divider->deleteLater();
    }
    m_rows = rows;
}

EditionRow *EditionComparisonView::makeRow(const EditionComparison::Edition &edition, const QString &bestId,
                                           QWidget *parent)
{
    EditionRow::Inputs inputs;
    inputs.edition = edition;
    inputs.editionCount = m_editions.size();
    inputs.bestId = bestId;
    inputs.pageAlbumId = m_inputs.album.id;
    // Release details are attached only once their look-up has delivered them; until then the row
    // is made without them.
    if (const auto mb = m_releaseInfo.constFind(edition.album.id); mb != m_releaseInfo.cend())
        inputs.mb = *mb;
    if (const auto dg = m_discogsInfo.constFind(edition.album.id); dg != m_discogsInfo.cend())
        inputs.dg = *dg;
    // Every row gets the whole computed-DR map, not just its own entry.
    inputs.computedDR = m_computedDR;
    inputs.onSelectLabel = m_inputs.onSelectLabel;
    return new EditionRow(std::move(inputs), parent);
}

void EditionComparisonView::updateRows(const QSet<QString> &touched)
{
    // A row shows its edition's values and page state, and whether it is the best of several: a row whose
    // edition kept all three is kept, in its new place when the ranking moved it.
    QHash<QString, EditionRow *> kept;
    for (EditionRow *row : std::as_const(m_rows))
        kept.insert(row->edition().id, row);
    const QString bestId = m_editions.isEmpty() ? QString() : m_editions.first().album.id;
    const qsizetype count = m_editions.size();
    QList<EditionRow *> rows;
    bool madeAny = false;
    for (qsizetype i = 0; i < rowsWanted(); ++i) {
        const EditionComparison::Edition &edition = m_editions.at(i);
        const QString &id = edition.album.id;
        // take removes the row from kept, so each row is reused at most once. Rows never taken are
        // not in the new list, and placeRows deletes them.
        EditionRow *row = kept.take(id);
        const bool same = row && !touched.contains(id) && row->edition() == edition.album &&
                          row->isBest() == (id == bestId) && (row->editionCount() >= 2) == (count >= 2);
        if (!same) {
            row = makeRow(edition, bestId, m_rowsColumn->parentWidget());
            madeAny = true;
        }
        rows.append(row);
    }
    // No new row and the same order leave nothing to place, so rowsRebuilt is not emitted.
    if (!madeAny && rows == m_rows)
        return;
    placeRows(rows);
    Q_EMIT rowsRebuilt();
}

// Page state

void EditionComparisonView::setReleaseInfo(const QString &albumId, const MBRelease &release)
{
    m_releaseInfo.insert(albumId, release);
    // Only this album's row counts as touched; the other rows are kept if nothing else about them
    // changed.
    updateRows({albumId});
}

void EditionComparisonView::setDiscogsInfo(const QString &albumId, const DiscogsRelease &release)
{
    m_discogsInfo.insert(albumId, release);
    updateRows({albumId});
}

void EditionComparisonView::setComputedDR(const QString &albumId, int dr)
{
    // A row shows the scan's value only for an edition without its own average: the others stay.
    const std::optional<int> shownBefore = shownDR(albumId);
    m_computedDR.insert(albumId, dr);
    // The row is marked touched only when what it shows changes; updateRows still remakes any row
    // whose edition or best state moved.
    updateRows(shownDR(albumId) != shownBefore ? QSet<QString>{albumId} : QSet<QString>());
    updateHeaderDR();
    Q_EMIT computedDRChanged();
}

void EditionComparisonView::resetPageState()
{
    // Clears all that an earlier showing gathered. rebuildRows then replaces every row, since rows
    // hold the values just cleared.
    m_loudnessWarEntries.clear();
    m_loudnessWarLoading = false;
    m_releaseInfo.clear();
    m_discogsInfo.clear();
    m_computedDR.clear();
    rebuildRows();
    updateHeaderDR();
    m_loudnessWarSection->showState(false, {});
}

std::optional<int> EditionComparisonView::shownDR(const QString &albumId) const
{
    // Searches the ranked editions in order; an album that is not an edition gives none.
    for (const EditionComparison::Edition &edition : m_editions) {
        if (edition.album.id == albumId)
            return EditionComparison::displayedDR(edition.album, m_computedDR);
    }
    return std::nullopt;
}

qsizetype EditionComparisonView::indexInAllAlbums(const QString &albumId) const
{
    for (qsizetype i = 0; i < m_inputs.allAlbums.size(); ++i) {
        if (m_inputs.allAlbums.at(i).id == albumId)
            return i;
    }
    return -1;
}

// Showing and the scan

void EditionComparisonView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show while already shown, such as after un-minimising, returns here and loads nothing
    // again.
    if (m_shown)
        return;
    m_shown = true;
    // Bumping m_showing makes every task of an earlier showing find itself stale at its next check
    // and stop.
    ++m_showing;
    m_requests.renew();
    // Earlier state is cleared only if there is some, which avoids remaking every row for nothing.
    if (!m_computedDR.isEmpty() || !m_releaseInfo.isEmpty() || !m_discogsInfo.isEmpty())
        resetPageState();
    // The DR database search starts at once; the release look-ups and the scan wait for the zero
    // timer below.
    loadLoudnessWar();
    // Started from the event loop, not inside whatever is showing the page: the scan may finish, and call
    // its owner, before it first waits.
    QTimer::singleShot(0, this, [this, showing = m_showing] {
        // The page was hidden and shown again before the timer fired; that newer showing starts
        // its own look-ups, so this one does nothing.
        if (showing != m_showing)
            return;
        loadReleaseInfo();
        // Release look-ups are started before the scan, both for the same showing.
        scanAllDR();
    });
}

void EditionComparisonView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A window minimised keeps the page; only a page taken off the screen is left.
    if (event->spontaneous() || !m_shown)
        return;
    // Clearing m_shown lets the next show start everything again.
    m_shown = false;
    ++m_showing;
    m_requests.renew(); // what the page asked for and has not sent yet is not sent
}

QCoro::Task<> EditionComparisonView::scanAllDR()
{
    // The editions are copied before the first wait, so a new ranking during the scan does not
    // change which albums are measured.
    QPointer<EditionComparisonView> self(this);
    const quint64 showing = m_showing;
    // True only while the page exists and the showing that started the scan is still on.
    const auto current = [&] { return self && self->m_showing == showing; };
    QList<Album> editions;
    for (const EditionComparison::Edition &edition : std::as_const(m_editions))
        editions.append(edition.album);
    const QString libraryPath = AppSettings::shared()->musicLibraryPath();
    const EditionComparison::Analyse analyse = m_analyse;

    for (const Album &edition : std::as_const(editions)) {
        if (!current())
            co_return;
        // Editions already given a DR in this showing are skipped.
        if (self->m_computedDR.contains(edition.id))
            continue;
        if (edition.avgDR) {
            // A stored average is used without reading files, clamped to 0–999 so the 64-bit value
            // fits an int; 1200, for example, becomes 999.
            self->setComputedDR(edition.id, int(std::clamp<qint64>(*edition.avgDR, 0, 999)));
            continue;
        }
        // Measuring can take long, and the page may be hidden or deleted meanwhile, hence the
        // check right after.
        const std::optional<int> dr =
            co_await EditionComparison::measureEdition(edition.tracks, libraryPath, analyse);
        if (!current())
            co_return;
        // A failed measurement leaves the edition without a computed DR, and the scan moves on.
        if (!dr)
            continue;
        self->setComputedDR(edition.id, *dr);
        // The owner's list may have been reloaded meanwhile: the edition's position is looked up now.
        const qsizetype index = self->indexInAllAlbums(edition.id);
        if (!self->m_inputs.onScanDR || index < 0)
            continue;
        // Copied before awaiting so the callback stays alive even if the page and its inputs are
        // destroyed during the await.
        const std::function<QCoro::Task<>(int)> onScanDR = self->m_inputs.onScanDR;
        // The scan waits for the owner to handle each result before measuring the next edition.
        co_await onScanDR(int(index));
    }
    // scanFinished is emitted only when the whole list was walked within one showing.
    if (current())
        Q_EMIT self->scanFinished();
}

QCoro::Task<> EditionComparisonView::loadReleaseInfo()
{
    QPointer<EditionComparisonView> self(this);
    const quint64 showing = m_showing;
    QList<Album> editions;
    for (const EditionComparison::Edition &edition : std::as_const(m_editions))
        editions.append(edition.album);
    // stillWanted tells the loader whether the showing that asked is still current. origin is
    // m_requests' origin as it stands for this showing.
    EditionReleaseLoader::Delivery delivery{
        .stillWanted = [self, showing] { return self && self->m_showing == showing; },
        .mbRelease = [self](const QString &albumId,
                            const MBRelease &release) { self->setReleaseInfo(albumId, release); },
        .dgRelease = [self](const QString &albumId,
                            const DiscogsRelease &release) { self->setDiscogsInfo(albumId, release); },
        .origin = m_requests.origin(),
    };
    co_await EditionReleaseLoader::loadReleaseInfo(std::move(editions), std::move(delivery));
}

// The DR database

int EditionComparisonView::loudnessWarReferenceDR() const
{
    // A page album without an average is sent as 0, and larger values are capped at 999.
    return int(std::clamp<qint64>(m_inputs.album.avgDR.value_or(0), 0, 999));
}

void EditionComparisonView::setLoudnessWar(bool loading, const QList<LoudnessWarEntry> &entries)
{
    // The entries, the loading flag and the section always change together, and then listeners are
    // told.
    m_loudnessWarEntries = entries;
    m_loudnessWarLoading = loading;
    m_loudnessWarSection->showState(loading, entries);
    Q_EMIT loudnessWarChanged();
}

void EditionComparisonView::completeLoudnessWarEntry(qsizetype index, const LoudnessWarEntry &detailed)
{
    // The list is replaced whole only by a new showing's search; an element that no longer holds the entry
    // asked about is left alone.
    if (index >= m_loudnessWarEntries.size() || m_loudnessWarEntries.at(index).id != detailed.id)
        return;
    m_loudnessWarEntries.replace(index, detailed);
    // Only the changed row of the section is replaced.
    m_loudnessWarSection->replaceRow(index, detailed);
    Q_EMIT loudnessWarChanged();
}

QCoro::Task<> EditionComparisonView::loadLoudnessWar()
{
    QPointer<EditionComparisonView> self(this);
    const quint64 showing = m_showing;
    const std::function<bool()> current = [self, showing] { return self && self->m_showing == showing; };
    // A showing starts with nothing of the last one's list.
    setLoudnessWar(true, {});
    const QString artist = m_inputs.album.artist;
    const QString title = m_inputs.album.title;
    // Artist and title are copied before awaiting, as the page may be gone when the search
    // returns.
    const QList<LoudnessWarEntry> entries = co_await LoudnessWarService::search(artist, title);
    if (!current())
        co_return;
    self->setLoudnessWar(false, entries);
    // With no entries there are no details to fetch.
    if (entries.isEmpty())
        co_return;
    const std::function<void(qsizetype, const LoudnessWarEntry &)> complete =
        [self](qsizetype index, const LoudnessWarEntry &detailed) {
            self->completeLoudnessWarEntry(index, detailed);
        };
    // Each detail comes back through complete, which writes it into the page's list by index.
    // current is passed so the fetch can tell whether this showing is still on.
    co_await LoudnessWarService::fetchDetails(entries, current, complete);
}
