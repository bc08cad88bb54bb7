/*
 * Builds the "In your library" title over a grid of label and value rows. The plain constructor
 * makes only the title and an empty grid. addRow appends rows, placing a fixed-width right-aligned
 * label in column 0 and the value in column 1. The figures constructor delegates to it, then adds
 * albums, tracks and duration, followed by period, formats and average DR only when each is known.
 */
#include "ui/browsers/LibraryStatsSection.h"

#include "ui/kit/BareLayouts.h"
#include "ui/kit/DRBar.h"
#include "ui/kit/DisplayRules.h"
#include "ui/kit/TextLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

LibraryStatsSection::LibraryStatsSection(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("libraryStats"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(4);
    column->addWidget(new TextLabel(QStringLiteral("In your library"), TextStyle::Caption, TextStyles::Bold,
                                    SystemColor::Secondary, this));
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(24);
    m_grid->setVerticalSpacing(4);
    // The empty third column takes all extra width, so labels and values keep their natural widths
    // on the left.
    m_grid->setColumnStretch(2, 1);
    column->addLayout(m_grid);
}

LibraryStatsSection::LibraryStatsSection(qint64 albumCount, qint64 trackCount,
                                         const LibraryFigures::AlbumFigures &figures, QWidget *parent)
    : LibraryStatsSection(parent)
{
    addTextRow(QStringLiteral("Albums"), QString::number(albumCount));
    addTextRow(QStringLiteral("Tracks"), QString::number(trackCount));
    // Duration is always shown, even when every track has duration 0.
    addTextRow(QStringLiteral("Total duration"), LibraryFigures::formatDuration(figures.duration));
    if (!figures.period.isEmpty())
        addTextRow(QStringLiteral("Period"), figures.period);
    if (!figures.formats.isEmpty())
        addTextRow(QStringLiteral("Formats"), figures.formats.join(QStringLiteral(", ")), true);
    if (figures.avgDR)
        addRow(QStringLiteral("Average DR"), drValue(*figures.avgDR, this));
}

QWidget *LibraryStatsSection::statLabel(const QString &text, QWidget *parent)
{
    auto *label = new TextLabel(text, TextStyle::Caption, {}, SystemColor::Tertiary, parent);
    label->setFixedWidth(kLabelWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QWidget *LibraryStatsSection::drValue(int dr, QWidget *parent)
{
    auto *value = new QWidget(parent);
    auto *row = bareRow(value, 4);
    auto *text = new TextLabel(DisplayRules::drBadgeText(dr), TextStyle::Caption,
                               TextStyles::Bold | TextStyles::Monospaced, DisplayRules::drColor(dr), value);
    text->setObjectName(QStringLiteral("drText"));
    row->addWidget(text);
    auto *bar = new DRBar(dr, value);
    // The bar's size is fixed, so its length depends only on the DR value and not on the row
    // width.
    bar->setFixedSize(60, 6);
    row->addWidget(bar, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return value;
}

void LibraryStatsSection::addRow(const QString &label, QWidget *value)
{
    // Taking the grid's current row count appends the new row after any already added by the
    // constructor or the caller.
    const int row = m_grid->rowCount();
    m_grid->addWidget(statLabel(label, this), row, 0);
    // Each value is named "stat:" plus its label; adding the same label twice gives two widgets
    // with the same name.
    value->setObjectName(QStringLiteral("stat:") + label);
    m_grid->addWidget(value, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
}

void LibraryStatsSection::addTextRow(const QString &label, const QString &value, bool monospaced)
{
    auto *text = new TextLabel(value, TextStyle::Caption,
                               monospaced ? TextStyles::Monospaced : TextStyles::FontOptions(),
                               SystemColor::Secondary, this);
    text->setTextFormat(Qt::PlainText);
    addRow(label, text);
}
