#include "ui/home/HomeAlbumRow.h"

#include "ui/albums/AlbumCell.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/TextLabel.h"

#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

HomeAlbumRow::HomeAlbumRow(const QString &title, const QList<Album> &albums, const QString &currentAlbum,
                           std::function<void(const Album &)> onSelect, QWidget *parent)
    : QWidget(parent), m_title(title), m_albums(albums), m_currentAlbum(currentAlbum),
      m_onSelect(std::move(onSelect))
{
    // As tall as its title and tiles, never stretched: the page's trailing space takes what is left, so a
    // row added below leaves the rows above where they are (and unpainted).
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *column = bareColumn(this, kTitleSpacing);
    auto *heading = new TextLabel(title, TextStyle::Title3, TextStyles::Bold, SystemColor::Primary, this);
    heading->setObjectName(QStringLiteral("rowTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    column->addWidget(heading);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_strip = new QWidget(m_scroll);
    m_strip->setAutoFillBackground(false);
    m_strip->setAttribute(Qt::WA_StaticContents);
    m_tiles = new QHBoxLayout(m_strip);
    m_tiles->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    m_tiles->setSpacing(kTileSpacing);
    m_tiles->setSizeConstraint(QLayout::SetFixedSize);
    m_scroll->setWidget(m_strip);
    m_scroll->setFixedHeight(AlbumCell::heightFor(kTileWidth));
    column->addWidget(m_scroll);
}

bool HomeAlbumRow::addTiles(const QDeadlineTimer &deadline)
{
    const int tileHeight = AlbumCell::heightFor(kTileWidth);
    while (!isComplete()) {
        const Album &album = m_albums.at(m_cells.size());
        auto *cell = new AlbumCell(album, album.title == m_currentAlbum, m_strip);
        cell->setFixedSize(kTileWidth, tileHeight);
        cell->installEventFilter(this);
        PointingHand::apply(cell);
        m_tiles->addWidget(cell, 0, Qt::AlignVCenter);
        // Shown now, within the time given, rather than all together on the next turn of the event loop.
        if (isVisible())
            cell->show();
        m_cells.append(cell);
        if (deadline.hasExpired())
            break;
    }
    return isComplete();
}

void HomeAlbumRow::setCurrentAlbum(const QString &title)
{
    m_currentAlbum = title;
    for (AlbumCell *cell : std::as_const(m_cells))
        cell->setIsPlaying(cell->album().title == title);
}

bool HomeAlbumRow::eventFilter(QObject *watched, QEvent *event)
{
    auto *cell = qobject_cast<AlbumCell *>(watched);
    if (!cell || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease))
        return QWidget::eventFilter(watched, event);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressed = cell;
        return true;
    }
    const bool clicked = m_pressed == cell && cell->rect().contains(mouse->position().toPoint());
    m_pressed = nullptr;
    if (clicked && m_onSelect)
        m_onSelect(cell->album());
    return true;
}
