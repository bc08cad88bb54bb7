#include "ui/stats/TopListCard.h"

#include "ui/kit/TextLabel.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {

QString titleOf(TopListRow::Kind kind)
{
    switch (kind) {
    case TopListRow::Kind::Artists:
        return QStringLiteral("Top Artists");
    case TopListRow::Kind::Albums:
        return QStringLiteral("Top Albums");
    case TopListRow::Kind::Labels:
        break;
    }
    return QStringLiteral("Top Labels");
}

} // namespace

TopListCard::TopListCard(TopListRow::Kind kind, QWidget *parent)
    : StatsBlock(titleOf(kind), 16, parent), m_kind(kind)
{
    m_list = new QVBoxLayout;
    m_list->setSpacing(10);
    column()->addLayout(m_list);
    if (kind != TopListRow::Kind::Labels)
        return;
    m_empty =
        new TextLabel(QStringLiteral("No label data"), TextStyle::Caption, {}, SystemColor::Tertiary, this);
    m_empty->setObjectName(QStringLiteral("noLabelData"));
    column()->addWidget(m_empty);
}

void TopListCard::setEntries(const QList<TopListEntry> &entries)
{
    const QList<TopListEntry> shown = entries.mid(0, kRowLimit);
    // A row whose entry stays keeps it, wherever it moves; the entries new to the list take over the rows
    // that are left, and a row is made only when none is.
    QList<TopListRow *> order(shown.size(), nullptr);
    QList<TopListRow *> spare;
    for (TopListRow *row : std::as_const(m_allRows)) {
        const auto stays = std::find_if(shown.begin(), shown.end(),
                                        [&](const TopListEntry &entry) { return entry.key == row->key(); });
        const qsizetype place = std::distance(shown.begin(), stays);
        if (place < shown.size() && !order.at(place))
            order[place] = row;
        else
            spare.append(row);
    }
    const double first = shown.isEmpty() ? 1 : shown.first().totalTime;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (!order.at(i))
            order[i] = spare.isEmpty() ? new TopListRow(m_kind, shown.at(i), this) : spare.takeFirst();
        order.at(i)->setEntry(shown.at(i), first);
    }

    // The layout changes only when the order does; rows left over wait hidden for a longer list.
    const QList<TopListRow *> all = order + spare;
    if (all != m_allRows) {
        for (TopListRow *row : std::as_const(m_allRows))
            m_list->removeWidget(row);
        for (TopListRow *row : all)
            m_list->addWidget(row);
        m_allRows = all;
    }
    for (TopListRow *row : std::as_const(order))
        row->setVisible(true);
    for (TopListRow *row : std::as_const(spare))
        row->setVisible(false);
    m_rows = order;
    if (m_empty)
        m_empty->setVisible(m_rows.isEmpty());
}

QString TopListCard::emptyText() const
{
    return m_empty && !m_empty->isHidden() ? m_empty->text() : QString();
}
