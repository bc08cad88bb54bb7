/*
 * Checks EditionMatch's edition tests and its search for other editions of an album.
 * mbMatchesEdition compares an MBRelease's label and catalogue number with the album's label,
 * falling back to the tags' label, and with a catalogue taken from the album title or else from
 * the tags. panelMatchesEdition looks only at the album's label. Table rows describe releases as
 * ReleaseFacts, which release() turns into an MBRelease. findOtherEditions is run on a small
 * library both directly and through an EditionKeyCache.
 */
#include "services/EditionKeyCache.h"
#include "services/EditionMatch.h"
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"

namespace {

// The two release fields the matchers read; an empty string stands for a field the release lacks.
struct ReleaseFacts {
    QString label{};
    QString catalogNumber{};
};

// No facts means no release at all, which every table expects to match.
std::optional<MBRelease> release(const std::optional<ReleaseFacts> &facts)
{
    if (!facts)
        return std::nullopt;
    MBRelease r;
    r.id = QStringLiteral("0c8a2e4e-1f6b-4a57-9d3e-5b1a7c2d0001");
    r.label = facts->label;
    r.catalogNumber = facts->catalogNumber;
    return r;
}

struct PageRow {
    QString albumLabel{};
    QString albumTitle{};
    FileTags fileTags{};
    std::optional<ReleaseFacts> release{};
    bool matches{};
};

struct PanelRow {
    QString albumLabel{};
    std::optional<ReleaseFacts> release{};
    bool matches{};
};

// Each track path is the album id, a slash and the file name.
Album album(const QString &id, const QString &artist, const QString &title, const QStringList &files)
{
    QList<Track> tracks;
    for (const QString &file : files)
        tracks << test::TrackBuilder(id + QLatin1Char('/') + file);
    return test::AlbumBuilder(id).artist(artist).title(title).tracks(tracks);
}

} // namespace

// Registered so the row structs can be used as QTest data columns.
Q_DECLARE_METATYPE(PageRow)
Q_DECLARE_METATYPE(PanelRow)

class EditionMatchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageMatchesByLabelAndCatalogue_data()
    {
        QTest::addColumn<PageRow>("row");
        const QString title = QStringLiteral("Kind of Blue");
        QTest::newRow("no release") << PageRow{"Sony", title, {}, std::nullopt, true};
        // With no local label or catalogue there is nothing to contradict the release, so it
        // matches.
        QTest::newRow("nothing local to compare")
            << PageRow{"", title, {}, ReleaseFacts{"Sony", "SRCS 971"}, true};
        QTest::newRow("cleaned local label contains the release's")
            << PageRow{"(P) Columbia Records", title, {}, ReleaseFacts{"Columbia", ""}, true};
        QTest::newRow("release label contains the local one, case aside")
            << PageRow{"columbia", title, {}, ReleaseFacts{"Columbia Records", ""}, true};
        QTest::newRow("labels differ") << PageRow{"Columbia", title, {}, ReleaseFacts{"Sony", ""}, false};
        QTest::newRow("release without label") << PageRow{"Columbia", title, {}, ReleaseFacts{"", ""}, true};
        // The tags' label is used only when the album's own label is empty.
        QTest::newRow("the tags' label when the album has none")
            << PageRow{"", title, {.label = "Sony"}, ReleaseFacts{"Columbia", ""}, false};
        QTest::newRow("the album's label before the tags'")
            << PageRow{"Columbia", title, {.label = "Sony"}, ReleaseFacts{"Columbia", ""}, true};
        // Catalogues match when, ignoring case, spaces and hyphens, either one contains the other.
        QTest::newRow("catalogues equal but for spaces and hyphens")
            << PageRow{"", title, {.catalog = "SRCS-971"}, ReleaseFacts{"", "srcs 971"}, true};
        QTest::newRow("one catalogue contains the other")
            << PageRow{"", title, {.catalog = "SRCS971"}, ReleaseFacts{"", "SRCS-971-2"}, true};
        QTest::newRow("catalogues differ")
            << PageRow{"", title, {.catalog = "SRCS-971"}, ReleaseFacts{"", "CL 1355"}, false};
        // When both a label and a catalogue are available, both must agree.
        QTest::newRow("labels agree, catalogues differ")
            << PageRow{"Sony", title, {.catalog = "SRCS-971"}, ReleaseFacts{"Sony", "CL 1355"}, false};
        QTest::newRow("catalogues agree, labels differ")
            << PageRow{"Columbia", title, {.catalog = "CL 1355"}, ReleaseFacts{"Sony", "CL 1355"}, false};
        // A catalogue in parentheses in the title wins over the tags'. A "(Disc 2)" is not taken
        // for one, so the tags' catalogue is used there.
        QTest::newRow("the title's catalogue before the tags'") << PageRow{
            "", "Kind of Blue (CL 1355)", {.catalog = "SRCS-971"}, ReleaseFacts{"", "CL-1355"}, true};
        QTest::newRow("a disc number in the title is no catalogue") << PageRow{
            "", "Kind of Blue (Disc 2)", {.catalog = "CL 1355"}, ReleaseFacts{"", "CL-1355"}, true};
        // With no catalogue on the release, the label decides, and Sony is contained in Sony
        // Music.
        QTest::newRow("release without catalogue: the label alone")
            << PageRow{"Sony", title, {.catalog = "SRCS-971"}, ReleaseFacts{"Sony Music", ""}, true};
    }
    void pageMatchesByLabelAndCatalogue()
    {
        QFETCH(PageRow, row);
        // The album has no tracks; only its title and label matter to the matcher.
        Album a = album("a", "Miles Davis", row.albumTitle, {});
        a.label = row.albumLabel;
        QCOMPARE(EditionMatch::mbMatchesEdition(a, row.fileTags, release(row.release)), row.matches);
    }

    void panelMatchesByTheAlbumsLabelOnly_data()
    {
        QTest::addColumn<PanelRow>("row");
        QTest::newRow("no release") << PanelRow{"Sony", std::nullopt, true};
        QTest::newRow("no album label") << PanelRow{"", ReleaseFacts{"Sony", ""}, true};
        // A label that is empty once its (P) mark is stripped counts as no label, so it matches.
        QTest::newRow("a mark alone is no label") << PanelRow{"(P) ", ReleaseFacts{"Sony", ""}, true};
        QTest::newRow("release without label") << PanelRow{"Sony", ReleaseFacts{"", ""}, true};
        QTest::newRow("case aside") << PanelRow{"COLUMBIA", ReleaseFacts{"Columbia", ""}, true};
        QTest::newRow("cleaned label contained")
            << PanelRow{"(P) Columbia", ReleaseFacts{"Columbia Records", ""}, true};
        // The release's catalogue is not consulted here; the differing labels alone decide.
        QTest::newRow("labels differ") << PanelRow{"Sony", ReleaseFacts{"Columbia", "CL 1355"}, false};
    }
    void panelMatchesByTheAlbumsLabelOnly()
    {
        QFETCH(PanelRow, row);
        QCOMPARE(EditionMatch::panelMatchesEdition(row.albumLabel, release(row.release)), row.matches);
    }

    // Artist and title are compared after folding case and accents and dropping bracketed suffixes
    // such as (Deluxe) or [Remaster]. A different title stays out, and so does the shown album
    // itself. The trailing-space album is not among the results either.
    void otherEditionsShareArtistAndTitleKey()
    {
        const QString beyonce = QString::fromUtf8("Beyoncé");
        const Album shown = album("self", beyonce, "Lemonade", {"01.flac"});
        const QList<Album> library{
            album("flac-deluxe", "BEYONCE", "Lemonade (Deluxe)", {"01.flac"}),
            shown,
            album("trailing-space", "Beyonce ", "Lemonade", {"01.flac"}),
            album("dsf", beyonce, "Lemonade [Remaster]", {"01.dsf"}),
            album("mixed", beyonce, "lemonade", {"01.flac", "02.mp3"}),
            album("other-title", beyonce, "Formation", {"01.flac"}),
            album("flac-japan", beyonce, QString::fromUtf8("Lemonadé"), {"01.flac"}),
        };
        QStringList ids;
        for (const Album &edition : EditionMatch::findOtherEditions(shown, library))
            ids << edition.id;
        // By format, then in library order.
        QCOMPARE(ids, QStringList({"dsf", "flac-deluxe", "flac-japan", "mixed"}));
        // A library holding only the shown album yields no other editions.
        QVERIFY(EditionMatch::findOtherEditions(shown, {shown}).isEmpty());

        // Through a key cache: the same editions, and an album renamed under its id is keyed anew.
        EditionKeyCache cache;
        // Runs the same search with keys taken from the cache, which persists across the calls
        // below.
        const auto cached = [&](const QList<Album> &albums) {
            QStringList found;
            for (const Album &edition : EditionMatch::findOtherEditions(
                     shown, albums, [&](const Album &a) { return cache.keyOf(a); }))
                found << edition.id;
            return found;
        };
        QCOMPARE(cached(library), ids);
        QList<Album> renamed = library;
        // other-title takes the deluxe title and joins, while flac-deluxe becomes Formation and
        // drops out. This shows the cache keys an album anew when its title changes under the same
        // id.
        renamed[5].title = QStringLiteral("Lemonade (Deluxe)");
        renamed[0].title = QStringLiteral("Formation");
        QCOMPARE(cached(renamed), QStringList({"dsf", "other-title", "flac-japan", "mixed"}));
    }
};

QUENLARK_TEST_MAIN(EditionMatchTest)
#include "tst_editionmatch.moc"
