/*
 * Builds one row of a top list and keeps it in step with the entry it shows. The constructor lays
 * out the picture chosen by kind, then a column of name, album artist and bar, then the time.
 * setEntry rewrites the texts, points the picture at the new entry and sizes the bar against the
 * first row's time, and does none of this when nothing has changed. The texts are registered with
 * the pane through addText and announced with textsChanged after each change; the picture and the
 * bar are child widgets of their own.
 */
#include "ui/stats/TopListRow.h"

#include "player/ListeningStats.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/CoverView.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/ThemeManager.h"
#include "ui/stats/ArtistAvatarThumbnail.h"
#include "ui/stats/ChartBar.h"
#include "ui/stats/RowText.h"
#include "ui/stats/StatsCharts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kPictureSide = 36;
constexpr int kSymbolColumn = 24;
constexpr int kBarHeight = 4;
constexpr qreal kBarRadius = 2;
constexpr double kBarOpacity = 0.6;

ChartBar::Colour barColour(TopListRow::Kind kind)
{
    // Artists get the secondary accent by default. The member pointer is read inside the returned
    // function, from whatever theme it is handed, so the bar's colour follows the theme it is
    // painted with rather than the one current at construction.
    QColor AppTheme::*role = &AppTheme::secondaryAccent;
    if (kind == TopListRow::Kind::Albums)
        role = &AppTheme::accent;
    else if (kind == TopListRow::Kind::Labels)
        role = &AppTheme::highlight;
    return [role](const AppTheme &theme) { return SystemColors::withOpacity(theme.*role, kBarOpacity); };
}

} // namespace

TopListRow::TopListRow(Kind kind, const TopListEntry &entry, QWidget *parent)
    : TextPane(parent), m_entry(entry)
{
    setObjectName(QStringLiteral("topListRow"));
    auto *row = bareRow(this, 10);
    m_picture = makePicture(kind, entry);
    row->addWidget(m_picture, 0, Qt::AlignVCenter);

    m_column = new QVBoxLayout;
    m_column->setSpacing(3);
    m_name = new RowText(TextStyle::Callout, TextStyles::Medium, SystemColor::Primary, RowText::Fit::Elided);
    m_column->addItem(m_name);
    addText(m_name);
    // Only album rows have a detail line; for the other kinds m_detail stays null, which setEntry
    // and detailText both check.
    if (kind == Kind::Albums) {
        m_detail = new RowText(TextStyle::Caption2, {}, SystemColor::Secondary, RowText::Fit::Elided);
        m_column->addItem(m_detail);
        addText(m_detail);
    }
    m_bar = new ChartBar(barColour(kind), kBarRadius, this);
    m_bar->setFixedHeight(kBarHeight);
    m_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_column->addWidget(m_bar);
    row->addLayout(m_column, 1);

    m_time = new RowText(TextStyle::Caption, TextStyles::Monospaced, SystemColor::Secondary,
                         RowText::Fit::Whole, Qt::AlignVCenter);
    row->addItem(m_time);
    addText(m_time);
}

QWidget *TopListRow::makePicture(Kind kind, const TopListEntry &entry)
{
    switch (kind) {
    case Kind::Artists: {
        auto *avatar = new ArtistAvatarThumbnail(entry.name, this);
        avatar->setFixedSize(kPictureSide, kPictureSide);
        return avatar;
    }
    case Kind::Albums: {
        auto *cover = new CoverView(entry.file, this);
        cover->setFixedSize(kPictureSide, kPictureSide);
        cover->setCornerRadius(4);
        return cover;
    }
    case Kind::Labels:
        break;
    }
    // Labels have no picture of their own, so they get a symbol in a column narrower than the
    // square pictures. It is coloured now and again on each theme change; the symbol is the
    // connection's context, so the connection ends when the symbol is destroyed.
    auto *symbol = new SymbolLabel(QStringLiteral("building.2"), TextStyle::Caption, this);
    symbol->setFixedWidth(kSymbolColumn);
    const auto recolour = [symbol] { symbol->setColor(ThemeManager::shared()->current().highlight); };
    recolour();
    connect(ThemeManager::shared(), &ThemeManager::currentChanged, symbol, recolour);
    return symbol;
}

void TopListRow::setEntry(const TopListEntry &entry, double firstTotalTime)
{
    // m_firstTotalTime starts at -1, so the first call after construction fills the texts even
    // when it passes the constructor's own entry, which is stored but not yet shown.
    if (entry == m_entry && firstTotalTime == m_firstTotalTime)
        return;
    m_entry = entry;
    m_firstTotalTime = firstTotalTime;
    m_name->setText(entry.name);
    if (m_detail)
        m_detail->setText(entry.detail);
    m_time->setText(ListeningStats::formatDurationLarge(entry.totalTime, QStringLiteral("min")));
    textsChanged();
    // When the row passes to another entry the picture follows: a cover loads the new entry's file
    // and an avatar the new name, while the label symbol stays as it is.
    if (auto *cover = qobject_cast<CoverView *>(m_picture))
        cover->setFile(entry.file);
    else if (auto *avatar = qobject_cast<ArtistAvatarThumbnail *>(m_picture))
        avatar->setName(entry.name);
    // The bar's fraction comes from this entry's time measured against the first row's time, which
    // TopListCard passes the same to every row.
    m_bar->setFraction(StatsCharts::share(entry.totalTime, firstTotalTime));
}

QString TopListRow::nameText() const
{
    return m_name->text();
}

QString TopListRow::nameShown() const
{
    return m_name->shownText();
}

QString TopListRow::detailText() const
{
    return m_detail ? m_detail->text() : QString();
}

QString TopListRow::timeText() const
{
    return m_time->text();
}
