#include "ui/stats/TopTracksSection.h"

#include "ui/kit/TextLabel.h"
#include "ui/kit/ThemeManager.h"
#include "ui/stats/PlayCountBar.h"
#include "ui/stats/PlayedTrackRow.h"

#include <QHBoxLayout>
#include <QLabel>

TopTracksSection::TopTracksSection(std::function<void(const QString &)> onPlayFile, QWidget *parent)
    : StatsBlock(QStringLiteral("Top Tracks"), 16, parent), m_onPlayFile(std::move(onPlayFile))
{
    setObjectName(QStringLiteral("topTracksSection"));
    connect(ThemeManager::shared(), &ThemeManager::currentChanged, this, &TopTracksSection::applyAccent);
}

void TopTracksSection::setPlayStats(const QList<PlayerViewModel::PlayStats> &playStats)
{
    clearRows();
    m_counts.clear();
    const double topCount = playStats.isEmpty() ? 1 : double(playStats.first().playCount);
    QList<QWidget *> rows;
    for (qsizetype i = 0; i < std::min<qsizetype>(playStats.size(), kRowLimit); ++i) {
        const PlayerViewModel::PlayStats &song = playStats.at(i);
        auto *row = new PlayedTrackRow(song.file, song.title, song.artist, song.album, m_onPlayFile);
        auto *number = new TextLabel(QString::number(i + 1), TextStyle::Caption,
                                     TextStyles::Monospaced | TextStyles::Bold, SystemColor::Tertiary, row);
        number->setObjectName(QStringLiteral("rowNumber"));
        number->setFixedWidth(20);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->row()->insertWidget(0, number);
        row->row()->addStretch(1);
        auto *count = new QLabel(QString::number(song.playCount), row);
        count->setObjectName(QStringLiteral("playCount"));
        count->setFont(TextStyles::font(TextStyle::Callout, TextStyles::Bold | TextStyles::Monospaced));
        m_counts.append(count);
        row->row()->addWidget(count);
        row->row()->addWidget(new PlayCountBar(topCount > 0 ? 100 * double(song.playCount) / topCount : 0, row));
        rows.append(row);
    }
    addRows(rows, 32);
    applyAccent();
}

void TopTracksSection::applyAccent()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, ThemeManager::shared()->current().accent);
    for (QLabel *count : std::as_const(m_counts))
        count->setPalette(palette);
}
