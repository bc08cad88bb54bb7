#pragma once

#include "core/LibraryRows.h"
#include "ui/browsers/BrowserFilter.h"
#include "ui/browsers/BrowserRowsModel.h"

#include <QList>
#include <QStringList>

// The rows of a list of album groups (the artists, the labels) in the order given, narrowed by the
// search text. The rows and their search keys are built together, off the GUI thread for a large
// library, and handed over whole.
template <typename Group> class AlbumGroupListModel : public BrowserRowsModel {
public:
    struct Rows {
        QList<Group> groups;
        QStringList keys; // BrowserFilter::key of each name
    };
    // The groups with their keys. Pure; runs on any thread.
    static Rows rowsOf(QList<Group> groups)
    {
        Rows rows;
        rows.keys = BrowserFilter::keysOf(groups);
        rows.groups = std::move(groups);
        return rows;
    }

    using BrowserRowsModel::BrowserRowsModel;

    void setRows(Rows rows)
    {
        replaceRows(std::move(rows.keys), [&] { m_groups = std::move(rows.groups); });
    }

    // The group of a shown row.
    const Group &group(int row) const { return m_groups.at(sourceRow(row)); }
    int allCount() const { return int(m_groups.size()); }

protected:
    QString nameAt(int sourceRow) const override { return m_groups.at(sourceRow).name; }

private:
    QList<Group> m_groups;
};
