#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The search of the browser lists: a row is shown when its name contains the search text as a plain
// substring, both sides put in canonical composed form and lower-cased by the Unicode case mapping.
// There is no trimming and no folding of accents: " " keeps the names holding a space, and "cafe" does
// not find "Café". An empty search keeps every row.
//
// Names are keyed once, when the rows are built; each keystroke then only scans the keys.
namespace BrowserFilter {

// The form a name is searched in.
QString key(const QString &name);

// The keys of the rows' names, one per row in order.
template <typename Rows> QStringList keysOf(const Rows &rows)
{
    QStringList keys;
    keys.reserve(rows.size());
    for (const auto &row : rows)
        keys.append(key(row.name));
    return keys;
}

// The positions in `keys` of the rows the search text keeps, in order.
QList<int> matching(const QStringList &keys, const QString &searchText);

} // namespace BrowserFilter
