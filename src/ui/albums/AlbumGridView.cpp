#include "ui/albums/AlbumGridView.h"

#include "platform/TextStyles.h"
#include "ui/albums/AlbumCell.h"
#include "ui/albums/AlbumCoverLoader.h"
#include "ui/albums/AlbumGridModel.h"
#include "ui/kit/BandedScrollBar.h"
#include "ui/kit/PointingHand.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCaptionGap = 6;

// Draws an album tile centred in its grid slot, with the cover as far as it is known, and asks for the
// cover when it is not.
class AlbumTileDelegate : public QStyledItemDelegate {
public:
    AlbumTileDelegate(const AlbumGridModel &model, const AlbumGridView &view)
        : QStyledItemDelegate(const_cast<AlbumGridView *>(&view)), m_model(model), m_view(view)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row();
        const Album &album = m_model.album(row);
        const QRect tile = tileIn(option.rect);
        const qreal ratio = painter->device()->devicePixelRatioF();
        const AlbumCoverLoader::Cover cover = coverOf(album, tile, ratio);
        if (cover.state != AlbumCoverLoader::State::Loaded)
            AlbumCoverLoader::shared().request(album, coverPixels(tile, ratio), ratio, &m_view);
        AlbumCell::paint(*painter, tile, album, m_model.isPlaying(row), cover.pixmap, option.palette,
                         m_view.backdrop());
        const QString caption = m_view.caption(album.id);
        if (!caption.isEmpty())
            paintCaption(*painter, tile, caption);
    }

    void paintCaption(QPainter &painter, const QRect &tile, const QString &caption) const
    {
        const QFont font = TextStyles::font(TextStyle::Caption2);
        const QFontMetrics metrics(font);
        const QRect line(tile.left(), tile.bottom() + 1 + kCaptionGap, tile.width(), metrics.height());
        painter.save();
        painter.setFont(font);
        painter.setPen(m_view.captionColor());
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter,
                         metrics.elidedText(caption, Qt::ElideRight, line.width()));
        painter.restore();
    }

    // What the tile in `slot` covers with opaque pixels (see AlbumCell::opaquePart).
    QRegion opaquePart(int row, const QRect &slot, const QColor &backdrop, qreal ratio) const
    {
        const QRect tile = tileIn(slot);
        const AlbumCoverLoader::Cover cover = coverOf(m_model.album(row), tile, ratio);
        return AlbumCell::opaquePart(tile, m_model.isPlaying(row), cover.pixmap, cover.opaque, backdrop,
                                     ratio);
    }

    static int coverPixels(const QRect &tile, qreal ratio) { return int(std::ceil(tile.width() * ratio)); }

    // The album's cover as far as it is known, at the tile's size.
    static AlbumCoverLoader::Cover coverOf(const Album &album, const QRect &tile, qreal ratio)
    {
        return AlbumCoverLoader::shared().cover(album, coverPixels(tile, ratio), ratio);
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return m_view.gridSize();
    }

    // The tile inside a grid slot: the slot less half the spacing on every side.
    static QRect tileIn(const QRect &slot)
    {
        const int inset = AlbumGridView::kSpacing / 2;
        const QRect inner = slot.adjusted(inset, inset, -inset, -inset);
        return {inner.topLeft(), QSize(inner.width(), AlbumCell::heightFor(inner.width()))};
    }

private:
    const AlbumGridModel &m_model;
    const AlbumGridView &m_view;
};

constexpr int kScrollMillis = 300;

} // namespace

AlbumGridView::AlbumGridView(const QList<Album> &albums, const QString &currentAlbum,
                             std::function<void(const Album &)> onSelect,
                             const std::optional<QString> &scrollToAlbumId, QWidget *parent)
    : QListView(parent), m_model(new AlbumGridModel(this)), m_onSelect(std::move(onSelect)),
      m_scrollTarget(scrollToAlbumId)
{
    // The bar is as high as the grid; drawn in bands, its paint never waits for the painter's other threads.
    setVerticalScrollBar(new BandedScrollBar(Qt::Vertical));
    m_scrollAnimation = new QPropertyAnimation(verticalScrollBar(), "value", this);
    m_model->setAlbums(albums);
    m_model->setCurrentAlbum(currentAlbum);
    setModel(m_model);
    setItemDelegate(new AlbumTileDelegate(*m_model, *this));

    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so that the columns do not change when the grid grows past one screen.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(24);
    // Standing alone, the grid fills its viewport with the window's colour, which is what lies behind it. An
    // opaque viewport scrolls by moving what is drawn already, so a scroll step paints only the rows that
    // come into view. Embedded in a page, it lets the page show through.
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    setAutoFillBackground(false);
    // The view fills that background itself, around what the tiles cover (paintGround).
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_scrollAnimation->setDuration(kScrollMillis);
    m_scrollAnimation->setEasingCurve(QEasingCurve::InOutCubic);

    PointingHand::applyWhere(viewport(), [this](const QPoint &pos) { return rowAt(pos) >= 0; });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &AlbumGridView::dropHiddenCoverRequests);
    connect(&AlbumCoverLoader::shared(), &AlbumCoverLoader::loaded, this, &AlbumGridView::onCoverLoaded);
    updateGrid();
}

AlbumGridView::~AlbumGridView()
{
    AlbumCoverLoader::shared().prune(this, [](const QString &) { return false; });
}

void AlbumGridView::setAlbums(const QList<Album> &albums)
{
    m_model->setAlbums(albums);
    if (m_embedded)
        updateGeometry();
}

void AlbumGridView::setCurrentAlbum(const QString &title)
{
    m_model->setCurrentAlbum(title);
}

void AlbumGridView::setScrollToAlbumId(const std::optional<QString> &albumId)
{
    if (albumId == m_scrollTarget)
        return;
    m_scrollTarget = albumId;
    if (albumId && m_shown)
        scrollToAlbum(*albumId, true);
}

QRect AlbumGridView::tileRect(const QString &albumId) const
{
    const int row = m_model->rowOf(albumId);
    if (row < 0)
        return {};
    return AlbumTileDelegate::tileIn(visualRect(m_model->index(row)));
}

int AlbumGridView::rowAt(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || !AlbumTileDelegate::tileIn(visualRect(index)).contains(pos))
        return -1;
    return index.row();
}

void AlbumGridView::mousePressEvent(QMouseEvent *event)
{
    m_pressedRow = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint()) : -1;
    QListView::mousePressEvent(event);
}

void AlbumGridView::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint()) : -1;
    const bool click = row >= 0 && row == m_pressedRow;
    m_pressedRow = -1;
    QListView::mouseReleaseEvent(event);
    if (click && m_onSelect)
        m_onSelect(m_model->album(row)); // may replace the grid's albums, so called last
}

void AlbumGridView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (m_scrollTarget)
        scrollToAlbum(*m_scrollTarget, false);
}

void AlbumGridView::resizeEvent(QResizeEvent *event)
{
    updateGrid();
    QListView::resizeEvent(event);
}

AlbumGridView::GridLayout AlbumGridView::gridFor(int inner)
{
    GridLayout grid;
    // The list wraps a row only when a slot fits with room to spare, hence the pixel kept free.
    const int usable = std::max(0, inner - 2 * kOuterMargin - 1);
    grid.columns = std::max(1, usable / (kMinColumnWidth + kSpacing));
    // A view narrower than one column gets one narrower tile rather than a cut-off one.
    grid.tileWidth =
        std::clamp(usable / grid.columns - kSpacing,
                   std::min(kMinColumnWidth, std::max(kSpacing, usable - kSpacing)), kMaxColumnWidth);
    const int rowWidth = grid.columns * (grid.tileWidth + kSpacing);
    grid.left = std::max(0, (inner - rowWidth) / 2);
    grid.right = std::max(0, inner - rowWidth - grid.left - 1);
    return grid;
}

int AlbumGridView::innerWidth(int width) const
{
    return width - 2 * frameWidth() - (m_embedded ? 0 : verticalScrollBar()->sizeHint().width());
}

// Fits as many columns of kMinColumnWidth to kMaxColumnWidth as the width allows and centres them.
void AlbumGridView::updateGrid()
{
    const GridLayout layout = gridFor(innerWidth(width()));
    m_columns = layout.columns;
    m_tileWidth = layout.tileWidth;
    setViewportMargins(layout.left, kOuterMargin, layout.right, kOuterMargin);
    const QSize grid(m_tileWidth + kSpacing, slotHeight(m_tileWidth) + kSpacing);
    if (grid != gridSize())
        setGridSize(grid);
    if (m_embedded && height() != heightForWidth(width()))
        updateGeometry();
}

int AlbumGridView::slotHeight(int width) const
{
    const int tile = AlbumCell::heightFor(width);
    if (m_captions.isEmpty())
        return tile;
    return tile + kCaptionGap + QFontMetrics(TextStyles::font(TextStyle::Caption2)).height();
}

void AlbumGridView::setCaptions(const QHash<QString, QString> &captions, const QColor &color)
{
    m_captions = captions;
    m_captionColor = color;
    updateGrid();
    if (m_embedded)
        updateGeometry();
    viewport()->update();
}

void AlbumGridView::paintEvent(QPaintEvent *event)
{
    if (!m_embedded)
        paintGround(event->region());
    QListView::paintEvent(event);
}

// The viewport's background, where the tiles leave it to show: filling it under every tile and drawing the
// opaque covers and placeholders over it would write most pixels of a frame twice.
void AlbumGridView::paintGround(const QRegion &area)
{
    QRegion ground = area;
    const QColor backdrop = this->backdrop();
    const int lineHeight = gridSize().height();
    if (backdrop.isValid() && lineHeight > 0) {
        const auto &delegate = static_cast<const AlbumTileDelegate &>(*itemDelegate());
        const qreal ratio = viewport()->devicePixelRatioF();
        const QRect bounds = area.boundingRect();
        // The rows of tiles in the area, with one to spare either side; each tile's own slot decides.
        const int firstLine = std::max(0, (bounds.top() + verticalOffset()) / lineHeight - 1);
        const int lastLine = (bounds.bottom() + verticalOffset()) / lineHeight + 1;
        const int end = std::min(m_model->rowCount(), (lastLine + 1) * m_columns);
        for (int row = firstLine * m_columns; row < end; ++row) {
            const QRect slot = visualRect(m_model->index(row));
            if (slot.intersects(bounds))
                ground -= delegate.opaquePart(row, slot, backdrop, ratio);
        }
    }
    QPainter painter(viewport());
    const QBrush brush = viewport()->palette().brush(viewport()->backgroundRole());
    for (const QRect &rect : ground)
        painter.fillRect(rect, brush);
}

QColor AlbumGridView::backdrop() const
{
    if (m_embedded || !viewport()->autoFillBackground())
        return {};
    const QBrush &brush = viewport()->palette().brush(viewport()->backgroundRole());
    if (brush.style() != Qt::SolidPattern || brush.color().alpha() != 255)
        return {};
    return brush.color();
}

void AlbumGridView::setEmbedded(bool embedded)
{
    m_embedded = embedded;
    viewport()->setAutoFillBackground(!embedded);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, !embedded);
    setVerticalScrollBarPolicy(embedded ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(embedded);
    setSizePolicy(policy);
    updateGrid();
    updateGeometry();
}

int AlbumGridView::heightForWidth(int width) const
{
    const GridLayout layout = gridFor(innerWidth(width));
    const qsizetype count = m_model->rowCount();
    const qsizetype rows = (count + layout.columns - 1) / layout.columns;
    const int rowHeight = slotHeight(layout.tileWidth) + kSpacing;
    return int(rows) * rowHeight + 2 * kOuterMargin + 2 * frameWidth() + 1;
}

QSize AlbumGridView::sizeHint() const
{
    if (!m_embedded)
        return QListView::sizeHint();
    const int width = std::max(this->width(), kMinColumnWidth + kSpacing + 2 * kOuterMargin);
    return {width, heightForWidth(width)};
}

void AlbumGridView::scrollToAlbum(const QString &albumId, bool animated)
{
    const int row = m_model->rowOf(albumId);
    if (row < 0)
        return;
    if (!animated) {
        m_scrollAnimation->stop();
        doItemsLayout();
        scrollTo(m_model->index(row), QAbstractItemView::PositionAtCenter);
        return;
    }
    // Let the view work out the centred position, then move there from where the grid stands.
    QScrollBar *bar = verticalScrollBar();
    m_scrollAnimation->stop();
    const int from = bar->value();
    scrollTo(m_model->index(row), QAbstractItemView::PositionAtCenter);
    const int to = bar->value();
    if (to == from)
        return;
    bar->setValue(from);
    m_scrollAnimation->setStartValue(from);
    m_scrollAnimation->setEndValue(to);
    m_scrollAnimation->start();
}

void AlbumGridView::dropHiddenCoverRequests()
{
    // A row's worth of slack above and below, so that covers about to come into view keep their turn.
    // Embedded, the part in view is what the page's scrolling shows of the viewport.
    const QRect shown = m_embedded ? viewport()->visibleRegion().boundingRect() : viewport()->rect();
    const QRect near = shown.adjusted(0, -gridSize().height(), 0, gridSize().height());
    AlbumCoverLoader::shared().prune(this, [this, near](const QString &albumId) {
        const int row = m_model->rowOf(albumId);
        return row >= 0 && visualRect(m_model->index(row)).intersects(near);
    });
}

void AlbumGridView::onCoverLoaded(const QString &albumId)
{
    const int row = m_model->rowOf(albumId);
    if (row < 0)
        return;
    const QRect slot = visualRect(m_model->index(row));
    if (slot.intersects(viewport()->rect()))
        viewport()->update(slot);
}
