/*
 * Shows one found album as a row: thumbnail, title over artist, then the format and DR labels.
 * setAlbum fills every part from the album and hides the format or DR label when there is nothing
 * to show. A left click released inside the row passes the stored album to the callback.
 */
#include "ui/search/SearchAlbumRow.h"

#include "ui/kit/DisplayRules.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/PointingHand.h"
#include "ui/search/AlbumThumb.h"
#include "ui/search/SearchRowLayout.h"

#include <QHBoxLayout>
#include <QMouseEvent>

SearchAlbumRow::SearchAlbumRow(std::function<void(const Album &)> onClick, QWidget *parent)
    : QWidget(parent), m_onClick(std::move(onClick))
{
    setObjectName(QStringLiteral("albumRow"));
    auto *row = SearchRowLayout::row(this);
    // The thumbnail starts with an empty album until setAlbum gives it one.
    m_thumb = new AlbumThumb(Album(), this);
    row->addWidget(m_thumb);
    m_title = new OneLineLabel({}, TextStyle::Body, TextStyles::Medium, SystemColor::Primary, this);
    m_artist = new OneLineLabel({}, TextStyle::Caption, {}, SystemColor::Secondary, this);
    row->addLayout(SearchRowLayout::texts(m_title, m_artist), 1);
    m_format = new TextLabel({}, TextStyle::Caption2, TextStyles::Monospaced, SystemColor::Tertiary, this);
    m_format->setObjectName(QStringLiteral("format"));
    row->addWidget(m_format);
    m_dr = new TextLabel({}, TextStyle::Caption2, TextStyles::Bold | TextStyles::Monospaced,
                         SystemColor::Primary, this);
    m_dr->setObjectName(QStringLiteral("dr"));
    row->addWidget(m_dr);
    PointingHand::apply(this);
}

void SearchAlbumRow::setAlbum(const Album &album)
{
    m_album = album;
    m_thumb->setAlbum(album);
    m_title->setText(album.title);
    m_artist->setText(album.artist);
    const QString format = album.format();
    m_format->setText(format);
    // An album without a format hides its label, so the DR text moves up to the title column.
    m_format->setVisible(!format.isEmpty());
    m_dr->setVisible(album.avgDR.has_value());
    if (album.avgDR) {
        // The average DR is truncated; 8.7 shows as "DR8" in the colour of 8.
        const int dr = int(*album.avgDR);
        m_dr->setText(DisplayRules::drBadgeText(dr));
        m_dr->setColor(DisplayRules::drColor(dr));
    }
}

void SearchAlbumRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left release that still lies inside the row counts, so pressing and dragging out does
    // nothing; a missing callback ignores clicks.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick)
        m_onClick(m_album);
}
