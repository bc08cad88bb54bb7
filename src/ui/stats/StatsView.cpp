/*
 * Shows one of three stacked pages (loading, no data or figures), driven by two coroutines.
 * reload(), started by the first show, reads the library maps, play stats and history. It then
 * builds the all-time lists and the history index side by side on the work pool and keeps them in
 * shared pointers. recompute() turns these into the period's Figures on the pool, on period
 * changes and each minute while the view is shown. A generation counter drops results that a newer
 * computation has overtaken, and a QPointer checked after each wait stops a task whose view has
 * gone. Data let go of is handed to releaseOnPool().
 */
#include "ui/stats/StatsView.h"
#include "core/WorkPool.h"
#include "ui/kit/BareLayouts.h"

#include "core/ReleaseOnPool.h"
#include "player/PlayerViewModel.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"
#include "ui/stats/StatsFiguresPage.h"

#include <QCoroFuture>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

using namespace std::chrono_literals;

namespace {

// The order of the pages in the stack, as StatsView::Page.
constexpr int kLoadingIndex = 0;
constexpr int kNoDataIndex = 1;
constexpr int kFiguresIndex = 2;

// A stretch goes in first; callers add their widgets and a closing stretch, so the content sits in
// the middle.
QWidget *centredColumn(const QString &name, int spacing)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *column = new QVBoxLayout(page);
    column->setSpacing(spacing);
    column->addStretch(1);
    return page;
}

} // namespace

StatsView::StatsView(PlayerViewModel *vm, QWidget *parent) : QWidget(parent), m_vm(vm)
{
    setObjectName(QStringLiteral("statsView"));
    auto *layout = bareColumn(this);
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildLoadingPage());
    m_pages->addWidget(buildNoDataPage());
    m_figuresPage = new StatsFiguresPage;
    m_pages->addWidget(m_figuresPage);
    layout->addWidget(m_pages);
    connect(m_figuresPage, &StatsFiguresPage::periodChosen, this, &StatsView::setPeriod);

    // A single-shot timer of 0 runs updatePage() once the events already waiting have been
    // handled.
    m_showFigures.setSingleShot(true);
    m_showFigures.setInterval(0);
    connect(&m_showFigures, &QTimer::timeout, this, &StatsView::updatePage);
    m_minuteTimer.setInterval(1min);
    // The figures are computed against the current time, so they are redone each minute while the
    // view is shown. The returned task is let go.
    connect(&m_minuteTimer, &QTimer::timeout, this, [this] { recompute(); });
    updatePage();
}

StatsView::~StatsView()
{
    // m_figures is swapped for an empty Figures so that its contents go to the pool together with
    // the shared data.
    releaseOnPool(std::move(m_sources), std::move(m_allTime), std::move(m_index),
                  std::exchange(m_figures, {}));
}

QWidget *StatsView::buildLoadingPage()
{
    QWidget *page = centredColumn(QStringLiteral("loading"), -1);
    auto *column = static_cast<QVBoxLayout *>(page->layout());
    auto *spinner = new ActivitySpinner(page);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addWidget(new TextLabel(QStringLiteral("Loading play history..."), TextStyle::Body, {},
                                    SystemColor::Secondary, page),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget *StatsView::buildNoDataPage()
{
    QWidget *page = centredColumn(QStringLiteral("noData"), 8);
    auto *column = static_cast<QVBoxLayout *>(page->layout());
    auto *symbol = new SymbolLabel(QStringLiteral("chart.bar"), TextStyle::Body, page);
    symbol->setPointSize(40);
    symbol->setColor(SystemColor::Tertiary);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addWidget(new TextLabel(QStringLiteral("No play data yet"), TextStyle::Headline, {},
                                    SystemColor::Secondary, page),
                      0, Qt::AlignHCenter);
    column->addWidget(new TextLabel(QStringLiteral("Stats will appear here as you listen to music"),
                                    TextStyle::Caption, {}, SystemColor::Tertiary, page),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

StatsView::Page StatsView::page() const
{
    switch (m_pages->currentIndex()) {
    case kNoDataIndex:
        return Page::NoData;
    case kFiguresIndex:
        return Page::Figures;
    default:
        return Page::Loading;
    }
}

void StatsView::updatePage()
{
    // The loading page stays until reading has finished and the first figures have arrived.
    if (m_loading || !m_figuresReady) {
        m_pages->setCurrentIndex(kLoadingIndex);
        return;
    }
    const bool empty = m_sources->playStats.isEmpty() && m_sources->history.isEmpty();
    // When the figures page is already showing, or there is nothing to show, the page is switched
    // without a forced layout. Only the switch onto the figures page lays it out at once.
    if (empty || m_pages->currentIndex() == kFiguresIndex) {
        m_pages->setCurrentIndex(empty ? kNoDataIndex : kFiguresIndex);
        return;
    }
    m_pages->setCurrentIndex(kFiguresIndex);
    m_figuresPage->layOutNow();
}

QCoro::Task<> StatsView::reload()
{
    QPointer<StatsView> self(this);
    m_loading = true;
    m_figuresReady = false;
    // A computation still running now finds a different generation and drops its result.
    ++m_generation;
    updatePage();

    // The albums are read here on the UI thread and passed into the pool task as a copy.
    const QList<Album> albums = m_vm->library()->albums();
    QFuture<ListeningStats::LibraryMaps> maps =
        QtConcurrent::run(workPool(), &ListeningStats::libraryMaps, albums);
    // The play stats load while the maps are built; the history is read only after both are done.
    QList<PlayerViewModel::PlayStats> playStats = co_await m_vm->loadPlayStats();
    ListeningStats::LibraryMaps library = co_await maps;
    QFuture<QList<PlayHistory::Entry>> reading = QtConcurrent::run(workPool(), &PlayHistory::loadAll);
    QList<PlayHistory::Entry> history = co_await reading;
    auto sources = std::make_shared<ListeningStats::Sources>();
    sources->library = std::move(library);
    sources->playStats = std::move(playStats);
    sources->history = std::move(history);
    // From here what was read lives in `sources` alone, so it is freed wherever `sources` is let go.
    maps = QFuture<ListeningStats::LibraryMaps>();
    reading = QFuture<QList<PlayHistory::Entry>>();
    // If the view went during a wait, the sources go to the pool and no member is touched.
    if (!self) {
        releaseOnPool(std::move(sources));
        co_return;
    }

    // The all-time lists and the numbered history are made side by side.
    QFuture<ListeningStats::AllTime> summing =
        QtConcurrent::run(workPool(), [sources] { return ListeningStats::computeAllTime(*sources); });
    QFuture<ListeningStats::HistoryIndex> indexing =
        QtConcurrent::run(workPool(), [sources] { return ListeningStats::indexHistory(*sources); });
    ListeningStats::AllTime summed = co_await summing;
    ListeningStats::HistoryIndex indexed = co_await indexing;
    auto allTime = std::make_shared<const ListeningStats::AllTime>(std::move(summed));
    auto index = std::make_shared<const ListeningStats::HistoryIndex>(std::move(indexed));
    summing = QFuture<ListeningStats::AllTime>();
    indexing = QFuture<ListeningStats::HistoryIndex>();
    if (!self) {
        releaseOnPool(std::move(sources), std::move(allTime), std::move(index));
        co_return;
    }
    // The new data goes in, and the data it replaces goes to the pool.
    releaseOnPool(std::exchange(m_sources, std::move(sources)), std::exchange(m_allTime, std::move(allTime)),
                  std::exchange(m_index, std::move(index)));
    m_loading = false;
    // The track sections get the play stats once per load, independent of the period.
    m_figuresPage->setPlayStats(m_sources->playStats, QDateTime::currentDateTime());
    // The figures page shows only once recompute() has set m_figuresReady.
    co_await recompute();
}

void StatsView::setPeriod(TimePeriod period)
{
    if (period == m_period)
        return;
    m_period = period;
    m_figuresPage->setPeriod(period);
    // While loading, the new period is picked up when reload() reaches recompute(), which reads
    // m_period at that point.
    if (!m_loading)
        recompute();
}

QCoro::Task<> StatsView::recompute()
{
    if (!m_sources)
        co_return;
    QPointer<StatsView> self(this);
    const quint64 generation = ++m_generation;
    // These copies keep the data alive for the pool task, even if a reload replaces the members
    // meanwhile.
    std::shared_ptr<const ListeningStats::Sources> sources = m_sources;
    std::shared_ptr<const ListeningStats::AllTime> allTime = m_allTime;
    std::shared_ptr<const ListeningStats::HistoryIndex> index = m_index;
    const TimePeriod period = m_period;
    const QDateTime now = QDateTime::currentDateTime();
    QFuture<Figures> computing = QtConcurrent::run(workPool(), [sources, allTime, index, period, now] {
        return ListeningStats::compute(*sources, *allTime, *index, period, now);
    });
    Figures figures = co_await computing;
    computing = QFuture<Figures>();
    // The page may have gone meanwhile, leaving this task the last holder of the sources; and figures
    // may hold a large filtered log. What is let go of here is freed on the pool, in one task.
    if (!self || generation != m_generation) {
        releaseOnPool(std::move(sources), std::move(allTime), std::move(index), std::move(figures));
        co_return;
    }
    // The old figures stay alive until the page holds the new ones, and then go to the pool.
    Figures replaced = std::exchange(m_figures, std::move(figures));
    m_figuresReady = true;
    m_figuresPage->setFigures(m_figures, period);
    if (page() == Page::Loading) {
        // The first figures make their rows in this turn of the event loop; the page shows, is laid out
        // and painted once the loop has caught up with what waits (a timer, unlike a queued call, lets
        // it), so that the window is not held for both at once.
        m_showFigures.start();
    } else {
        updatePage();
    }
    // The task's own references are also let go on the pool.
    releaseOnPool(std::move(sources), std::move(allTime), std::move(index), std::move(replaced));
    Q_EMIT figuresChanged();
}

void StatsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_minuteTimer.start();
    // Only the first show starts loading; later shows only restart the minute timer.
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    reload();
}

void StatsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_minuteTimer.stop();
}
