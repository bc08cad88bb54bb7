#include "ui/stats/TopListRow.h"

#include "player/ListeningStats.h"
#include "ui/kit/CoverView.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/ThemeManager.h"
#include "ui/stats/ArtistAvatarThumbnail.h"
#include "ui/stats/ChartBar.h"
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
    QColor AppTheme::*role = &AppTheme::secondaryAccent;
    if (kind == TopListRow::Kind::Albums)
        role = &AppTheme::accent;
    else if (kind == TopListRow::Kind::Labels)
        role = &AppTheme::highlight;
    return [role](const AppTheme &theme) { return SystemColors::withOpacity(theme.*role, kBarOpacity); };
}

} // namespace

TopListRow::TopListRow(Kind kind, const TopListEntry &entry, QWidget *parent) : QWidget(parent), m_entry(entry)
{
    setObjectName(QStringLiteral("topListRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_picture = makePicture(kind, entry);
    row->addWidget(m_picture, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    m_name = new OneLineLabel({}, TextStyle::Callout, TextStyles::Medium, SystemColor::Primary, this);
    m_name->setObjectName(QStringLiteral("rowName"));
    column->addWidget(m_name);
    if (kind == Kind::Albums) {
        m_detail = new OneLineLabel({}, TextStyle::Caption2, {}, SystemColor::Secondary, this);
        m_detail->setObjectName(QStringLiteral("rowDetail"));
        column->addWidget(m_detail);
    }
    m_bar = new ChartBar(barColour(kind), kBarRadius, this);
    m_bar->setFixedHeight(kBarHeight);
    m_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_bar);
    row->addLayout(column, 1);

    m_time = new TextLabel({}, TextStyle::Caption, TextStyles::Monospaced, SystemColor::Secondary, this);
    m_time->setObjectName(QStringLiteral("rowTime"));
    row->addWidget(m_time, 0, Qt::AlignVCenter);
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
    auto *symbol = new SymbolLabel(QStringLiteral("building.2"), TextStyle::Caption, this);
    symbol->setFixedWidth(kSymbolColumn);
    const auto recolour = [symbol] { symbol->setColor(ThemeManager::shared()->current().highlight); };
    recolour();
    connect(ThemeManager::shared(), &ThemeManager::currentChanged, symbol, recolour);
    return symbol;
}

void TopListRow::setEntry(const TopListEntry &entry, double firstTotalTime)
{
    if (entry == m_entry && firstTotalTime == m_firstTotalTime)
        return;
    m_entry = entry;
    m_firstTotalTime = firstTotalTime;
    m_name->setText(entry.name);
    if (m_detail)
        m_detail->setText(entry.detail);
    if (auto *cover = qobject_cast<CoverView *>(m_picture))
        cover->setFile(entry.file);
    else if (auto *avatar = qobject_cast<ArtistAvatarThumbnail *>(m_picture))
        avatar->setName(entry.name);
    m_bar->setFraction(StatsCharts::share(entry.totalTime, firstTotalTime));
    m_time->setText(ListeningStats::formatDurationLarge(entry.totalTime, QStringLiteral("min")));
}

QString TopListRow::nameText() const
{
    return m_name->text();
}

QString TopListRow::detailText() const
{
    return m_detail ? m_detail->text() : QString();
}

QString TopListRow::timeText() const
{
    return m_time->text();
}
