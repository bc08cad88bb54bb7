#pragma once

#include "ui/stats/StatsBlock.h"
#include "ui/stats/TopListRow.h"

class QVBoxLayout;
class TextLabel;

// "Top Artists", "Top Albums" or "Top Labels": the first five entries of a list sorted by time, largest
// first, one TopListRow each, 10 apart; the first row's time is the bars' full width. An empty list
// leaves the title alone, and on the labels card the text "No label data" under it.
//
// Rows are identified by their key: an entry that stays in the list keeps its row (and with it the
// artist picture already shown), and a row whose entry is unchanged is not touched. A new entry takes
// over the row of an entry that left; rows are made only as the list grows longer than it has been, and
// a shorter list hides the rows it does not need.
class TopListCard : public StatsBlock {
    Q_OBJECT

public:
    static constexpr int kRowLimit = 5;

    explicit TopListCard(TopListRow::Kind kind, QWidget *parent = nullptr);

    // Shows the first kRowLimit entries of `entries`.
    void setEntries(const QList<TopListEntry> &entries);

    // The rows in order, top first.
    QList<TopListRow *> rows() const { return m_rows; }
    // "No label data" when shown; empty otherwise.
    QString emptyText() const;

private:
    TopListRow::Kind m_kind;
    QVBoxLayout *m_list;
    QList<TopListRow *> m_rows;    // shown, in order
    QList<TopListRow *> m_allRows; // as in the layout: the shown rows, then the hidden ones
    TextLabel *m_empty = nullptr;
};
