/*
 * The constructor shows a spinner and starts the first build. Each library change runs
 * buildSections again, which computes HomeSections on the work pool and keeps only the newest
 * result. showSections then swaps the page's contents for a list of pending rows. addTileSlice
 * drains that list through a zero-interval timer, one deadline-bounded slice per turn, until every
 * row is complete. Then it ends the loading state and drops the covers that were let go.
 */
#include "ui/home/HomeView.h"
#include "core/WorkPool.h"

#include "core/PlayHistory.h"
#include "player/PlayerViewModel.h"
#include "ui/albums/AlbumCoverLoader.h"
#include "ui/home/HomeAlbumRow.h"
#include "ui/kit/ActivitySpinner.h"

#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

HomeView::HomeView(PlayerViewModel *vm, std::function<void(const Album &)> onSelectAlbum, QWidget *parent)
    : QScrollArea(parent), m_vm(vm), m_onSelectAlbum(std::move(onSelectAlbum))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_page = new QWidget(this);
    m_page->setObjectName(QStringLiteral("homePage"));
    m_page->setAttribute(Qt::WA_StaticContents);
    m_stack = new QVBoxLayout(m_page);
    m_stack->setContentsMargins(0, kVerticalPadding, 0, kVerticalPadding);
    m_stack->setSpacing(kRowSpacing);
    // The page grows with each row as soon as the row is in, so that the rows above are never squeezed
    // for a moment (and painted again) until the scroll area catches up.
    m_stack->setSizeConstraint(QLayout::SetMinimumSize);

    // The spinner line is centred across by its two stretches and down by the stretches around it;
    // clearRows deletes all of these on the first showSections.
    m_spinnerLine = new QWidget(m_page);
    auto *line = new QHBoxLayout(m_spinnerLine);
    line->addStretch(1);
    line->addWidget(new ActivitySpinner(m_spinnerLine));
    line->addStretch(1);
    m_stack->addStretch(1);
    m_stack->addWidget(m_spinnerLine);
    m_stack->addStretch(1);
    setWidget(m_page);

    // Single-shot with no interval, so each restart at the end of a slice runs the next slice only
    // after the events already queued, painting included.
    m_nextSlice = new QTimer(this);
    m_nextSlice->setSingleShot(true);
    m_nextSlice->setInterval(0);
    connect(m_nextSlice, &QTimer::timeout, this, &HomeView::addTileSlice);

    connect(m_vm->nowPlaying(), &NowPlaying::currentAlbumChanged, this, &HomeView::updatePlayingMarkers);
    connect(m_vm->library(), &LibraryStore::albumsChanged, this, &HomeView::buildSections);
    buildSections();
}

QCoro::Task<> HomeView::buildSections()
{
    // The coroutine resumes after the await, when the view may already be gone, so only the guard
    // is touched. Take builds 1 and 2 started in turn with 1 ending last: m_buildCount is 2, not
    // 1, so its sections are dropped.
    QPointer<HomeView> self(this);
    const quint64 build = ++m_buildCount;
    m_loading = true;
    const QList<Album> albums = m_vm->library()->albums();
    // The seed is drawn here and captured by value, so the worker samples with a generator of its
    // own.
    const quint32 seed = QRandomGenerator::global()->generate();
    // Built outside the co_await: g++ 12 destroys temporaries of a co_await expression twice.
    QFuture<HomeSections> building = QtConcurrent::run(workPool(), [albums, seed] {
        QRandomGenerator random(seed);
        return HomeSections::build(albums, PlayHistory::loadAll(), random);
    });
    HomeSections sections = co_await building;
    if (self && self->m_buildCount == build)
        self->showSections(std::move(sections));
}

void HomeView::showSections(HomeSections sections)
{
    m_sections = std::move(sections);
    // The old rows stay on screen up to this point, so the page never shows blank between builds.
    clearRows();
    if (!m_sections.recentAlbums.isEmpty())
        m_pendingRows.append({QStringLiteral("Recently Played"), m_sections.recentAlbums});
    for (const HomeSections::GenreSection &genre : std::as_const(m_sections.genreSections))
        m_pendingRows.append({genre.genre, genre.albums});
    if (!m_sections.unplayedAlbums.isEmpty())
        m_pendingRows.append({QStringLiteral("Not Played Yet"), m_sections.unplayedAlbums});
    // The expanding spacer keeps the rows at the top; new rows go above it.
    m_stack->addSpacerItem(new QSpacerItem(0, kTrailingSpace, QSizePolicy::Minimum, QSizePolicy::Expanding));
    addTileSlice();
}

void HomeView::addTileSlice()
{
    // With no sections at all this is reached on the first slice, leaving only the spacer.
    if (m_pendingRows.isEmpty() && (m_rows.isEmpty() || m_rows.last()->isComplete())) {
        // A turn of its own: the last slice's tiles paint before anyone is told the page is complete.
        m_loading = false;
        dropCoversLetGo();
        Q_EMIT sectionsShown();
        return;
    }
    // A do-while, so every slice adds tiles at least once, however short the deadline.
    const QDeadlineTimer slice(kSliceMs);
    do {
        // A new row opens only once the one above is complete, so rows fill strictly top first.
        if (m_rows.isEmpty() || m_rows.last()->isComplete()) {
            if (m_pendingRows.isEmpty())
                break;
            const auto [title, albums] = m_pendingRows.takeFirst();
            auto *row =
                new HomeAlbumRow(title, albums, m_vm->nowPlaying()->currentAlbum(), m_onSelectAlbum, m_page);
            m_stack->insertWidget(m_stack->count() - 1, row); // above the trailing space
            // A child added to a parent already on screen stays hidden until shown.
            if (isVisible())
                row->show(); // now, so that its tiles are shown one by one as they are added
            m_rows.append(row);
        }
        m_rows.last()->addTiles(slice);
    } while (!slice.hasExpired());
    m_nextSlice->start();
}

void HomeView::dropCoversLetGo()
{
    // Hidden tiles have not asked for their covers yet.
    m_dropCoversOnShow = !isVisible();
    // While hidden, the flag makes showEvent do this later.
    if (!m_dropCoversOnShow)
        AlbumCoverLoader::shared().dropLetGo();
}

void HomeView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    if (m_dropCoversOnShow)
        dropCoversLetGo();
}

void HomeView::clearRows()
{
    // Stopping the timer keeps a pending slice of the old build from running against the new
    // lists.
    m_nextSlice->stop();
    m_pendingRows.clear();
    m_rows.clear();
    // This deletes every item, including rows, spinner line, stretches and the trailing spacer.
    while (QLayoutItem *item = m_stack->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_spinnerLine = nullptr;
}

void HomeView::updatePlayingMarkers()
{
    // Only rows already made are updated; rows still pending read the current album when they are
    // created.
    const QString current = m_vm->nowPlaying()->currentAlbum();
    for (HomeAlbumRow *row : std::as_const(m_rows))
        row->setCurrentAlbum(current);
}
