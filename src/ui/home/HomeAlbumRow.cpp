/*
 * Shows one titled, horizontal row of album tiles on the home page, paged one tile at a time
 * instead of scrolled. addTiles creates the tiles in album order across calls, within each call's
 * deadline. showTilesInView derives from m_firstTile and the width which tiles and arrows show,
 * and runs after adding, resizing and every scroll. The arrows, sideways wheel turns and
 * Left/Right keys all move the view through scrollTilesBy. Enter/Space and clicks on a tile, which
 * reach the row through its event filter, hand the album to the onSelect callback.
 */
#include "ui/home/HomeAlbumRow.h"

#include "ui/albums/AlbumCell.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"

#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace {

// A notch of a mouse wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;

} // namespace

HomeAlbumRow::HomeAlbumRow(const QString &title, const QList<Album> &albums, const QString &currentAlbum,
                           std::function<void(const Album &)> onSelect, QWidget *parent)
    : QWidget(parent), m_title(title), m_albums(albums), m_currentAlbum(currentAlbum),
      m_onSelect(std::move(onSelect))
{
    // As tall as its title and tiles, never stretched: the page's trailing space takes what is left, so a
    // row added below leaves the rows above where they are (and unpainted).
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *column = bareColumn(this, kTitleSpacing);
    auto *titleLine = bareRow(kTileSpacing);
    titleLine->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    auto *heading = new TextLabel(title, TextStyle::Title3, TextStyles::Bold, SystemColor::Primary, this);
    heading->setObjectName(QStringLiteral("rowTitle"));
    heading->setTextFormat(Qt::PlainText);
    titleLine->addWidget(heading, 1);
    // makeStepArrows returns the two buttons as a pair, unpacked into the back and forward arrows.
    std::tie(m_scrollBack, m_scrollOn) = makeStepArrows(TextStyle::Body, QStringLiteral("scrollTilesBack"),
                                                        QStringLiteral("scrollTilesOn"), this);
    titleLine->addWidget(m_scrollBack);
    titleLine->addWidget(m_scrollOn);
    connect(m_scrollBack, &QAbstractButton::clicked, this, [this] { scrollTilesBy(-1); });
    connect(m_scrollOn, &QAbstractButton::clicked, this, [this] { scrollTilesBy(1); });
    column->addLayout(titleLine);

    m_strip = new QWidget(this);
    m_strip->setObjectName(QStringLiteral("tiles"));
    m_strip->setAutoFillBackground(false);
    m_strip->setAttribute(Qt::WA_StaticContents);
    // The row takes the page's width and shows the tiles that fit; the tiles never widen the page.
    m_strip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The strip is fixed at one tile's height, so the row's height does not change while tiles are
    // still being added.
    m_strip->setFixedHeight(AlbumCell::heightFor(kTileWidth));
    m_tiles = new QHBoxLayout(m_strip);
    m_tiles->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    m_tiles->setSpacing(kTileSpacing);
    // The trailing stretch keeps the tiles packed to the left, and every tile is inserted before
    // it.
    m_tiles->addStretch(1);
    column->addWidget(m_strip);
}

bool HomeAlbumRow::addTiles(const QDeadlineTimer &deadline)
{
    const int tileHeight = AlbumCell::heightFor(kTileWidth);
    while (!isComplete()) {
        // The next album is the one at index m_cells.size(), so a later call resumes exactly where
        // the previous one stopped.
        const Album &album = m_albums.at(m_cells.size());
        auto *cell = new AlbumCell(album, album.title == m_currentAlbum, m_strip);
        cell->setFixedSize(kTileWidth, tileHeight);
        // Filtering each tile lets the row handle its keys and clicks in eventFilter.
        cell->installEventFilter(this);
        cell->setFocusPolicy(Qt::TabFocus);
        PointingHand::apply(cell);
        m_tiles->insertWidget(m_tiles->count() - 1, cell, 0, Qt::AlignVCenter); // before the stretch
        m_cells.append(cell);
        // The deadline is checked after a tile is added, so each call that is not complete makes
        // at least one tile, even with an expired deadline.
        if (deadline.hasExpired())
            break;
    }
    // The new tiles in view show now, within the time given, rather than all together on the next turn of
    // the event loop; the others wait hidden.
    showTilesInView();
    return isComplete();
}

int HomeAlbumRow::roomForTiles() const
{
    // Each slot is a tile plus its spacing, and one spacing is added back because the last tile
    // has no gap after it. For example, width 1000, margins 20, tiles 160 and spacing 20 give
    // (1000 - 40 + 20) / 180 = 5.
    const int room = (width() - 2 * kSideMargin + kTileSpacing) / (kTileWidth + kTileSpacing);
    // At least one tile, even when the row is narrower than a tile.
    return std::max(1, room);
}

void HomeAlbumRow::showTilesInView()
{
    const int all = int(m_albums.size());
    const int room = roomForTiles();
    // The clamp keeps the last page full: 10 albums with room for 4 cap the first tile at 6. It
    // counts all albums, not only the tiles made so far.
    m_firstTile = std::clamp(m_firstTile, 0, std::max(0, all - room));
    for (int i = 0; i < m_cells.size(); ++i)
        m_cells.at(i)->setVisible(i >= m_firstTile && i < m_firstTile + room);
    // The arrows appear only when the albums outnumber the room, and each is enabled only while it
    // has somewhere to go.
    const bool paging = all > room;
    m_scrollBack->setVisible(paging);
    m_scrollOn->setVisible(paging);
    m_scrollBack->setEnabled(m_firstTile > 0);
    m_scrollOn->setEnabled(m_firstTile + room < all);
}

void HomeAlbumRow::scrollTilesBy(int steps)
{
    // Left unclamped here; showTilesInView brings it back into range.
    m_firstTile += steps;
    showTilesInView();
}

void HomeAlbumRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showTilesInView();
}

void HomeAlbumRow::wheelEvent(QWheelEvent *event)
{
    // Only a sideways turn moves the tiles; an upright one scrolls the page.
    const QPoint delta = event->angleDelta();
    // The event is also ignored when every album fits, so the page can scroll instead.
    if (std::abs(delta.x()) <= std::abs(delta.y()) || roomForTiles() >= m_albums.size()) {
        event->ignore();
        return;
    }
    // Touchpads turn by small amounts: a tile for each whole notch turned.
    m_wheelTurn += delta.x();
    const int steps = m_wheelTurn / kWheelNotch;
    // Turns of 40, 40 and 40 add up to 120, giving one step with nothing left over. A turn of -130
    // gives -1 step (division truncates) and keeps -10.
    m_wheelTurn -= steps * kWheelNotch;
    if (steps != 0)
        scrollTilesBy(-steps);
    event->accept();
}

void HomeAlbumRow::setCurrentAlbum(const QString &title)
{
    m_currentAlbum = title;
    // Matching is by title only, so every tile whose album has that title shows as playing.
    for (AlbumCell *cell : std::as_const(m_cells))
        cell->setIsPlaying(cell->album().title == title);
}

bool HomeAlbumRow::tileKeyPressed(AlbumCell *cell, const QKeyEvent &key)
{
    // Any modifier other than keypad leaves the key unhandled, so keypad Enter and the keypad
    // arrows still work.
    if (key.modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_onSelect)
            m_onSelect(cell->album());
        // The key is consumed even without a callback.
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int next = int(m_cells.indexOf(cell)) + (key.key() == Qt::Key_Left ? -1 : 1);
        // At either end the key is consumed and focus stays where it is.
        if (next < 0 || next >= m_cells.size())
            return true;
        if (next < m_firstTile || next >= m_firstTile + roomForTiles())
            scrollTilesBy(next < m_firstTile ? -1 : 1);
        m_cells.at(next)->setFocus(Qt::TabFocusReason);
        return true;
    }
    default:
        return false;
    }
}

bool HomeAlbumRow::eventFilter(QObject *watched, QEvent *event)
{
    auto *cell = qobject_cast<AlbumCell *>(watched);
    if (cell && event->type() == QEvent::KeyPress)
        return tileKeyPressed(cell, *static_cast<QKeyEvent *>(event));
    if (!cell || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease))
        return QWidget::eventFilter(watched, event);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // Other buttons are not consumed and go on to the tile.
    if (mouse->button() != Qt::LeftButton)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        // The press is consumed and remembered so that the release can be paired with it.
        m_pressed = cell;
        return true;
    }
    // A click needs the release on the same tile it was pressed on, inside its rect (in the tile's
    // own coordinates). Dragging off the tile cancels it.
    const bool clicked = m_pressed == cell && cell->rect().contains(mouse->position().toPoint());
    m_pressed = nullptr;
    if (clicked && m_onSelect)
        m_onSelect(cell->album());
    return true;
}
