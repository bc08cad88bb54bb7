#include "core/LibraryReader.h"
#include "support/FakeMpd.h"
#include "support/TestEnvironment.h"

#include <QRegularExpression>

using Reply = test::FakeMpd::Reply;

namespace {

QByteArray songs(qint64 from, qint64 to)
{
    QByteArray bytes;
    for (qint64 n = from; n < to; ++n)
        bytes +=
            QStringLiteral("file: Artist/Album %1/%2.flac\nTitle: Song %2\n").arg(n / 10).arg(n).toUtf8();
    return bytes;
}

// How a scripted server answers the window [start, end) of a listing.
enum class Pages {
    Honest,       // the songs of the window, of a library of `songs`
    WholeListing, // every song of the library, whatever the window
    Endless,      // as many songs as asked, always: a listing without end
};

struct Case {
    Pages pages = Pages::Honest;
    qint64 songs = 0;
    QByteArray stats; // the reply to "stats"
    bool loads = true;
    QString warning; // the log line of a failed load
};

} // namespace

Q_DECLARE_METATYPE(Case)

class LibraryPagingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pagingContractIsChecked_data()
    {
        QTest::addColumn<Case>("row");
        const QString tooMany =
            QStringLiteral("MPD listed more than 1300 songs after its statistics said 300");
        QTest::newRow("songs as announced") << Case{Pages::Honest, 250, "songs: 250\nOK\n", true, {}};
        QTest::newRow("songs added since the statistics")
            << Case{Pages::Honest, 900, "songs: 250\nOK\n", true, {}};
        QTest::newRow("statistics without a count") << Case{Pages::Honest, 250, "OK\n", true, {}};
        QTest::newRow("statistics refused")
            << Case{Pages::Honest, 250, "ACK [4@0] {stats} no permission\n", true, {}};
        QTest::newRow("statistics cut off") << Case{Pages::Honest, 250, "songs: 2", false, {}};
        QTest::newRow("every window answered with the whole listing")
            << Case{Pages::WholeListing, 250, "songs: 250\nOK\n", false,
                    QStringLiteral("MPD answered the listing's page of songs 0 to 100 with 250 songs")};
        QTest::newRow("a listing without end") << Case{Pages::Endless, 0, "songs: 300\nOK\n", false, tooMany};
        QTest::newRow("a listing without end, the statistics without a count")
            << Case{Pages::Endless, 0, "OK\n", false,
                    QStringLiteral("MPD answered the listing's page of songs 0 to 100 with 101 songs")};
    }
    void pagingContractIsChecked()
    {
        QFETCH(Case, row);
        test::FakeMpd fake;
        fake.setReply(QStringLiteral("stats"),
                      row.stats.endsWith('\n') ? Reply::text(row.stats) : Reply::thenClose(row.stats));
        fake.setResponder([row](const QString &line) -> std::optional<Reply> {
            static const QRegularExpression page(QStringLiteral(R"re(window (\d+):(\d+)$)re"));
            const QRegularExpressionMatch match = page.match(line);
            if (!match.hasMatch())
                return std::nullopt;
            const qint64 start = match.captured(1).toLongLong();
            const qint64 end = match.captured(2).toLongLong();
            switch (row.pages) {
            case Pages::Honest:
                return Reply::text(songs(qMin(start, row.songs), qMin(end, row.songs)) + "OK\n");
            case Pages::WholeListing:
                return Reply::text(songs(0, row.songs) + "OK\n");
            case Pages::Endless:
                // Without a count to hold it to, the reader still refuses a page larger than its window.
                return Reply::text(songs(start, row.stats.startsWith("songs") ? end : end + 1) + "OK\n");
            }
            return std::nullopt;
        });
        if (!row.warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(row.warning)));

        const std::optional<LibraryReader::Library> library =
            QCoro::waitFor(LibraryReader::read(MPDClient(fake.host(), fake.port()), {100, 100000}));
        QCOMPARE(library.has_value(), row.loads);
        if (library)
            QCOMPARE(library->songCount, row.songs);
        QCOMPARE(fake.allLines().first(), QStringLiteral("stats"));
        // The pages asked for stay within what the server announced: each page is read before the one after
        // the next is asked for.
        const qsizetype pagesAsked = fake.allLines().filter(QStringLiteral(" window ")).size();
        QVERIFY2(pagesAsked <= 1300 / 100 + 2, qPrintable(QString::number(pagesAsked)));
    }
};

QUENLARK_TEST_MAIN(LibraryPagingTest)
#include "tst_librarypaging.moc"
