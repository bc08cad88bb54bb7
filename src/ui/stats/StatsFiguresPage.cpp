#include "ui/stats/StatsFiguresPage.h"

#include "ui/stats/PeriodPicker.h"
#include "ui/stats/RecentlyPlayedSection.h"
#include "ui/stats/StatsSummary.h"
#include "ui/stats/TopTracksSection.h"

#include <QChildEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

StatsFiguresPage::StatsFiguresPage(std::function<void(const QString &)> onPlayFile, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("statsFigures"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);

    m_picker = new PeriodPicker(content);
    connect(m_picker, &PeriodPicker::periodChosen, this, &StatsFiguresPage::periodChosen);
    column->addWidget(m_picker, 0, Qt::AlignHCenter);
    m_summary = new StatsSummary(content);
    column->addWidget(m_summary);
    for (int index = 0; index < kCardRows; ++index) {
        auto *row = new QWidget(content);
        row->setObjectName(QStringLiteral("cardRow%1").arg(index + 1));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(16);
        layout->setAlignment(Qt::AlignTop);
        row->installEventFilter(this);
        row->hide();
        m_cardRows.append(row);
        column->addWidget(row);
    }
    m_topTracks = new TopTracksSection(onPlayFile, content);
    column->addWidget(m_topTracks);
    m_recent = new RecentlyPlayedSection(onPlayFile, content);
    column->addWidget(m_recent);
    column->addStretch(1);
    setWidget(content);
    setPeriod(ListeningStats::TimePeriod::AllTime);
}

void StatsFiguresPage::setPeriod(ListeningStats::TimePeriod period)
{
    m_picker->setPeriod(period);
}

void StatsFiguresPage::setFigures(const ListeningStats::Figures &figures, ListeningStats::TimePeriod period)
{
    m_summary->setSummary(figures.summary, period);
}

void StatsFiguresPage::setPlayStats(const QList<PlayerViewModel::PlayStats> &playStats, const QDateTime &now)
{
    m_topTracks->setPlayStats(playStats);
    m_recent->setPlayStats(playStats, now);
}

bool StatsFiguresPage::eventFilter(QObject *watched, QEvent *event)
{
    // A card row shows itself once a card is added to it.
    if (event->type() == QEvent::ChildAdded && m_cardRows.contains(watched)) {
        if (static_cast<QChildEvent *>(event)->child()->isWidgetType())
            static_cast<QWidget *>(watched)->show();
    }
    return QScrollArea::eventFilter(watched, event);
}
