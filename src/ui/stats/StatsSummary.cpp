#include "ui/stats/StatsSummary.h"

#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/ThemeManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

struct Chip {
    const char *symbol;
    const char *label;
};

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

StatsSummary::StatsSummary(QWidget *parent) : StatsBlock({}, 24, parent)
{
    setObjectName(QStringLiteral("heroSection"));
    auto *row = new QHBoxLayout;
    row->setSpacing(40);
    column()->addLayout(row);
    row->addStretch(1);

    auto *left = new QVBoxLayout;
    left->setSpacing(4);
    auto *headphones = new SymbolLabel(QStringLiteral("headphones"), TextStyle::Body, this);
    headphones->setPointSize(28);
    m_accentSymbols.append(headphones);
    left->addWidget(headphones, 0, Qt::AlignHCenter);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("listeningTime"));
    m_time->setFont(roundedBold(36));
    left->addWidget(m_time, 0, Qt::AlignHCenter);
    m_caption = new TextLabel({}, TextStyle::Caption, {}, SystemColor::Secondary, this);
    m_caption->setObjectName(QStringLiteral("listeningCaption"));
    left->addWidget(m_caption, 0, Qt::AlignHCenter);
    row->addLayout(left);

    auto *chips = new QVBoxLayout;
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
        value->setObjectName(QStringLiteral("chip:") + QString::fromLatin1(chip.label));
        m_chipValues.append(value);
        chipRow->addWidget(value);
        chipRow->addWidget(new TextLabel(QString::fromLatin1(chip.label), TextStyle::Caption, {},
                                         SystemColor::Secondary, this));
        chipRow->addStretch(1);
        chips->addLayout(chipRow);
    }
    row->addLayout(chips);
    row->addStretch(1);

    applyAccent();
    connect(ThemeManager::shared(), &ThemeManager::currentChanged, this, &StatsSummary::applyAccent);
}

void StatsSummary::setSummary(const ListeningStats::Summary &summary, ListeningStats::TimePeriod period)
{
    m_time->setText(ListeningStats::formatDurationLarge(summary.listeningTime, QStringLiteral("m")));
    m_caption->setText(period == ListeningStats::TimePeriod::AllTime
                           ? QStringLiteral("Total listening time")
                           : ListeningStats::rawValue(period) + QStringLiteral(" listening time"));
    const qint64 values[] = {summary.plays, summary.tracks, summary.artists, summary.albums};
    for (qsizetype i = 0; i < m_chipValues.size(); ++i)
        m_chipValues.at(i)->setText(QString::number(values[i]));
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
    const auto *value = findChild<TextLabel *>(QStringLiteral("chip:") + label);
    return value ? value->text() : QString();
}

void StatsSummary::applyAccent()
{
    const QColor accent = ThemeManager::shared()->current().accent;
    for (SymbolLabel *symbol : std::as_const(m_accentSymbols))
        symbol->setColor(accent);
}
