/*
 * Shows one found artist as a row of a person symbol, the name and the album and track counts.
 * setArtist stores the name and fills both labels; a left click released inside the row passes the
 * stored name to the callback.
 */
#include "ui/search/SearchArtistRow.h"

#include "core/Text.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/search/SearchRowLayout.h"

#include <QHBoxLayout>
#include <QMouseEvent>

SearchArtistRow::SearchArtistRow(std::function<void(const QString &)> onClick, QWidget *parent)
    : QWidget(parent), m_onClick(std::move(onClick))
{
    setObjectName(QStringLiteral("artistRow"));
    auto *row = SearchRowLayout::row(this);
    auto *symbol = new SymbolLabel(QStringLiteral("person.fill"), TextStyle::Title3, this);
    symbol->setColor(SystemColor::Secondary);
    // The fixed width gives every artist row's text column the same start.
    symbol->setFixedWidth(32);
    row->addWidget(symbol);
    m_nameLabel = new OneLineLabel({}, TextStyle::Body, TextStyles::Medium, SystemColor::Primary, this);
    m_counts = new TextLabel({}, TextStyle::Caption, {}, SystemColor::Secondary, this);
    row->addLayout(SearchRowLayout::texts(m_nameLabel, m_counts), 1);
    // The row receives hover events, which it would not get otherwise.
    setAttribute(Qt::WA_Hover);
    PointingHand::apply(this);
}

QString SearchArtistRow::countsText() const
{
    return m_counts->text();
}

void SearchArtistRow::setArtist(const SearchResult::Artist &artist)
{
    // The name is kept apart from the label so that a click passes the artist's name itself.
    m_name = artist.name;
    m_nameLabel->setText(artist.name);
    m_counts->setText(Text::albumsAndTracks(artist.albumCount, artist.trackCount));
}

void SearchArtistRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the row, another button or a missing callback does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick)
        m_onClick(m_name);
}
