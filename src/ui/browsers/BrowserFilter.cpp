/*
 * Turns names into their search form and picks the positions whose key contains the keyed search
 * text.
 */
#include "ui/browsers/BrowserFilter.h"

#include "core/Text.h"

#include <numeric>

namespace BrowserFilter {

QString key(const QString &name)
{
    return Text::lower(Text::nfc(name));
}

QList<int> matching(const QStringList &keys, const QString &searchText)
{
    QList<int> rows;
    // An empty search keeps every position in order; for example, three keys give 0, 1, 2. The
    // text is not keyed in that case.
    if (searchText.isEmpty()) {
        rows.resize(keys.size());
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }
    const QString needle = key(searchText);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i].contains(needle))
            rows.append(int(i));
    }
    return rows;
}

} // namespace BrowserFilter
