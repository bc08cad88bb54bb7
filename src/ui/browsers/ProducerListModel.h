#pragma once

#include "services/ProducerAlbum.h"

#include <QAbstractListModel>
#include <QCollatorSortKey>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class ProducerScan;

// The rows of the producer list: the scan's producers ordered by album count, most first, those with
// as many albums by name (the locale's case-insensitive order, then code points, so the order is the
// same on every redraw); then narrowed to those with a role containing the role filter, then to the
// names the search text finds (BrowserFilter). Display role: the name; tool tip: the row's summary.
class ProducerListModel : public QAbstractListModel {
    Q_OBJECT

public:
    struct Producer {
        QString name;
        QList<ProducerAlbum> albums;
    };

    // The list as the rows show it. `nameKeys` holds the sort keys of the map's names (one missing is
    // worked out here).
    static QList<Producer> filteredProducers(const ProducerMap &map,
                                             const QHash<QString, QCollatorSortKey> &nameKeys,
                                             const std::optional<QString> &roleFilter,
                                             const QString &searchText);
    // "<n> albums · " and the distinct role bases of the records.
    static QString summaryLine(const QList<ProducerAlbum> &albums);

    explicit ProducerListModel(const ProducerScan &scan, QObject *parent = nullptr);

    // Builds the rows again from the scan's map; answers how many are shown.
    int refresh();
    int setSearchText(const QString &text);
    // Takes effect at the next refresh().
    void setRoleFilter(const std::optional<QString> &filter);
    const std::optional<QString> &roleFilter() const { return m_roleFilter; }

    const Producer &producer(int row) const { return m_rows.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    const ProducerScan &m_scan;
    QString m_searchText;
    std::optional<QString> m_roleFilter;
    QList<Producer> m_rows;
};
