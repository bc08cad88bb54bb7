/*
 * Builds the DR database replies from files under the test tree and routes the three-entry list
 * and its three detail pages on an HttpFixture, optionally delaying each detail page.
 */
#include "support/DrDatabasePages.h"

namespace test {

HttpFixture::Reply drDatabasePage(const QString &fileName)
{
    return HttpFixture::Reply(
        200, HttpFixture::readReplyFile(QStringLiteral("services/replies/drdatabase/") + fileName),
        {{"Content-Type", "text/html; charset=utf-8"}});
}

void serveThreeEntries(HttpFixture &server, const QList<int> &detailDelaysMs)
{
    server.serve("/album/list", drDatabasePage(QStringLiteral("list-three.html")));
    const QStringList pages{QStringLiteral("view.html"), QStringLiteral("view-country.html"),
                            QStringLiteral("view-catalog.html")};
    // Entry i gets pages[i], and with fewer delays than entries the later pages answer at once,
    // e.g. delays {300} slows only the page of entry 3101.
    for (qsizetype i = 0; i < kThreeEntryIds.size(); ++i) {
        HttpFixture::Reply reply = drDatabasePage(pages.at(i));
        if (i < detailDelaysMs.size())
            reply = reply.delayed(detailDelaysMs.at(i));
        server.serve("/album/view/" + kThreeEntryIds.at(i).toLatin1(), reply);
    }
}

} // namespace test
