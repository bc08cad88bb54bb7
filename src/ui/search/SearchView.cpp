/*
 * Builds the search overlay and keeps its pages in step with the field's text and the index. The
 * constructor assembles a top bar, a divider and a stacked widget of four pages: the prompt, an
 * empty waiting page, the no-results label and the scrolling results. Every text or index change
 * runs performSearch(), which either searches inline or hands the work to a coroutine tagged with
 * the generation number in m_search; either way the answer lands in m_results and showContent()
 * picks the page. Result rows are filled in slices by fillRows(), which reschedules itself, and
 * the row accessors force the rest through finishRows() before listing what is shown.
 */
#include "ui/search/SearchView.h"
#include "core/WorkPool.h"
#include "ui/kit/BareLayouts.h"

#include "platform/TextStyles.h"
#include "ui/kit/Divider.h"
#include "ui/kit/MaterialBackground.h"
#include "ui/kit/RoundedPanel.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"
#include "ui/search/SearchAlbumRow.h"
#include "ui/search/SearchArtistRow.h"
#include "ui/search/SearchRowLayout.h"
#include "ui/search/SearchTrackRow.h"

#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Inner margin, in pixels, between the rounded field box and the glass, line edit and clear button
// inside it.
constexpr int kFieldPadding = 8;
constexpr int kFieldCornerRadius = 8;
// Top and bottom margins of each section header; its sides use SearchRowLayout::kPadding so the
// title lines up with the rows under it.
constexpr int kHeaderTop = 16;
constexpr int kHeaderBottom = 6;

// Keeps the rows not explicitly hidden, in order; isHidden() is used rather than isVisible(), so
// the answer does not depend on whether the overlay's window is itself on screen.
template <typename Row> QList<Row *> shownRows(const QList<Row *> &rows)
{
    QList<Row *> shown;
    for (Row *row : rows) {
        if (!row->isHidden())
            shown.append(row);
    }
    return shown;
}

} // namespace

SearchView::SearchView(const QString &searchText, Callbacks callbacks, QWidget *parent)
    : QWidget(parent), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("searchOverlay"));
    setAutoFillBackground(true);
    auto *column = bareColumn(this, 0);
    column->addWidget(buildTopBar());
    auto *divider = new Divider(this);
    column->addWidget(divider);

    m_pages = new QStackedWidget(this);
    m_prompt = buildPrompt();
    m_pages->addWidget(m_prompt);
    m_waiting = new QWidget(m_pages);
    m_pages->addWidget(m_waiting);
    m_noResults = new TextLabel({}, TextStyle::Body, {}, SystemColor::Secondary, m_pages);
    m_noResults->setObjectName(QStringLiteral("noResults"));
    // Plain text so a query containing markup characters appears literally in the no-results
    // message.
    m_noResults->setTextFormat(Qt::PlainText);
    m_noResults->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(m_noResults);
    m_pages->addWidget(buildResults());
    column->addWidget(m_pages, 1);

    // The flag is raised around the initial setText, so the textChanged it emits still runs
    // onFieldEdited but is not echoed back through onSearchTextEdited.
    m_applyingBinding = true;
    m_field->setText(searchText);
    m_applyingBinding = false;
    // Set directly so the clear button matches the initial text even when setText emits no
    // textChanged, as with an empty initial text.
    m_clear->setVisible(!searchText.isEmpty());
    // No index has arrived yet, so this shows the prompt for an empty text and the waiting page
    // otherwise.
    showContent();
    // The timer has this as its context, so appear() is not called if the overlay is destroyed
    // within the delay.
    QTimer::singleShot(kAppearanceDelayMs, this, &SearchView::appear);
}

QWidget *SearchView::buildTopBar()
{
    auto *bar = new MaterialBackground(this);
    bar->setObjectName(QStringLiteral("searchBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(SearchRowLayout::kPadding, SearchRowLayout::kPadding, SearchRowLayout::kPadding,
                            SearchRowLayout::kPadding);
    row->setSpacing(8);
    auto *back = new SymbolButton(QStringLiteral("chevron.left"), TextStyle::Title3, bar);
    back->setObjectName(QStringLiteral("back"));
    back->setColor(SystemColor::Secondary);
    // The back button only calls back; hiding or removing the overlay is left to the callback's
    // owner.
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onDismiss)
            m_callbacks.onDismiss();
    });
    row->addWidget(back);

    // The rounded, quaternary-filled box around the search field's parts.
    auto *box = new RoundedPanel(SystemColor::Quaternary, 1.0, kFieldCornerRadius, bar);
    auto *field = new QHBoxLayout(box);
    field->setContentsMargins(kFieldPadding, kFieldPadding, kFieldPadding, kFieldPadding);
    auto *glass = new SymbolLabel(QStringLiteral("magnifyingglass"), TextStyle::Body, box);
    glass->setColor(SystemColor::Tertiary);
    field->addWidget(glass);
    m_field = new QLineEdit(box);
    m_field->setObjectName(QStringLiteral("searchField"));
    // The focus the window gives the overlay goes to its field.
    setFocusProxy(m_field);
    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("Search artists, albums, tracks..."));
    m_field->setFont(TextStyles::font(TextStyle::Title3));
    // Turns off the macOS focus ring, which would draw around the frameless field inside the
    // rounded box.
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // A transparent base lets the rounded panel's quaternary fill show through the field.
    QPalette transparent = m_field->palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(transparent);
    connect(m_field, &QLineEdit::textChanged, this, &SearchView::onFieldEdited);
    field->addWidget(m_field, 1);
    m_clear = new SymbolButton(QStringLiteral("xmark.circle.fill"), TextStyle::Body, box);
    m_clear->setObjectName(QStringLiteral("clear"));
    m_clear->setColor(SystemColor::Tertiary);
    // clear() changes the text, so it goes through textChanged and onFieldEdited like typing: the
    // clear button hides itself, the prompt returns and the edit is reported.
    connect(m_clear, &QAbstractButton::clicked, m_field, &QLineEdit::clear);
    field->addWidget(m_clear);
    row->addWidget(box, 1);
    return bar;
}

QWidget *SearchView::buildPrompt()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("prompt"));
    auto *column = new QVBoxLayout(page);
    column->setSpacing(8);
    // Equal stretches above and below centre the glass and its caption vertically on the page.
    column->addStretch(1);
    auto *glass = new SymbolLabel(QStringLiteral("magnifyingglass"), TextStyle::Body, page);
    glass->setPointSize(40);
    glass->setColor(SystemColor::Tertiary);
    column->addWidget(glass, 0, Qt::AlignHCenter);
    column->addWidget(new TextLabel(QStringLiteral("Type to search"), TextStyle::Subheadline, {},
                                    SystemColor::Secondary, page),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget *SearchView::buildResults()
{
    m_resultsArea = new QScrollArea(this);
    m_resultsArea->setObjectName(QStringLiteral("results"));
    m_resultsArea->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width, so rows are laid out at the overlay's width.
    m_resultsArea->setWidgetResizable(true);
    m_resultsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An always-present vertical bar keeps the viewport width the same whether or not the results
    // overflow, so rows do not reflow when the list grows.
    m_resultsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_resultsPage = new QWidget(m_resultsArea);
    auto *column = bareColumn(m_resultsPage, 0);
    m_artists = buildSection(QStringLiteral("Artists"), m_resultsPage);
    m_albums = buildSection(QStringLiteral("Albums"), m_resultsPage);
    m_tracks = buildSection(QStringLiteral("Tracks"), m_resultsPage);
    for (const Section *section : {&m_artists, &m_albums, &m_tracks})
        column->addWidget(section->box);
    // The trailing stretch keeps short results packed at the top instead of spread over the page.
    column->addStretch(1);
    m_resultsArea->setWidget(m_resultsPage);
    return m_resultsArea;
}

SearchView::Section SearchView::buildSection(const QString &title, QWidget *parent)
{
    Section section;
    section.box = new QWidget(parent);
    section.box->setObjectName(QStringLiteral("section:") + title);
    section.layout = new QVBoxLayout(section.box);
    section.layout->setContentsMargins(0, 0, 0, 0);
    section.layout->setSpacing(0);
    // The header is the first widget in the section's layout; fillSection appends rows after it,
    // so rows always sit below the header.
    auto *header = new QWidget(section.box);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(SearchRowLayout::kPadding, kHeaderTop, SearchRowLayout::kPadding, kHeaderBottom);
    section.title = new TextLabel(title, TextStyle::Headline, {}, SystemColor::Primary, header);
    section.title->setTextFormat(Qt::PlainText);
    // Empty until startSection writes the "(n)" total of the result.
    section.count = new TextLabel({}, TextStyle::Caption, {}, SystemColor::Tertiary, header);
    row->addWidget(section.title);
    row->addWidget(section.count);
    row->addStretch(1);
    section.layout->addWidget(header);
    return section;
}

QString SearchView::searchText() const
{
    return m_field->text();
}

void SearchView::setSearchText(const QString &text)
{
    // An unchanged text returns early, so the window's binding does not trigger a repeated search.
    if (text == m_field->text())
        return;
    // textChanged is delivered synchronously inside setText, so the flag is still raised when
    // onFieldEdited checks it, and the window's own text is not reported back to it.
    m_applyingBinding = true;
    m_field->setText(text);
    m_applyingBinding = false;
}

void SearchView::setIndex(std::shared_ptr<const LibrarySearch> index)
{
    m_index = std::move(index);
    // The track total picks inline or background search: for example, three albums of 1500 tracks
    // give 4500, at least kBackgroundSearchTracks, so non-empty queries go to the pool. A null
    // index leaves it at 0.
    m_indexTracks = 0;
    if (m_index) {
        for (const Album &album : m_index->albums())
            m_indexTracks += album.tracks.size();
    }
    // The current text is searched again over the new index; with a null index a non-empty text
    // shows the waiting page.
    performSearch();
}

void SearchView::onFieldEdited(const QString &text)
{
    m_clear->setVisible(!text.isEmpty());
    performSearch();
    // Edits made by setSearchText or the constructor are searched but not reported; typing,
    // clearing and artist clicks are both searched and reported.
    if (!m_applyingBinding && m_callbacks.onSearchTextEdited)
        m_callbacks.onSearchTextEdited(text);
}

void SearchView::appear()
{
    // Marks the overlay as having appeared, so later showEvents give the field the focus back.
    m_appeared = true;
    QWidget *own = window();
    own->raise();
    own->activateWindow();
    m_field->setFocus(Qt::OtherFocusReason);
    // Searches again even though the constructor's setText already did, because an index may have
    // arrived during the delay.
    performSearch();
}

void SearchView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Before appear() runs, showing the overlay leaves the focus alone; the delayed appear()
    // focuses the field.
    if (m_appeared)
        m_field->setFocus(Qt::OtherFocusReason);
}

void SearchView::performSearch()
{
    // Incrementing first makes any background search still running stale, so its answer is dropped
    // when it arrives.
    const quint64 search = ++m_search;
    m_searching = false;
    const QString text = m_field->text();
    // When queryOf yields an empty query the text is searched inline even over a large index. A
    // background search returns before showContent(), so the page shown stays as it was until the
    // answer comes.
    if (m_index && m_indexTracks >= kBackgroundSearchTracks && !LibrarySearch::queryOf(text).isEmpty()) {
        m_searching = true;
        searchInBackground(text, search);
        return;
    }
    // With no index the results are emptied, and showContent() shows the prompt or the waiting
    // page depending on whether the text is empty.
    m_results = m_index ? m_index->search(text) : SearchResult();
    showContent();
}

QCoro::Task<> SearchView::searchInBackground(QString text, quint64 search)
{
    // A QPointer tells, after the await, whether the overlay was destroyed while the pool
    // searched.
    QPointer<SearchView> self(this);
    QFuture<SearchResult> searching =
        QtConcurrent::run(workPool(), [index = m_index, text] { return index->search(text); });
    SearchResult found = co_await searching;
    // Answers overtaken are dropped: typing "ab" starts search 5 and "abc" search 6; when the
    // answer to 5 arrives, 5 != 6 and it is ignored.
    if (!self || search != self->m_search)
        co_return;
    self->m_searching = false;
    self->m_results = std::move(found);
    self->showContent();
}

QString SearchView::noResultsText() const
{
    return QStringLiteral("No results for \"%1\"").arg(m_field->text());
}

void SearchView::showContent()
{
    // The checks are ordered: an empty text always shows the prompt, and a missing index shows the
    // waiting page even though m_results is empty then.
    if (m_field->text().isEmpty()) {
        m_content = Content::Prompt;
        m_pages->setCurrentWidget(m_prompt);
    } else if (!m_index) {
        m_content = Content::Waiting;
        m_pages->setCurrentWidget(m_waiting);
    } else if (m_results.isEmpty()) {
        m_content = Content::NoResults;
        m_noResults->setText(noResultsText());
        m_pages->setCurrentWidget(m_noResults);
    } else {
        m_content = Content::Results;
        showResults();
        m_pages->setCurrentWidget(m_resultsArea);
    }
}

template <typename Row>
void SearchView::startSection(Section &section, const QList<Row *> &rows, qsizetype total, qsizetype cap)
{
    // A section with nothing found is hidden whole, so no "(0)" header appears.
    section.box->setVisible(total > 0);
    section.count->setText(QStringLiteral("(%1)").arg(total));
    // For example, 45 tracks with a cap of 30 show 30 rows under a "(45)" header.
    section.shown = std::min(total, cap);
    // Resetting filled makes fillSection start again from the first row for the new result.
    section.filled = 0;
    // Rows past the new result's end go at once; the others keep showing until refilled in this turn.
    for (qsizetype n = section.shown; n < rows.size(); ++n)
        rows[n]->setVisible(false);
}

template <typename Row, typename Make, typename Fill>
bool SearchView::fillSection(Section &section, QList<Row *> &rows, const QDeadlineTimer &deadline, Make make,
                             Fill fill)
{
    while (section.filled < section.shown) {
        // The deadline is checked before each row, so an expired deadline fills none and leaves
        // the rest for the next turn.
        if (deadline.hasExpired())
            return false;
        // Rows are only ever appended: a new one is made only when every existing row is already
        // in use, and it is kept for later results.
        if (rows.size() == section.filled) {
            Row *row = make();
            section.layout->addWidget(row);
            rows.append(row);
        }
        Row *row = rows[section.filled];
        fill(row, section.filled);
        row->setVisible(true);
        ++section.filled;
    }
    return true;
}

template <typename Row> void SearchView::hideUnfilled(const Section &section, const QList<Row *> &rows)
{
    // Only rows between the filled ones and the shown count are hidden; rows past the shown count
    // were already hidden by startSection.
    for (qsizetype n = section.filled; n < std::min(section.shown, rows.size()); ++n)
        rows[n]->setVisible(false);
}

void SearchView::showResults()
{
    // All three sections are started before any row is filled, so every header and count updates
    // in the same turn.
    startSection(m_artists, m_artistRows, m_results.artists.size(), kArtistRows);
    startSection(m_albums, m_albumRows, m_results.albums.size(), kAlbumRows);
    startSection(m_tracks, m_trackRows, m_results.tracks.size(), kTrackRows);
    fillRows(QDeadlineTimer(kSliceMs));
}

void SearchView::fillRows(const QDeadlineTimer &deadline)
{
    const SearchResult &found = m_results;
    // The && chain short-circuits: albums are filled only once all artist rows are, and tracks
    // only after albums, so rows fill top first under one shared deadline.
    const bool done =
        fillSection(
            m_artists, m_artistRows, deadline,
            [this] {
                // An artist click sets the field's text without the binding flag, so it searches
                // for that name and reports the edit to the window.
                return new SearchArtistRow([this](const QString &name) { m_field->setText(name); },
                                           m_artists.box);
            },
            [&found](SearchArtistRow *row, qsizetype n) { row->setArtist(found.artists[n]); }) &&
        fillSection(
            m_albums, m_albumRows, deadline,
            [this] {
                return new SearchAlbumRow(
                    [this](const Album &album) {
                        if (m_callbacks.onSelectAlbum)
                            m_callbacks.onSelectAlbum(album);
                    },
                    m_albums.box);
            },
            [&found](SearchAlbumRow *row, qsizetype n) { row->setAlbum(found.album(n)); }) &&
        fillSection(
            m_tracks, m_trackRows, deadline, [this] { return new SearchTrackRow(m_tracks.box); },
            [&found](SearchTrackRow *row, qsizetype n) { row->setTrack(found.track(n)); });
    if (done)
        return;
    // A row still showing an earlier result would be wrong until its turn comes.
    hideUnfilled(m_artists, m_artistRows);
    hideUnfilled(m_albums, m_albumRows);
    hideUnfilled(m_tracks, m_trackRows);
    // Only one zero-delay fill is pending at a time; a new result arriving meanwhile is reset by
    // startSection and picked up by the same pending fill.
    if (m_fillScheduled)
        return;
    m_fillScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_fillScheduled = false;
        // If the overlay has switched away from results by the time the timer fires, nothing is
        // filled.
        if (m_content == Content::Results)
            fillRows(QDeadlineTimer(kSliceMs));
    });
}

void SearchView::finishRows()
{
    // A Forever deadline fills every remaining row synchronously; on any other page nothing is
    // filled.
    if (m_content == Content::Results)
        fillRows(QDeadlineTimer(QDeadlineTimer::Forever));
}

QStringList SearchView::sectionHeaders() const
{
    QStringList headers;
    // Outside the results page no headers are listed, even if sections hold rows from an earlier
    // result.
    if (m_content != Content::Results)
        return headers;
    for (const Section *section : {&m_artists, &m_albums, &m_tracks}) {
        if (!section->box->isHidden())
            headers.append(section->title->text() + QLatin1Char(' ') + section->count->text());
    }
    return headers;
}

QList<SearchArtistRow *> SearchView::artistRows()
{
    // Filling first makes the returned list cover every row of the result, not only those filled
    // so far.
    finishRows();
    return m_content == Content::Results && !m_artists.box->isHidden() ? shownRows(m_artistRows)
                                                                       : QList<SearchArtistRow *>();
}

QList<SearchAlbumRow *> SearchView::albumRows()
{
    finishRows();
    return m_content == Content::Results && !m_albums.box->isHidden() ? shownRows(m_albumRows)
                                                                      : QList<SearchAlbumRow *>();
}

QList<SearchTrackRow *> SearchView::trackRows()
{
    finishRows();
    return m_content == Content::Results && !m_tracks.box->isHidden() ? shownRows(m_trackRows)
                                                                      : QList<SearchTrackRow *>();
}
