#include "ui/home/HomeAlbumRow.h"

#include "ui/albums/AlbumCell.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

HomeAlbumRow::HomeAlbumRow(const QString &title, const QList<Album> &albums, const QString &currentAlbum,
                           std::function<void(const Album &)> onSelect, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_onSelect(std::move(onSelect))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kTitleSpacing);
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
    auto *strip = new QWidget(m_scroll);
    strip->setAutoFillBackground(false);
    auto *tiles = new QHBoxLayout(strip);
    tiles->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    tiles->setSpacing(kTileSpacing);
    tiles->setSizeConstraint(QLayout::SetFixedSize);
    const int tileHeight = AlbumCell::heightFor(kTileWidth);
    for (const Album &album : albums) {
        auto *cell = new AlbumCell(album, album.title == currentAlbum, strip);
        cell->setFixedSize(kTileWidth, tileHeight);
        cell->installEventFilter(this);
        PointingHand::apply(cell);
        tiles->addWidget(cell, 0, Qt::AlignVCenter);
        m_cells.append(cell);
    }
    m_scroll->setWidget(strip);
    m_scroll->setFixedHeight(tileHeight);
    column->addWidget(m_scroll);
}

void HomeAlbumRow::setCurrentAlbum(const QString &title)
{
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
