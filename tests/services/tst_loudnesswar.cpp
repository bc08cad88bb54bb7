/*
 * Exercises the loudness-war service against an HTTP fixture that plays back saved DrDatabase
 * pages. It covers the album-list search and the request it sends, the retry for hyphenated
 * artists, title cleaning, which table rows become entries, markup stripping, and single and
 * batched detail fetches. Each test gets a fresh fixture from init and runs the asynchronous
 * service call to completion with run. It then compares both the result and the request targets
 * the fixture recorded.
 */
#include "services/Endpoints.h"
#include "services/LoudnessWarService.h"
#include "services/WebClient.h"
#include "support/HttpFixture.h"
#include "support/ReadyTask.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <limits>
#include <memory>

using test::HttpFixture;
using test::run;
using namespace std::chrono_literals;
Q_DECLARE_METATYPE(test::HttpFixture::Reply)

namespace {

QByteArray page(const char *name)
{
    return HttpFixture::readReplyFile(QStringLiteral("services/replies/drdatabase/") + QLatin1String(name));
}

// Canned pages are 200 answers declared as UTF-8 HTML, so the not UTF-8 case below differs from
// them only in its body bytes.
HttpFixture::Reply html(const QByteArray &body)
{
    return HttpFixture::Reply(200, body, {{"Content-Type", "text/html; charset=utf-8"}});
}

// Builds an expected list entry for Blue Owl; the three trailing fields stay default-constructed
// because only the detail page supplies label, country and catalog number.
LoudnessWarEntry entry(const QString &id, const QString &album, const QString &year, int avg, int min,
                       int max, const QString &codec, const QString &source)
{
    return {id, QStringLiteral("Blue Owl"), album, year, avg, min, max, codec, source, {}, {}, {}};
}

// What list.html must parse into, in page order. The second entry has an ampersand in its album.
// The third, with id "row-2", is the table row without an album link. The fourth has double quotes
// and an apostrophe in its album.
const QList<LoudnessWarEntry> kListed{
    entry("1201", "Night Songs", "1999", 12, 9, 14, "FLAC", "CD"),
    entry("1202", "Night Songs & Other Stories", "2011", 7, 5, 9, "FLAC", "CD"),
    entry("row-2", "Night Songs", "2019", 13, 10, 15, "FLAC", "Vinyl"),
    entry("1203", "Owl's \"Night\" Songs", "2024", 11, 8, 13, "24-96 FLAC", "Web"),
};

} // namespace

class LoudnessWarTest : public QObject {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;

    QList<QByteArray> targets() const { return server->targets(); }

private Q_SLOTS:
    void init()
    {
        server = test::openServiceFixture({Endpoints::Service::DrDatabase});
        // Any list query without a more specific rule gets the empty page, which lets a hyphenated
        // artist's first attempt come back empty and be retried.
        server->serve("/album/list", html(page("list-empty.html")));
        // Only this exact encoded query gets the filled table.
        server->serve("/album/list", "artist=Blue%20Owl&album=Night%20Songs", html(page("list.html")));
        server->serve("/album/view/1201", html(page("view.html")));
    }

    void cleanup() { test::closeServiceFixture(server); }

    // The album title is cleaned before it is sent, so "Night Songs - Remastered 2011" goes out as
    // Night Songs and hits the filled table. With no hyphen in the artist there is exactly one
    // request.
    void searchRequestAndEntriesRowByRow()
    {
        const QList<LoudnessWarEntry> entries = run(LoudnessWarService::search(
            QStringLiteral("Blue Owl"), QStringLiteral("Night Songs - Remastered 2011")));

        QCOMPARE(targets(), QList<QByteArray>{"/album/list?artist=Blue%20Owl&album=Night%20Songs"});
        QCOMPARE(server->requests().first().header("User-Agent"), QByteArray("Quenlark/1.0 (music player)"));
        // The page links other albums before and after its table; each entry takes the id its own row
        // links to, and the row without a link gets none of the page's ids.
        QCOMPARE(entries, kListed);
    }

    // A hyphenated artist earns exactly one more request with every hyphen replaced by a slash,
    // sent as %2F, so "A-B-C" becomes A%2FB%2FC. An artist without a hyphen is sent once. Both
    // attempts get the empty page here, which is what triggers the second.
    void hyphenatedArtistIsTriedOnceMoreWithSlash_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QList<QByteArray>>("sent");
        QTest::newRow("hyphen") << "Blue-Owl"
                                << QList<QByteArray>{"/album/list?artist=Blue-Owl&album=Night%20Songs",
                                                     "/album/list?artist=Blue%2FOwl&album=Night%20Songs"};
        QTest::newRow("two hyphens") << "A-B-C"
                                     << QList<QByteArray>{"/album/list?artist=A-B-C&album=Night%20Songs",
                                                          "/album/list?artist=A%2FB%2FC&album=Night%20Songs"};
        QTest::newRow("no hyphen") << "Blue Owls"
                                   << QList<QByteArray>{"/album/list?artist=Blue%20Owls&album=Night%20Songs"};
    }
    void hyphenatedArtistIsTriedOnceMoreWithSlash()
    {
        QFETCH(QString, artist);
        QFETCH(QList<QByteArray>, sent);
        QVERIFY(run(LoudnessWarService::search(artist, QStringLiteral("Night Songs (Deluxe)"))).isEmpty());
        QCOMPARE(targets(), sent);
    }

    // The retried spelling gets the filled table, so its entries replace the first, empty answer.
    void retryFindsTheEntries()
    {
        server->serve("/album/list", "artist=Blue%2FOwl&album=Night%20Songs", html(page("list.html")));
        QCOMPARE(run(LoudnessWarService::search(QStringLiteral("Blue-Owl"), QStringLiteral("Night Songs"))),
                 kListed);
    }

    // The apostrophe goes out as %27, the ampersand as %26, and the "(Live)" remark is dropped
    // from the album; only the request is checked here.
    void apostropheIsSentEncoded()
    {
        run(LoudnessWarService::search(QStringLiteral("Blue Owl"),
                                       QString::fromUtf8("Owl's Night & Day (Live)")));
        QCOMPARE(targets(),
                 QList<QByteArray>{"/album/list?artist=Blue%20Owl&album=Owl%27s%20Night%20%26%20Day"});
    }

    // Three ways the list can be unreadable: an error status although the body holds a valid
    // table, a 0xFF byte (never valid in UTF-8), and a server that never answers.
    void unreadableListGivesNothing_data()
    {
        QTest::addColumn<HttpFixture::Reply>("answer");
        QTest::newRow("404") << HttpFixture::Reply(404, page("list.html"));
        QTest::newRow("not UTF-8") << html(page("list.html").replace("Night Songs", "Night Songs \xff"));
        QTest::newRow("time-out") << HttpFixture::Reply().never();
    }
    void unreadableListGivesNothing()
    {
        QFETCH(HttpFixture::Reply, answer);
        // Lets the never-answering case fail after 300 ms.
        WebClient::setTransferTimeout(300ms);
        server->serve("/album/list", "artist=Blue%20Owl&album=Night%20Songs", answer);
        QVERIFY(run(LoudnessWarService::search(QStringLiteral("Blue Owl"), QStringLiteral("Night Songs")))
                    .isEmpty());
    }

    // Quote marks of any style around the title go. A leading year and a bracketed part go while a
    // lone "(Remastered)" stays, yet both remarks of "(Deluxe) (Live)" go, so removal depends on
    // the words inside. Edition and disc words, " - " suffixes and a trailing year go, but a title
    // that is only a year stays.
    void titleCleaning_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("curly quotes") << QString::fromUtf8("\u201CNight Songs\u201D") << "Night Songs";
        QTest::newRow("guillemets and straight quotes")
            << QString::fromUtf8("\u00AB\"Night Songs\"\u00BB") << "Night Songs";
        QTest::newRow("year, remark and bracket") << "1999 Night Songs (Remastered) [Japan]"
                                                  << "Night Songs (Remastered)";
        QTest::newRow("two remarks") << "Night Songs (Deluxe) (Live)"
                                     << "Night Songs";
        QTest::newRow("disc technology") << "Night Songs shm-cd edition"
                                         << "Night Songs";
        QTest::newRow("edition") << "Night Songs Limited Edition"
                                 << "Night Songs";
        QTest::newRow("remaster suffix") << "Night Songs - Remastered 2011"
                                         << "Night Songs";
        QTest::newRow("disc suffix") << "Night Songs - CD 2"
                                     << "Night Songs";
        QTest::newRow("trailing year") << "Night Songs 1999"
                                       << "Night Songs";
        QTest::newRow("a year alone stays") << "1999"
                                            << "1999";
        QTest::newRow("untouched") << "Night-Songs"
                                   << "Night-Songs";
    }
    void titleCleaning()
    {
        QFETCH(QString, title);
        QFETCH(QString, cleaned);
        QCOMPARE(LoudnessWarService::cleanAlbumTitle(title), cleaned);
    }

    // A row is an entry only when it is a bare <tr> with exactly eight cells whose fourth cell
    // reads as a whole number within int range. So -3 passes, while a dash, a blank, 12.5,
    // 99999999999 and a <tr> carrying attributes give no entry.
    void rowsThatAreNoEntries_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("entries");
        const QString cells =
            "<td>A</td><td>B</td><td>1999</td><td>%1</td><td>9</td><td>14</td><td>FLAC</td><td>CD</td>";
        QTest::newRow("eight cells") << "<tr>" + cells.arg("12") + "</tr>" << 1;
        QTest::newRow("negative DR") << "<tr>" + cells.arg("-3") + "</tr>" << 1;
        QTest::newRow("DR a dash") << "<tr>" + cells.arg("-") + "</tr>" << 0;
        QTest::newRow("DR blank") << "<tr>" + cells.arg(" ") + "</tr>" << 0;
        QTest::newRow("DR a fraction") << "<tr>" + cells.arg("12.5") + "</tr>" << 0;
        QTest::newRow("DR beyond whole numbers") << "<tr>" + cells.arg("99999999999") + "</tr>" << 0;
        QTest::newRow("row with attributes") << "<tr class=\"odd\">" + cells.arg("12") + "</tr>" << 0;
        QTest::newRow("seven cells")
            << "<tr><td>A</td><td>B</td><td>1999</td><td>12</td><td>9</td><td>14</td><td>FLAC</td></tr>" << 0;
    }
    void rowsThatAreNoEntries()
    {
        QFETCH(QString, row);
        QFETCH(int, entries);
        QCOMPARE(LoudnessWarService::parseAlbumList("<table>" + row + "</table>").size(), entries);
    }

    // Entities are decoded in a single pass, so a doubly escaped "&amp;lt;" ends as "&lt;" rather
    // than "<". Entities it does not know, or that lack their semicolon, are kept, and surrounding
    // whitespace and line ends are trimmed.
    void markupRemoval_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("tags") << "<a href=\"/x\"><b>Blue</b> Owl</a>"
                              << "Blue Owl";
        QTest::newRow("entities") << "Tom &amp; Jerry&#039;s &quot;Best&quot; &lt;3&gt;"
                                  << "Tom & Jerry's \"Best\" <3>";
        QTest::newRow("escaped twice stays escaped once") << "a &amp;lt; b &amp;amp; c"
                                                          << "a &lt; b &amp; c";
        QTest::newRow("escaped quote and apostrophe") << "&amp;quot;&amp;#039;"
                                                      << "&quot;&#039;";
        QTest::newRow("unknown entity kept") << "caf&eacute; &amp"
                                             << "caf&eacute; &amp";
        QTest::newRow("line ends trimmed") << "\n  Japan\n"
                                           << "Japan";
    }
    void markupRemoval()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(LoudnessWarService::stripHTML(html), text);
    }

    // fetchDetail asks for /album/view/ plus the entry's id and returns the listed entry with
    // label and country read from the page, every other field unchanged.
    void detailsFromTheAlbumPage()
    {
        const LoudnessWarEntry detailed = run(LoudnessWarService::fetchDetail(kListed[0]));

        QCOMPARE(targets(), QList<QByteArray>{"/album/view/1201"});
        QCOMPARE(server->requests().first().header("User-Agent"), QByteArray("Quenlark/1.0 (music player)"));
        LoudnessWarEntry expected = kListed[0];
        expected.label = QStringLiteral("Polar Records");
        expected.country = QStringLiteral("Japan");
        expected.catalogNumber = QString(); // the page has no such field
        QCOMPARE(detailed, expected);
    }

    // A 404 or a silent server costs one request. An id that is not a number, such as the unlinked
    // row's "row-2" or "../1201", sends none. In every row the entry comes back exactly as it went
    // in.
    void entryWithoutPageStaysAsItWas_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<HttpFixture::Reply>("answer");
        QTest::addColumn<int>("requests");
        QTest::newRow("page missing") << "1201" << HttpFixture::Reply(404, page("view.html")) << 1;
        QTest::newRow("time-out") << "1201" << HttpFixture::Reply().never() << 1;
        QTest::newRow("row without link") << "row-2" << html(page("view.html")) << 0;
        QTest::newRow("id that is no number") << "../1201" << html(page("view.html")) << 0;
    }
    void entryWithoutPageStaysAsItWas()
    {
        QFETCH(QString, id);
        QFETCH(HttpFixture::Reply, answer);
        QFETCH(int, requests);
        WebClient::setTransferTimeout(300ms);
        server->serve("/album/view/1201", answer);
        LoudnessWarEntry original = kListed[0];
        original.id = id;
        // A preset label shows that a failed fetch returns the entry untouched rather than with
        // emptied fields.
        original.label = QStringLiteral("kept");
        QCOMPARE(run(LoudnessWarService::fetchDetail(original)), original);
        QCOMPARE(server->requests().size(), requests);
    }

    // Six entries whose first four pages answer slowly: the fifth and sixth pages are asked for only once
    // one of the first four has answered.
    void detailsAreReadAtMostFourAtATime()
    {
        constexpr int slow = 400;
        QList<LoudnessWarEntry> entries;
        for (int i = 1; i <= 6; ++i) {
            LoudnessWarEntry listed = kListed[0];
            listed.id = QString::number(500 + i);
            entries << listed;
            const HttpFixture::Reply reply = html(page("view.html"));
            // Ids 501 to 504 answer after 400 ms and 505 and 506 at once, so a fifth request sent
            // before any slow page answered would show in its receipt time.
            server->serve("/album/view/" + listed.id.toLatin1(), i <= 4 ? reply.delayed(slow) : reply);
        }
        // Details are delivered as their pages answer, not in list order, hence the sort before
        // comparing.
        QList<qsizetype> delivered;
        run(LoudnessWarService::fetchDetails(
            entries, [] { return true; },
            [&](qsizetype index, const LoudnessWarEntry &detailed) {
                QCOMPARE(detailed.id, entries.at(index).id);
                QCOMPARE(detailed.label, QStringLiteral("Polar Records"));
                delivered << index;
            }));
        std::sort(delivered.begin(), delivered.end());
        QCOMPARE(delivered, (QList<qsizetype>{0, 1, 2, 3, 4, 5}));

        const QList<HttpFixture::Request> requests = server->requests();
        QCOMPARE(requests.size(), 6);
        // The earliest moment a slow page could have answered. If the first four requests arrive
        // at 1000 to 1003 ms, this becomes 1400, and the fifth and sixth must arrive at 1360 ms or
        // later.
        qint64 firstAnswer = std::numeric_limits<qint64>::max();
        for (qsizetype i = 0; i < 4; ++i) {
            QVERIFY(requests[i].path.mid(12).toInt() <= 504); // "/album/view/" and the id
            firstAnswer = std::min(firstAnswer, requests[i].receivedMs + slow);
        }
        // The fixture's timers may fire a little early.
        for (qsizetype i = 4; i < 6; ++i)
            QVERIFY2(requests[i].receivedMs >= firstAnswer - slow / 10, requests[i].target.constData());
    }

    // The wanted callable turns false inside the first delivery. By then four requests are already
    // out, so exactly four reach the server, only one detail is delivered, and the fifth and sixth
    // pages are never asked for.
    void nothingMoreIsReadOrDeliveredOnceNoLongerWanted()
    {
        QList<LoudnessWarEntry> entries;
        for (int i = 1; i <= 6; ++i) {
            LoudnessWarEntry listed = kListed[0];
            listed.id = QString::number(500 + i);
            entries << listed;
            server->serve("/album/view/" + listed.id.toLatin1(), html(page("view.html")));
        }
        bool wanted = true;
        QList<qsizetype> delivered;
        run(LoudnessWarService::fetchDetails(
            entries, [&] { return wanted; },
            [&](qsizetype index, const LoudnessWarEntry &) {
                delivered << index;
                wanted = false; // the page is left after its first detail
            }));
        QCOMPARE(delivered.size(), 1);
        QCOMPARE(server->requests().size(), 4);
    }
};

QUENLARK_TEST_MAIN(LoudnessWarTest)
#include "tst_loudnesswar.moc"
