/*
 * Builds the summary block as a horizontal box between two stretches that keep its content
 * centred: a column with the symbol, the time and the caption, and a column of four chip rows.
 * setSummary() fills in the texts and calls arrange(), which also runs on every resize. arrange()
 * switches the box between stacked and side by side by measuring the time at its full size; when
 * stacked, it also shrinks the time's font. minimumSizeHint() reports the stacked width. The
 * accent symbols are recoloured on each theme change.
 */
#include "ui/stats/StatsSummary.h"

#include "ui/kit/OneLineLabel.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/ThemeManager.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Given to StatsBlock, and used twice over in both arrange() and minimumSizeHint(), so the padding
// and the width sums agree.
constexpr int kInset = 24;
constexpr qreal kTimeSize = 36;
constexpr qreal kLeastTimeSize = 20;
constexpr int kSideBySideSpacing = 40;
constexpr int kStackedSpacing = 16;

struct Chip {
    const char *symbol;
    const char *label;
};

// The order must match the values array in setSummary(): plays, tracks, artists, albums.
constexpr Chip kChips[] = {
    {"play.fill", "plays"},
    {"music.note", "tracks"},
    {"person.2.fill", "artists"},
    {"square.stack.fill", "albums"},
};

QFont roundedBold(qreal points)
{
    QFont font = TextStyles::systemFont(points, TextStyles::Bold);
    // The rounded face where the desktop has one; the system face otherwise.
    font.setFamilies({QStringLiteral("Nunito"), QStringLiteral("Varela Round"), font.family()});
    return font;
}

} // namespace

StatsSummary::StatsSummary(QWidget *parent) : StatsBlock({}, kInset, parent)
{
    setObjectName(QStringLiteral("heroSection"));
    auto *row = new QHBoxLayout;
    m_row = row;
    row->setSpacing(kSideBySideSpacing);
    column()->addLayout(row);
    row->addStretch(1);

    auto *left = new QVBoxLayout;
    m_timeColumn = left;
    left->setSpacing(4);
    auto *headphones = new SymbolLabel(QStringLiteral("headphones"), TextStyle::Body, this);
    headphones->setPointSize(28);
    m_accentSymbols.append(headphones);
    left->addWidget(headphones, 0, Qt::AlignHCenter);
    m_time = new OneLineLabel({}, TextStyle::Body, {}, SystemColor::Primary, this);
    m_time->setObjectName(QStringLiteral("listeningTime"));
    m_time->setFont(roundedBold(kTimeSize));
    left->addWidget(m_time, 0, Qt::AlignHCenter);
    m_caption = new TextLabel({}, TextStyle::Caption, {}, SystemColor::Secondary, this);
    m_caption->setObjectName(QStringLiteral("listeningCaption"));
    left->addWidget(m_caption, 0, Qt::AlignHCenter);
    row->addLayout(left);

    auto *chips = new QVBoxLayout;
    m_chips = chips;
    chips->setSpacing(8);
    for (const Chip &chip : kChips) {
        auto *chipRow = new QHBoxLayout;
        chipRow->setSpacing(6);
        auto *symbol = new SymbolLabel(QString::fromLatin1(chip.symbol), TextStyle::Caption, this);
        symbol->setFixedWidth(16);
        m_accentSymbols.append(symbol);
        chipRow->addWidget(symbol);
        auto *value = new TextLabel({}, TextStyle::Callout, TextStyles::Bold | TextStyles::Monospaced,
                                    SystemColor::Primary, this);
        // chipValue() finds the value label by this name.
        value->setObjectName(QStringLiteral("chip:") + QString::fromLatin1(chip.label));
        m_chipValues.append(value);
        chipRow->addWidget(value);
        chipRow->addWidget(new TextLabel(QString::fromLatin1(chip.label), TextStyle::Caption, {},
                                         SystemColor::Secondary, this));
        chipRow->addStretch(1);
        chips->addLayout(chipRow);
    }
    row->addLayout(chips);
    row->setAlignment(chips, Qt::AlignHCenter);
    row->addStretch(1);

    // Colours the symbols once now and again on each theme change.
    applyAccent();
    connect(ThemeManager::shared(), &ThemeManager::currentChanged, this, &StatsSummary::applyAccent);
}

void StatsSummary::setSummary(const ListeningStats::Summary &summary, ListeningStats::TimePeriod period)
{
    m_time->setText(ListeningStats::formatDurationLarge(summary.listeningTime, QStringLiteral("m")));
    m_caption->setText(period == ListeningStats::TimePeriod::AllTime
                           ? QStringLiteral("Total listening time")
                           : ListeningStats::rawValue(period) + QStringLiteral(" listening time"));
    // Indexed in the chips' order. m_chipValues holds one label per entry of kChips, so the four
    // values fill them one for one.
    const qint64 values[] = {summary.plays, summary.tracks, summary.artists, summary.albums};
    for (qsizetype i = 0; i < m_chipValues.size(); ++i)
        m_chipValues.at(i)->setText(QString::number(values[i]));
    // The new texts may no longer fit side by side, or fit again.
    updateGeometry();
    arrange();
}

QString StatsSummary::timeText() const
{
    return m_time->text();
}

QString StatsSummary::captionText() const
{
    return m_caption->text();
}

QString StatsSummary::chipValue(const QString &label) const
{
    // An unknown label finds nothing and gives an empty string.
    const auto *value = findChild<TextLabel *>(QStringLiteral("chip:") + label);
    return value ? value->text() : QString();
}

bool StatsSummary::isStacked() const
{
    // The box's own direction is the stacked state; no separate flag is kept.
    return m_row->direction() == QBoxLayout::TopToBottom;
}

QSize StatsSummary::minimumSizeHint() const
{
    // As narrow as the stacked arrangement, which the block takes where it is given no more.
    const int widest = std::max(m_timeColumn->minimumSize().width(), m_chips->minimumSize().width());
    // The wider of the two columns plus the inset on each side; the height is the block's own.
    return {widest + 2 * kInset, StatsBlock::minimumSizeHint().height()};
}

void StatsSummary::resizeEvent(QResizeEvent *event)
{
    StatsBlock::resizeEvent(event);
    // Each resize decides the arrangement and the time's size again.
    arrange();
}

void StatsSummary::arrange()
{
    // Side by side only with the time in its full size.
    const int available = width() - 2 * kInset;
    // The time is measured in the full 36-point face, not the label's present font, so a shrunk
    // time does not by itself send the block back to side by side. The caption counts where it is
    // wider than the time.
    const int timeWidth = std::max(QFontMetrics(roundedBold(kTimeSize)).horizontalAdvance(m_time->text()),
                                   m_caption->sizeHint().width());
    // A width of 500 leaves 452. A time of 150 and chips of 180 need 150 + 40 + 180 = 370, so they
    // stand side by side. A width of 380 leaves 332 and stacks them.
    const bool stacked = available < timeWidth + kSideBySideSpacing + m_chips->sizeHint().width();
    // Direction and spacing change only when the arrangement switches, not on every resize.
    if (stacked != isStacked()) {
        m_row->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        m_row->setSpacing(stacked ? kStackedSpacing : kSideBySideSpacing);
    }
    // Stacked in a narrow block, the time takes a smaller size where the full one does not fit, and is cut
    // with "…" only where even the least does not.
    qreal size = kTimeSize;
    // The size steps down from 36 by 2, to 20 at the least. Side by side, the time keeps 36.
    while (stacked && size > kLeastTimeSize &&
           QFontMetrics(roundedBold(size)).horizontalAdvance(m_time->text()) > available)
        size -= 2;
    const QFont font = roundedBold(size);
    // The font is set only when it differs, so a resize that keeps the size does not set it again.
    if (font != m_time->font())
        m_time->setFont(font);
}

void StatsSummary::applyAccent()
{
    const QColor accent = ThemeManager::shared()->current().accent;
    for (SymbolLabel *symbol : std::as_const(m_accentSymbols))
        symbol->setColor(accent);
}
