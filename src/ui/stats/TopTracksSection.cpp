#include "ui/stats/TopTracksSection.h"

#include "ui/kit/ThemeManager.h"
#include "ui/stats/PlayCountBar.h"
#include "ui/stats/PlayedTrackRow.h"
#include "ui/stats/RowText.h"

#include <QHBoxLayout>

TopTracksSection::TopTracksSection(std::function<void(const QString &)> onPlayFile, QWidget *parent)
    : StatsBlock(QStringLiteral("Top Tracks"), 16, parent), m_onPlayFile(std::move(onPlayFile))
{
    setObjectName(QStringLiteral("topTracksSection"));
    connect(ThemeManager::shared(), &ThemeManager::currentChanged, this, &TopTracksSection::applyAccent);
}

void TopTracksSection::setPlayStats(const QList<PlayerViewModel::PlayStats> &playStats)
{
    clearRows();
    m_rows.clear();
    const double topCount = playStats.isEmpty() ? 1 : double(playStats.first().playCount);
    QList<QWidget *> rows;
    for (qsizetype i = 0; i < std::min<qsizetype>(playStats.size(), kRowLimit); ++i) {
        const PlayerViewModel::PlayStats &song = playStats.at(i);
        auto *row = new PlayedTrackRow(song.file, song.title, song.artist, song.album, m_onPlayFile);
        auto *number = new RowText(TextStyle::Caption, TextStyles::Monospaced | TextStyles::Bold,
                                   SystemColor::Tertiary, RowText::Fit::Whole);
        number->setFixedWidth(20);
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        number->setText(QString::number(i + 1));
        row->addPart(PlayedTrackRow::Part::Number, number, 0);
        row->row()->addStretch(1);
        // In the accent colour (applyAccent).
        auto *count = new RowText(TextStyle::Callout, TextStyles::Bold | TextStyles::Monospaced,
                                  SystemColor::Primary, RowText::Fit::Whole);
        count->setText(QString::number(song.playCount));
        row->addPart(PlayedTrackRow::Part::Count, count);
        m_rows.append(row);
        row->row()->addWidget(
            new PlayCountBar(topCount > 0 ? 100 * double(song.playCount) / topCount : 0, row));
        rows.append(row);
    }
    addRows(rows, 32);
    applyAccent();
}

void TopTracksSection::applyAccent()
{
    const QColor accent = ThemeManager::shared()->current().accent;
    for (PlayedTrackRow *row : std::as_const(m_rows)) {
        row->textItem(PlayedTrackRow::Part::Count)->setFixedColour(accent);
        row->update();
    }
}
