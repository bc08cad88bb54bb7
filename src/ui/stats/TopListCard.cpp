#include "ui/stats/TopListCard.h"

#include "ui/kit/TextLabel.h"

#include <QHash>
#include <QVBoxLayout>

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

TopListCard::TopListCard(TopListRow::Kind kind, QWidget *parent) : StatsBlock(titleOf(kind), 16, parent), m_kind(kind)
{
    m_list = new QVBoxLayout;
    m_list->setSpacing(10);
    column()->addLayout(m_list);
    if (kind != TopListRow::Kind::Labels)
        return;
    m_empty = new TextLabel(QStringLiteral("No label data"), TextStyle::Caption, {}, SystemColor::Tertiary, this);
    m_empty->setObjectName(QStringLiteral("noLabelData"));
    column()->addWidget(m_empty);
}

void TopListCard::setEntries(const QList<TopListEntry> &entries)
{
    QHash<QString, TopListRow *> kept;
    for (TopListRow *row : std::as_const(m_rows)) {
        m_list->removeWidget(row);
        kept.insert(row->key(), row);
    }
    m_rows.clear();
    const double first = entries.isEmpty() ? 1 : entries.first().totalTime;
    for (qsizetype i = 0; i < std::min<qsizetype>(entries.size(), kRowLimit); ++i) {
        const TopListEntry &entry = entries.at(i);
        TopListRow *row = kept.take(entry.key);
        if (!row)
            row = new TopListRow(m_kind, entry, this);
        row->setEntry(entry, first);
        m_list->addWidget(row);
        row->show();
        m_rows.append(row);
    }
    for (TopListRow *gone : std::as_const(kept)) {
        gone->hide();
        gone->deleteLater();
    }
    if (m_empty)
        m_empty->setVisible(m_rows.isEmpty());
}

QString TopListCard::emptyText() const
{
    return m_empty && !m_empty->isHidden() ? m_empty->text() : QString();
}
