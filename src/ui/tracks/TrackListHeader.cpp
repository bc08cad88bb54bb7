/*
 * Lays out the header row so each header sits over its column: margins, spacing and fixed widths
 * repeat TrackListColumns. Header clicks go out as headerClicked with their key, and setSort is
 * forwarded to each button. On construction and on each resize the buttons are shown or hidden by
 * TrackListColumns::isShown for the header's own width.
 */
#include "ui/tracks/TrackListHeader.h"

#include "platform/SystemColors.h"
#include "ui/kit/TextLabel.h"
#include "ui/tracks/ColumnHeaderButton.h"
#include "ui/tracks/TrackListColumns.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

// The column under a sort key's header.
TrackListColumns::Column columnOf(TrackSortKey key)
{
    using TrackListColumns::Column;
    switch (key) {
    case TrackSortKey::Title:
        return Column::Title;
    case TrackSortKey::Artist:
        return Column::Artist;
    case TrackSortKey::Album:
        return Column::Album;
    case TrackSortKey::Label:
        return Column::Label;
    case TrackSortKey::Composer:
        return Column::Composer;
    case TrackSortKey::Duration:
        return Column::Duration;
    }
    // Reached only for a key outside the listed ones.
    return Column::Title;
}

} // namespace

TrackListHeader::TrackListHeader(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("trackListHeader"));
    using namespace TrackListColumns;
    auto *row = new QHBoxLayout(this);
    // Side margins equal the rows' padding and spacing is 0, so widths add up as in the rows; the
    // play column is an empty 28 px space.
    row->setContentsMargins(padding, 4, padding, 4);
    row->setSpacing(0);
    row->addSpacing(playWidth);
    // Width 0 marks the title: no fixed width and stretch 1, so it takes whatever the fixed
    // columns leave.
    const auto addHeader = [&](TrackSortKey key, int width) {
        auto *header = new ColumnHeaderButton(key, this);
        connect(header, &QAbstractButton::clicked, this, [this, key] { Q_EMIT headerClicked(key); });
        if (width > 0)
            header->setFixedWidth(width);
        row->addWidget(header, width > 0 ? 0 : 1);
        m_headers.append(header);
    };
    addHeader(TrackSortKey::Title, 0);
    addHeader(TrackSortKey::Artist, artistWidth);
    addHeader(TrackSortKey::Album, albumWidth);
    addHeader(TrackSortKey::Label, labelWidth);
    addHeader(TrackSortKey::Composer, composerWidth);
    // Not in m_headers, so showColumnsThatFit never hides it and it sends no click.
    auto *dr = new TextLabel(QStringLiteral("DR"), TextStyle::Caption2, TextStyles::Bold,
                             SystemColor::Tertiary, this);
    dr->setObjectName(QStringLiteral("header:DR"));
    dr->setFixedWidth(drWidth);
    dr->setAlignment(Qt::AlignCenter);
    row->addWidget(dr);
    addHeader(TrackSortKey::Duration, durationWidth);
    showColumnsThatFit();
}

void TrackListHeader::resizeEvent(QResizeEvent *event)
{
    showColumnsThatFit();
    QWidget::resizeEvent(event);
}

void TrackListHeader::showColumnsThatFit()
{
    for (ColumnHeaderButton *header : std::as_const(m_headers))
        header->setVisible(TrackListColumns::isShown(columnOf(header->key()), width()));
}

void TrackListHeader::setSort(TrackSortKey key, bool ascending)
{
    for (ColumnHeaderButton *header : std::as_const(m_headers))
        header->setSort(key, ascending);
}

ColumnHeaderButton *TrackListHeader::header(TrackSortKey key) const
{
    // Null for a key that has no button.
    for (ColumnHeaderButton *header : m_headers) {
        if (header->key() == key)
            return header;
    }
    return nullptr;
}

void TrackListHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(),
                     SystemColors::withOpacity(SystemColors::color(SystemColor::Quaternary, palette()), 0.5));
}
