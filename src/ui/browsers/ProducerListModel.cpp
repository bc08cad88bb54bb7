/*
 * Turns the scan's producer map into the rows of the producer list. filteredProducers filters the
 * map, sorts what is left and copies it into rows. refresh rebuilds the rows from the scan inside
 * a model reset and returns their count, and data serves the name and the summary line for each
 * row.
 */
#include "ui/browsers/ProducerListModel.h"

#include "core/Text.h"
#include "services/ProducerCredits.h"
#include "services/ProducerScan.h"
#include "ui/browsers/BrowserFilter.h"

#include <algorithm>

QList<ProducerListModel::Producer>
ProducerListModel::filteredProducers(const ProducerMap &map, const QHash<QString, QCollatorSortKey> &nameKeys,
                                     const std::optional<QString> &roleFilter, const QString &searchText)
{
    // An entry keeps an iterator into the map instead of a copy, so each album list is copied only
    // once, into the result.
    struct Entry {
        ProducerMap::const_iterator at;
        QCollatorSortKey key;
    };
    std::vector<Entry> entries;
    entries.reserve(map.size());
    const QString search = BrowserFilter::key(searchText);
    for (auto at = map.cbegin(); at != map.cend(); ++at) {
        if (roleFilter && !ProducerCredits::hasRoleContaining(at.value(), *roleFilter))
            continue;
        // Both the search text and the name go through BrowserFilter::key before the match; an
        // empty search keeps every name.
        if (!search.isEmpty() && !BrowserFilter::key(at.key()).contains(search))
            continue;
        const auto known = nameKeys.constFind(at.key());
        // A name with no stored sort key gets one made here with Text::titleSortKey.
        entries.push_back({at, known != nameKeys.cend() ? *known : Text::titleSortKey(at.key())});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        // More albums come first. When the counts are equal the collation keys decide, and when
        // those compare equal Text::codePointLess decides, so the sort has a single order for the
        // same input.
        if (a.at.value().size() != b.at.value().size())
            return a.at.value().size() > b.at.value().size();
        const int order = a.key.compare(b.key);
        return order != 0 ? order < 0 : Text::codePointLess(a.at.key(), b.at.key());
    });
    QList<Producer> producers;
    producers.reserve(qsizetype(entries.size()));
    for (const Entry &entry : entries)
        producers.append({entry.at.key(), entry.at.value()});
    return producers;
}

QString ProducerListModel::summaryLine(const QList<ProducerAlbum> &albums)
{
    return Text::albumsAnd(albums.size(), ProducerCredits::roleBases(albums).join(QStringLiteral(", ")));
}

ProducerListModel::ProducerListModel(const ProducerScan &scan, QObject *parent)
    : QAbstractListModel(parent), m_scan(scan)
{
}

int ProducerListModel::refresh()
{
    // A reset is used because the whole row list is replaced, not edited in place.
    beginResetModel();
    m_rows = filteredProducers(m_scan.producerMap(), m_scan.nameKeys(), m_roleFilter, m_searchText);
    endResetModel();
    return int(m_rows.size());
}

int ProducerListModel::setSearchText(const QString &text)
{
    m_searchText = text;
    return refresh();
}

void ProducerListModel::setRoleFilter(const std::optional<QString> &filter)
{
    // Only the filter is stored here; the rows stay as they are until refresh().
    m_roleFilter = filter;
}

int ProducerListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ProducerListModel::data(const QModelIndex &index, int role) const
{
    // A row past the end gives an empty QVariant, as does any role other than display and tool
    // tip.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_rows.at(index.row()).name;
    if (role == Qt::ToolTipRole)
        return summaryLine(m_rows.at(index.row()).albums);
    return {};
}
