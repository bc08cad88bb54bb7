/*
 * Builds the DR popover: a fixed header line, a divider and a body. showBody swaps the body
 * between the loading line, the no-data text and the table. The first show starts lookUp, whose
 * result fills m_entries, clears m_loading and rebuilds the body before loaded() is emitted.
 * Column headers and entry lines both go through tableLine, so every cell lines up with
 * fixedColumns. The Edition cell stretches over the width the fixed columns leave.
 */
#include "ui/editions/DRComparisonPopover.h"

#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "services/LoudnessWarService.h"
#include "ui/editions/EditionViews.h"
#include "ui/editions/LoudnessWarParts.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/Divider.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <QCoroTask>

namespace {

constexpr int padding = 14;
constexpr int columnSpacing = 4;

// The table's columns after "Edition", which takes the remaining width: fixed width and alignment.
struct Column {
    int width;
    Qt::Alignment alignment;
};
// tableLine indexes this array by cell position, so callers pass at most six cells, in this order.
constexpr Column fixedColumns[] = {
    {40, Qt::AlignHCenter}, // Year
    {35, Qt::AlignHCenter}, // DR
    {30, Qt::AlignHCenter}, // Min
    {30, Qt::AlignHCenter}, // Max
    {55, Qt::AlignHCenter}, // Codec
    {65, Qt::AlignRight},   // Source
};

// A line of the table: the Edition cell, then one cell per fixed column.
QWidget *tableLine(QWidget *line, QWidget *edition, const QList<QLabel *> &cells)
{
    // Edition gets stretch 1 and every other cell a fixed width, so the columns line up across the
    // header and every entry, whatever the text length.
    QHBoxLayout *row = bareRow(line, columnSpacing);
    row->addWidget(edition, 1);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        QLabel *cell = cells.at(i);
        // Cell i takes column i's width and alignment, always vertically centred.
        cell->setFixedWidth(fixedColumns[i].width);
        cell->setAlignment(fixedColumns[i].alignment | Qt::AlignVCenter);
        row->addWidget(cell);
    }
    return line;
}

// A line of the table on the tint of its comparison, taken from the palette as it is painted.
class TintedLine : public QWidget {
public:
    TintedLine(LoudnessWarParts::Comparison comparison, QWidget *parent)
        : QWidget(parent), m_comparison(comparison)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The palette is read at each paint, so a palette change tints the line anew without
        // rebuilding it.
        painter.fillRect(rect(), LoudnessWarParts::tint(m_comparison, palette()));
    }

private:
    LoudnessWarParts::Comparison m_comparison;
};

OneLineLabel *cellText(const QString &text, TextStyle style, TextStyles::FontOptions options,
                       SystemColor color, QWidget *parent)
{
    return new OneLineLabel(text, style, options, color, parent);
}

} // namespace

DRComparisonPopover::DRComparisonPopover(const QString &artist, const QString &album, int myDR,
                                         QWidget *parent)
    : QWidget(parent), m_artist(artist), m_album(album), m_myDR(myDR), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("drComparisonPopover"));
    setFixedWidth(fixedWidth);
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(0);
    m_column->addWidget(buildHeader());
    m_column->addSpacing(8);
    m_column->addWidget(new Divider(this));
    // m_loading starts true, so the first body built is the loading line.
    showBody();
}

void DRComparisonPopover::install()
{
    EditionViews::setDRComparisonMaker(
        [](const QString &artist, const QString &album, int myDR) -> QWidget * {
            // The popover is made without a parent; whoever calls the maker places and owns it.
            return new DRComparisonPopover(artist, album, myDR);
        });
}

QWidget *DRComparisonPopover::buildHeader()
{
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("header"));
    QHBoxLayout *row = bareRow(line, 0);
    row->addWidget(
        new TextLabel(QStringLiteral("Dynamic Range"), TextStyle::Headline, {}, SystemColor::Primary, line));
    row->addStretch(1);
    row->addWidget(
        new TextLabel(QStringLiteral("Your version:"), TextStyle::Caption, {}, SystemColor::Secondary, line));
    row->addSpacing(4);
    TextLabel *mine = LoudnessWarParts::drText(m_myDR, TextStyle::Caption, line);
    mine->setObjectName(QStringLiteral("myDR"));
    row->addWidget(mine);
    return line;
}

void DRComparisonPopover::showBody()
{
    // The old body leaves the layout and is hidden at once, so it never shows beside the new one
    // before its deferred deletion runs.
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    // Reset first so entriesArea() is null for the loading and no-data bodies; only buildTable
    // sets it again.
    m_entriesArea = nullptr;
    if (m_loading) {
        m_body = LoudnessWarParts::loadingLine(this);
        m_body->setContentsMargins(0, 20, 0, 20);
    } else if (m_entries.isEmpty()) {
        m_body = LoudnessWarParts::noDataText(this);
        m_body->setContentsMargins(0, 12, 0, 12);
    } else {
        m_body = buildTable();
    }
    m_column->addWidget(m_body);
    m_body->show();
}

QWidget *DRComparisonPopover::buildColumnHeaders(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("columnHeaders"));
    const auto header = [line](const char *text) {
        return new TextLabel(QLatin1String(text), TextStyle::Caption2, TextStyles::Bold,
                             SystemColor::Tertiary, line);
    };
    TextLabel *edition = header("Edition");
    QList<QLabel *> cells;
    // One header per fixed column, in the same order as fixedColumns.
    for (const char *text : {"Year", "DR", "Min", "Max", "Codec", "Source"})
        cells << header(text);
    tableLine(line, edition, cells);
    line->setContentsMargins(0, 0, 0, 4);
    return line;
}

QWidget *DRComparisonPopover::buildTable()
{
    auto *table = new QWidget(this);
    table->setObjectName(QStringLiteral("table"));
    QBoxLayout *column = bareColumn(table, 0);
    column->addWidget(buildColumnHeaders(table));
    column->addWidget(new Divider(table));

    // No parent yet: setWidget below hands the list to the scroll area, which then owns it.
    auto *entries = new QWidget;
    QBoxLayout *list = bareColumn(entries, 0);
    for (const LoudnessWarEntry &entry : std::as_const(m_entries)) {
        list->addWidget(entryRow(entry));
        // Every entry is followed by a divider, the last one too.
        list->addWidget(new Divider(entries));
    }
    m_entriesArea = new QScrollArea(table);
    m_entriesArea->setObjectName(QStringLiteral("entries"));
    m_entriesArea->setFrameShape(QFrame::NoFrame);
    m_entriesArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list is resized to the viewport's width, and the horizontal bar is off, so the columns
    // never scroll sideways.
    m_entriesArea->setWidgetResizable(true);
    m_entriesArea->setWidget(entries);
    // The area is as tall as its rows, up to 300 px; past that the rows scroll while the column
    // headers and the footer stay. Example: rows whose size hint totals 420 px get a 300 px area,
    // and rows totalling 120 px get 120 px.
    m_entriesArea->setFixedHeight(std::min(entries->sizeHint().height(), maximumTableHeight));
    column->addWidget(m_entriesArea);

    column->addSpacing(8);
    column->addWidget(LoudnessWarParts::footer(QStringLiteral("Source: ") + LoudnessWarService::siteName(),
                                               m_artist, m_album, table));
    return table;
}

QWidget *DRComparisonPopover::entryRow(const LoudnessWarEntry &entry)
{
    // The tint compares this entry's average DR with the user's copy, m_myDR.
    auto *line = new TintedLine(LoudnessWarParts::compare(entry.drAvg, m_myDR), this);
    line->setObjectName(QStringLiteral("drEntry"));
    QWidget *edition = LoudnessWarParts::entryTitle(entry, TextStyle::Caption, line);
    QList<QLabel *> cells;
    OneLineLabel *year =
        cellText(entry.year, TextStyle::Caption, TextStyles::Monospaced, SystemColor::Secondary, line);
    year->setObjectName(QStringLiteral("year"));
    TextLabel *dr = LoudnessWarParts::drText(entry.drAvg, TextStyle::Caption, line);
    dr->setObjectName(QStringLiteral("entryDR"));
    cells << year << dr;
    // Min and max go in the smaller caption style and the tertiary colour, less prominent than the
    // average DR.
    for (const int value : {entry.drMin, entry.drMax})
        cells << cellText(QString::number(value), TextStyle::Caption2, TextStyles::Monospaced,
                          SystemColor::Tertiary, line);
    cells << cellText(entry.codec, TextStyle::Caption2, {}, SystemColor::Secondary, line)
          << cellText(entry.source, TextStyle::Caption2, {}, SystemColor::Secondary, line);
    tableLine(line, edition, cells);
    line->setContentsMargins(0, 3, 0, 3);
    return line;
}

void DRComparisonPopover::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show searches; hiding and showing again reuses what was found.
    if (m_started)
        return;
    m_started = true;
    lookUp();
}

void DRComparisonPopover::lookUp()
{
    // The popover can be closed and deleted before the search returns; the QPointer then turns
    // null and the callback does nothing.
    QPointer<DRComparisonPopover> self(this);
    const QString artist = m_artist;
    const QString album = m_album;
    QCoro::Task<QList<LoudnessWarEntry>> search = LoudnessWarService::search(artist, album);
    QCoro::connect(std::move(search), this, [self](const QList<LoudnessWarEntry> &entries) {
        if (!self)
            return;
        self->m_entries = entries;
        // m_loading must be cleared before showBody, or showBody would build the loading line
        // again.
        self->m_loading = false;
        self->showBody();
        Q_EMIT self->loaded();
    });
}
