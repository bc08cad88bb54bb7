#pragma once

#include "support/HttpFixture.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace test {

// The DR database site's pages kept under tests/services/replies/drdatabase, served as the site serves them.
HttpFixture::Reply drDatabasePage(const QString &fileName);

// The ids of the three entries list-three.html lists for "Aurora Fields": "Northern Lights" DR12 on CD
// (label Polar Records and country Japan on its page), the 2021 remaster DR8 as MP3 (country Germany only)
// and "Northern Lights" DR10 on vinyl (catalogue number NL-2016-LP only).
inline const QStringList kThreeEntryIds{QStringLiteral("3101"), QStringLiteral("3102"),
                                        QStringLiteral("3103")};

// Serves list-three.html for every album-list query and the three entries' pages; the page of entry i
// answers after detailDelaysMs[i] milliseconds when given.
void serveThreeEntries(HttpFixture &server, const QList<int> &detailDelaysMs = {});

} // namespace test
