#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

// The rows of a browser list as its search narrows them (BrowserFilter): the search key of every row,
// the search text, and the positions of the rows it keeps. A subclass holds the rows themselves and
// names them; its rows and their keys are replaced together, through replaceRows(). Display role: the
// name.
class BrowserRowsModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // Narrows the rows to those the search text finds; answers how many are shown.
    int setSearchText(const QString &text);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

protected:
    // Swaps in new rows: `store` puts them in place, `keys` holds BrowserFilter::key of each name.
    template <typename Store> void replaceRows(QStringList keys, Store store)
    {
        beginResetModel();
        store();
        m_keys = std::move(keys);
        narrow();
        endResetModel();
    }
    // The position among all rows of a shown row.
    int sourceRow(int row) const { return m_shown.at(row); }
    virtual QString nameAt(int sourceRow) const = 0;

private:
    void narrow();

    QStringList m_keys;
    QString m_searchText;
    QList<int> m_shown;
};
