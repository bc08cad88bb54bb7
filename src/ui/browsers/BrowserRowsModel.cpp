/*
 * Shows only the rows the search keeps, with m_shown mapping view rows to row positions.
 * setSearchText resets the model around the narrowing and answers how many rows are kept.
 */
#include "ui/browsers/BrowserRowsModel.h"

#include "ui/browsers/BrowserFilter.h"

int BrowserRowsModel::setSearchText(const QString &text)
{
    beginResetModel();
    m_searchText = text;
    narrow();
    endResetModel();
    return int(m_shown.size());
}

void BrowserRowsModel::narrow()
{
    m_shown = BrowserFilter::matching(m_keys, m_searchText);
}

int BrowserRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant BrowserRowsModel::data(const QModelIndex &index, int role) const
{
    // Rows past the kept ones, and any role other than display, give an empty value.
    if (!index.isValid() || index.row() >= m_shown.size() || role != Qt::DisplayRole)
        return {};
    return nameAt(sourceRow(index.row()));
}
