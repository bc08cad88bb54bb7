/*
 * Lists the most played songs as PlayedTrackRows, each with its rank, its play count and a bar
 * sized by its share of the first song's count. setPlayStats rebuilds every row from scratch. Each
 * share is kept beside its bar, so resizeEvent can rescale all bars to the section's width without
 * the counts. applyAccent recolours the counts whenever the theme changes, and minimumSizeHint
 * leaves the bars' widths out because they shrink in a narrow section.
 */
#include "ui/stats/TopTracksSection.h"

#include "ui/kit/ThemeManager.h"
#include "ui/stats/PlayCountBar.h"
#include "ui/stats/PlayedTrackRow.h"
#include "ui/stats/RowText.h"

#include <QHBoxLayout>

#include <cmath>

#include <algorithm>

namespace {

constexpr double kLongestBar = 100;
constexpr int kInset = 16;

} // namespace

TopTracksSection::TopTracksSection(QWidget *parent) : StatsBlock(QStringLiteral("Top Tracks"), kInset, parent)
{
    setObjectName(QStringLiteral("topTracksSection"));
    connect(ThemeManager::shared(), &ThemeManager::currentChanged, this, &TopTracksSection::applyAccent);
}

void TopTracksSection::setPlayStats(const QList<PlayerViewModel::PlayStats> &playStats)
{
    clearRows();
    m_rows.clear();
    m_bars.clear();
    const double topCount = playStats.isEmpty() ? 1 : double(playStats.first().playCount);
    QList<QWidget *> rows;
    // At most kRowLimit rows are made, taken in the order given, so the first entry is the one
    // every other row is measured against.
    for (qsizetype i = 0; i < std::min<qsizetype>(playStats.size(), kRowLimit); ++i) {
        const PlayerViewModel::PlayStats &song = playStats.at(i);
        auto *row = new PlayedTrackRow(song.file, song.title, song.artist, song.album);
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
        // A first count of 0 gives every bar a share of 0 instead of a division by zero. Example:
        // counts 40 and 10 give shares 1 and 0.25, so with a longest bar of 100 the bars are 100
        // and 25 wide.
        const double share = topCount > 0 ? double(song.playCount) / topCount : 0;
        auto *bar = new PlayCountBar(share * longestBar(), row);
        row->row()->addWidget(bar);
        m_bars.append({bar, share});
        rows.append(row);
    }
    addRows(rows, 32);
    applyAccent();
}

double TopTracksSection::longestBar() const
{
    // The longest bar is a quarter of the width inside the insets, capped at 100 and never below
    // 0. Example: a section 336 wide gives (336 − 32) ÷ 4 = 76.
    return std::clamp((width() - 2 * kInset) / 4.0, 0.0, kLongestBar);
}

void TopTracksSection::fitBars()
{
    const double longest = longestBar();
    for (const auto &[bar, share] : std::as_const(m_bars))
        bar->setBarWidth(share * longest);
}

QSize TopTracksSection::minimumSizeHint() const
{
    double widest = 0;
    for (const auto &[bar, share] : m_bars)
        widest = std::max(widest, bar->barWidth());
    const QSize least = StatsBlock::minimumSizeHint();
    // The widest bar's width is taken off the block's own hint, so the section may be made
    // narrower than its bars are now; fitBars then shrinks them to the new width.
    return {least.width() - int(std::ceil(widest)), least.height()};
}

void TopTracksSection::resizeEvent(QResizeEvent *event)
{
    StatsBlock::resizeEvent(event);
    // The base class handles the resize first, then every bar is refitted to the new width in the
    // same proportions.
    fitBars();
}

void TopTracksSection::applyAccent()
{
    const QColor accent = ThemeManager::shared()->current().accent;
    for (PlayedTrackRow *row : std::as_const(m_rows)) {
        // The count's colour is fixed on its text item rather than taken from its style. The row
        // is repainted because it paints its texts itself.
        row->textItem(PlayedTrackRow::Part::Count)->setFixedColour(accent);
        row->update();
    }
}
