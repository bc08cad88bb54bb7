/*
 * Shows the page state's current cover in a CoverSlotView, with previous and next arrows and an
 * "index/count" label under it. Every change of the state's cover images, index or paths runs
 * refresh, which shows a placeholder, a loading view or a pixmap already scaled and cached by the
 * image's cache key. A picture that is not yet cached is scaled on the work pool by scaleForShow,
 * which runs refresh again if that picture is still the one shown. The zoom popover follows the
 * state's showCoverZoom in both directions. Identify and scan hand the shown file to the artwork
 * server and open the returned URL, reporting failures through the action row.
 */
#include "ui/album/CoverCarousel.h"
#include "core/WorkPool.h"
#include "ui/kit/BareLayouts.h"

#include "platform/SchemeHandler.h"
#include "services/ArtworkServer.h"
#include "ui/album/AlbumActionRow.h"
#include "ui/album/AlbumMaintenance.h"
#include "ui/album/AlbumPageState.h"
#include "ui/album/CoverSlotView.h"
#include "ui/kit/Popover.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"

#include <QApplication>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <cmath>

namespace {

constexpr qreal kDimmed = 0.3;
// The cached pixmaps' total cost is counted in KiB, so this allows 64 MiB of prepared pictures.
constexpr int kPreparedBudgetKiB = 64 * 1024;

// The picture scaled to fill `side`-limited box (aspect kept) at `ratio` device pixels per point.
QImage fitted(const QImage &image, int side, qreal ratio)
{
    // Fits the image into a square box measured in device pixels, and it can enlarge as well as
    // shrink. Example: 3000x2000 with side 300 at ratio 2 gives a 600x600 box and a 600x400
    // target, drawn as 300x200 points.
    const QSize target = image.size().scaled(QSize(side, side) * ratio, Qt::KeepAspectRatio);
    QImage scaled = target == image.size()
                        ? image
                        : image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

SymbolButton *arrow(const QString &symbol, const QString &help, QWidget *parent)
{
    auto *button = new SymbolButton(symbol, TextStyle::Caption2, parent);
    button->setObjectName(symbol);
    button->setAccessibleName(help);
    button->setColor(SystemColor::Secondary);
    // The effect lets updateNavigation dim the arrow at either end without disabling it.
    button->setGraphicsEffect(new QGraphicsOpacityEffect(button));
    return button;
}

void setOpacity(QWidget *button, qreal opacity)
{
    static_cast<QGraphicsOpacityEffect *>(button->graphicsEffect())->setOpacity(opacity);
}

} // namespace

CoverCarousel::CoverCarousel(AlbumPageState *state, AlbumMaintenance *maintenance, AlbumActionRow *launcher,
                             QWidget *parent)
    : QWidget(parent), m_state(state), m_maintenance(maintenance), m_launcher(launcher),
      m_server(ArtworkServer::shared()), m_prepared(kPreparedBudgetKiB)
{
    setObjectName(QStringLiteral("coverCarousel"));
    auto *column = bareColumn(this, 6);
    m_slotView = new CoverSlotView(this);
    column->addWidget(m_slotView, 0, Qt::AlignHCenter);

    m_navigation = new QWidget(this);
    m_navigation->setObjectName(QStringLiteral("coverNavigation"));
    auto *row = bareRow(m_navigation, 4);
    m_previous = arrow(QStringLiteral("chevron.left"), QStringLiteral("Previous image"), m_navigation);
    m_position = new TextLabel(QString(), TextStyle::Caption2, TextStyles::Monospaced, SystemColor::Secondary,
                               m_navigation);
    m_position->setObjectName(QStringLiteral("coverPosition"));
    m_next = arrow(QStringLiteral("chevron.right"), QStringLiteral("Next image"), m_navigation);
    row->addWidget(m_previous, 0, Qt::AlignVCenter);
    row->addWidget(m_position, 0, Qt::AlignVCenter);
    row->addWidget(m_next, 0, Qt::AlignVCenter);
    column->addWidget(m_navigation, 0, Qt::AlignHCenter);
    column->addStretch(1);

    connect(m_previous, &QAbstractButton::clicked, this, &CoverCarousel::showPrevious);
    connect(m_next, &QAbstractButton::clicked, this, &CoverCarousel::showNext);
    connect(m_slotView, &CoverSlotView::dragEnded, this, &CoverCarousel::endDrag);
    connect(m_slotView, &CoverSlotView::imageClicked, this, [this] { m_state->setShowCoverZoom(true); });
    connect(m_slotView, &CoverSlotView::retryClicked, this, [this] { m_maintenance->retryCoverArt(); });
    connect(m_slotView, &CoverSlotView::identifyClicked, this, &CoverCarousel::identifyPressing);
    connect(m_slotView, &CoverSlotView::scanClicked, this, &CoverCarousel::scanObi);

    for (auto signal : {&AlbumPageState::coverImagesChanged, &AlbumPageState::coverIndexChanged,
                        &AlbumPageState::artworkPathsChanged})
        connect(state, signal, this, &CoverCarousel::refresh);
    connect(state, &AlbumPageState::showCoverZoomChanged, this, &CoverCarousel::updateZoom);
    refresh();
}

CoverCarousel::~CoverCarousel()
{
    if (m_zoom)
        m_zoom->close();
}

QSize CoverCarousel::pictureSize() const
{
    return QSize(kZoomSide, kZoomSide) * pixelRatio();
}

qreal CoverCarousel::pixelRatio() const
{
    // While hidden, the widget's own ratio may not reflect a screen, so the application's ratio is
    // used instead.
    return isVisible() ? devicePixelRatioF() : qApp->devicePixelRatio();
}

qreal CoverCarousel::opacityOf(const QWidget *button)
{
    const auto *effect = qobject_cast<const QGraphicsOpacityEffect *>(button->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

QString CoverCarousel::shownPath() const
{
    return m_state->artworkPaths().value(m_state->coverIndex());
}

std::optional<QImage> CoverCarousel::shownImage() const
{
    // QList::value returns an empty optional for an index outside the list, and refresh then shows
    // the loading view.
    return m_state->coverImages().value(m_state->coverIndex());
}

void CoverCarousel::refresh()
{
    const int count = int(m_state->coverImages().size());
    updateNavigation(count, m_state->coverIndex());
    // Identify and scan need a file on disk, so they are offered only when the shown entry has a
    // path. The album cover at index 0 may have none.
    m_slotView->setIdentificationShown(!shownPath().isEmpty());
    if (count == 0) {
        m_slotView->showPlaceholder();
        return;
    }
    const std::optional<QImage> image = shownImage();
    if (!image) {
        m_slotView->showLoading();
        return;
    }
    // The cache is keyed by QImage::cacheKey, so a cached pixmap is reused only while the state
    // still holds that same image data.
    if (const QPixmap *picture = m_prepared.object(image->cacheKey())) {
        m_slotView->showImage(*picture);
        return;
    }
    m_slotView->showLoading();
    // The loading view stays up until scaleForShow finishes and runs refresh again.
    scaleForShow(*image);
}

void CoverCarousel::updateNavigation(int count, int index)
{
    m_navigation->setVisible(count >= 2);
    // Example: 3 pictures at index 0 give "1/3", with previous dimmed to 0.3 and next at full
    // opacity. At index 2, next is dimmed instead.
    m_position->setText(QStringLiteral("%1/%2").arg(index + 1).arg(count));
    setOpacity(m_previous, index < 1 ? kDimmed : 1.0);
    setOpacity(m_next, index >= count - 1 ? kDimmed : 1.0);
}

QCoro::Task<> CoverCarousel::scaleForShow(QImage image)
{
    const qint64 key = image.cacheKey();
    // A scale already in flight for this image is not started twice when refresh runs again before
    // it lands.
    if (m_preparing.contains(key))
        co_return;
    m_preparing.insert(key);
    QPointer<CoverCarousel> self(this);
    const QSize shown = CoverSlotView::fittedSize(image.size());
    QFuture<QImage> scaling = QtConcurrent::run(workPool(), [image, shown, ratio = pixelRatio()] {
        // The square box uses the larger side of the slot's fitted size, so the result fills that
        // size. The ratio is taken on the GUI thread before the job starts.
        return fitted(image, std::max(shown.width(), shown.height()), ratio);
    });
    const QImage picture = co_await scaling;
    // The carousel may have been destroyed during the await; nothing below may touch members in
    // that case.
    if (!self)
        co_return;
    m_preparing.remove(key);
    // Example: a 600x400 ARGB32 picture is 960000 bytes, a cost of 937. The minimum of 1 keeps
    // tiny pictures from costing nothing. The cache takes ownership of the pixmap and evicts older
    // entries beyond the budget.
    const int cost = std::max<int>(1, int(picture.sizeInBytes() / 1024));
    m_prepared.insert(key, new QPixmap(QPixmap::fromImage(picture)), cost);
    // Only redraws when the picture that finished is the one still shown; a result for an image
    // the user stepped away from just stays cached.
    if (const std::optional<QImage> current = shownImage(); current && current->cacheKey() == key)
        refresh();
}

void CoverCarousel::step(int delta, bool load)
{
    const int index = m_state->coverIndex() + delta;
    // Stepping past either end does nothing; no index change and no load request.
    if (index < 0 || index >= m_state->coverImages().size())
        return;
    m_state->setCoverIndex(index);
    if (!load)
        return;
    Q_EMIT loadRequested(index);
}

void CoverCarousel::showNext()
{
    step(1, true);
}

void CoverCarousel::showPrevious()
{
    step(-1, true);
}

void CoverCarousel::endDrag(QPointF translation)
{
    // A drag to the left beyond kSwipeDistance moves to the next picture, and one to the right
    // moves back. Shorter drags change nothing.
    if (translation.x() < -kSwipeDistance)
        step(1, true);
    else if (translation.x() > kSwipeDistance)
        step(-1, false);
}

// The zoom

QString CoverCarousel::zoomCaption() const
{
    return QFileInfo(shownPath()).fileName();
}

void CoverCarousel::updateZoom()
{
    const bool wanted = m_state->showCoverZoom();
    // A zoom still being scaled is caught by openZoom's own check of the state after its await.
    if (!wanted && m_zoom)
        m_zoom->close();
    // m_zoomOpening keeps a second request from starting another scale while the first is in
    // flight.
    if (wanted && !m_zoom && !m_zoomOpening)
        openZoom();
}

QCoro::Task<> CoverCarousel::openZoom()
{
    const std::optional<QImage> image = shownImage();
    if (!image) {
        // Clears the request so the state does not stay asking for a zoom that cannot open.
        m_state->setShowCoverZoom(false);
        co_return;
    }
    m_zoomOpening = true;
    QPointer<CoverCarousel> self(this);
    QFuture<QImage> scaling = QtConcurrent::run(workPool(), &fitted, *image, int(kZoomSide), pixelRatio());
    const QImage picture = co_await scaling;
    if (!self)
        co_return;
    // The carousel still lives: its members are safe to reach.
    m_zoomOpening = false;
    // The request may have been withdrawn while the picture was being scaled; the popover then is
    // not opened at all.
    if (!m_state->showCoverZoom())
        co_return;

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    auto *shown = new QLabel(content);
    shown->setObjectName(QStringLiteral("zoomImage"));
    shown->setPixmap(QPixmap::fromImage(picture));
    column->addWidget(shown, 0, Qt::AlignHCenter);
    auto *caption = new TextLabel(zoomCaption(), TextStyle::Caption, {}, SystemColor::Secondary, content);
    caption->setObjectName(QStringLiteral("zoomCaption"));
    caption->setTextFormat(Qt::PlainText);
    column->addWidget(caption, 0, Qt::AlignHCenter);
    m_zoom = Popover::open(m_slotView, content, Qt::BottomEdge, m_slotView->imageRect());
    // Closing the popover clears the state, which keeps the state and the popover in step when the
    // user dismisses it.
    connect(m_zoom, &Popover::closed, this, [this] { m_state->setShowCoverZoom(false); });
}

// The pressing scanner

void CoverCarousel::identifyPressing()
{
    const QString path = shownPath();
    // Nothing happens without a path to serve or when no shared artwork server exists.
    if (path.isEmpty() || !m_server)
        return;
    const QString album = m_launcher->albumFolderPath();
    handOff(m_server->serveForIdentify(path, album));
}

void CoverCarousel::scanObi()
{
    const QString path = shownPath();
    if (path.isEmpty() || !m_server)
        return;
    handOff(m_server->serve(path));
}

void CoverCarousel::handOff(const Result<QUrl> &url)
{
    // A failed Result carries the message shown by the action row. A success continues with
    // opening the URL asynchronously.
    if (!url) {
        showLaunchFailure(url.error());
        return;
    }
    openLink(url.value());
}

QCoro::Task<> CoverCarousel::openLink(QUrl url)
{
    QPointer<CoverCarousel> self(this);
    const QString application = tr("The pressing scanner");
    QCoro::Task<Result<void>> opening = SchemeHandler::open(url, application);
    const Result<void> opened = co_await opening;
    // The failure is shown only if the carousel survived the await, since it reaches the action
    // row through a member.
    if (self && !opened)
        showLaunchFailure(opened.error());
}

void CoverCarousel::showLaunchFailure(const QString &message)
{
    m_launcher->showFailure(message);
}
