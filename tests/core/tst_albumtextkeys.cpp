/*
 * Table-driven checks of the AlbumTextKeys string helpers. Each _data slot fills rows that QTest
 * runs one at a time through the matching slot, which calls one helper and compares its result
 * with the row's expected value. Rows needing several fields travel as one registered struct per
 * column. The shown() overloads turn optionals and EditionHints into text, so a failing QCOMPARE
 * prints both sides readably. Many rows come in pairs or sequences that pin down the order of the
 * helpers' steps and where the AlbumPage and InfoPanel variants differ.
 */
#include "core/AlbumTextKeys.h"
#include "support/TestEnvironment.h"

using AlbumTextKeys::EditionHints;
using AlbumTextKeys::Variant;

namespace {

const Variant kPage = Variant::AlbumPage;
const Variant kPanel = Variant::InfoPanel;

// An absent value prints as (none) and a present one in double quotes, so an empty but present
// string shows as "" and is never confused with absence.
QString shown(const std::optional<QString> &text)
{
    return text ? QStringLiteral("\"%1\"").arg(*text) : QStringLiteral("(none)");
}

QString shown(const EditionHints &hints)
{
    return QStringLiteral("format %1, country %2").arg(shown(hints.format), shown(hints.country));
}

// Expected catalogue number for one title under one variant; std::nullopt means the helper must
// find none.
struct CatalogRow {
    QString title{};
    Variant variant{};
    std::optional<QString> catalog{};
};

struct TitleRow {
    QString title{};
    Variant variant{};
    QString cleaned{};
};

struct HintRow {
    QString title{};
    QString format{};
    Variant variant{};
    EditionHints hints{};
};

} // namespace

Q_DECLARE_METATYPE(CatalogRow)
Q_DECLARE_METATYPE(TitleRow)
Q_DECLARE_METATYPE(HintRow)

class AlbumTextKeysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanLabelDropsOneLeadingMarkOfEachKind_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("phonogram sign") << QString::fromUtf8("℗ 1959 Columbia") << "1959 Columbia";
        QTest::newRow("copyright sign, tab trimmed") << QString::fromUtf8("©2001 Verve\t") << "2001 Verve";
        QTest::newRow("(P) with its space") << "(P) Sony Records"
                                            << "Sony Records";
        QTest::newRow("lower-case marks stay") << "(p) Sony"
                                               << "(p) Sony";
        QTest::newRow("(P) then (C)") << "(P) (C) Label"
                                      << "Label";
        QTest::newRow("(C) then (P): the (P) step has passed") << "(C) (P) Label"
                                                               << "(P) Label";
        QTest::newRow("a mark inside stays") << "Sony (P) Records"
                                             << "Sony (P) Records";
        QTest::newRow("spaces only") << "   "
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void cleanLabelDropsOneLeadingMarkOfEachKind()
    {
        QFETCH(QString, label);
        QFETCH(QString, cleaned);
        QCOMPARE(AlbumTextKeys::cleanLabel(label), cleaned);
    }

    // A catalogue number is sought in parenthesised groups in two forms, letters first and digits
    // first. Each form weighs only the first group it matches; if that group is refused the form
    // gives up, though the next form is still tried. Groups with no digit, remaster or live
    // remarks, and ordinary words with small numbers are refused. An accepted number is returned
    // as written, case kept.
    void extractCatalogFindsTheNumberInParentheses_data()
    {
        QTest::addColumn<CatalogRow>("row");
        const auto none = std::nullopt;
        QTest::newRow("letters, space, digits") << CatalogRow{"Kind of Blue (SRCS 971)", kPage, "SRCS 971"};
        QTest::newRow("letter case kept") << CatalogRow{"Album (srcs-971)", kPage, "srcs-971"};
        QTest::newRow("no space") << CatalogRow{"Album (VICP61234)", kPage, "VICP61234"};
        QTest::newRow("digits first") << CatalogRow{"Album (74321 A-B)", kPage, "74321 A-B"};
        QTest::newRow("a remaster") << CatalogRow{"Album (2011 Remaster)", kPage, none};
        QTest::newRow("a live year") << CatalogRow{"Album (Live 1975)", kPage, none};
        // "(XRCD2 Edition)" is the first group the letters form matches; it is refused, so the
        // number group after it is never examined.
        QTest::newRow("a rejected first match ends that form")
            << CatalogRow{"Album (XRCD2 Edition) (JVCXR 0001)", kPage, none};
        QTest::newRow("no parentheses") << CatalogRow{"Kind of Blue SRCS 971", kPage, none};
        QTest::newRow("empty") << CatalogRow{"", kPage, none};

        // An ordinary word with a small number counts on either copy; the next form is still tried.
        QTest::newRow("disc number") << CatalogRow{"Greatest Hits (Disc 2)", kPage, none};
        QTest::newRow("cd number") << CatalogRow{"Greatest Hits (CD 1)", kPage, none};
        QTest::newRow("volume") << CatalogRow{"Greatest Hits (Vol 3)", kPage, none};
        QTest::newRow("part, hyphen") << CatalogRow{"Suite (part-12)", kPage, none};
        QTest::newRow("side") << CatalogRow{"Suite (SIDE 1)", kPage, none};
        QTest::newRow("act") << CatalogRow{"Opera (Act 2)", kPanel, none};
        QTest::newRow("mono year") << CatalogRow{"Revolver (Mono 1967)", kPage, none};
        QTest::newRow("stereo year") << CatalogRow{"Revolver (Stereo-1968)", kPage, none};
        // Traced: "(Part 2)" is the letters form's first match and is refused, which ends that
        // form; the digits-first form then takes "(1989-A12)".
        QTest::newRow("then digits first") << CatalogRow{"Suite (Part 2) (1989-A12)", kPage, "1989-A12"};
        QTest::newRow("cd prefix of a catalogue number")
            << CatalogRow{"Telarc (CD-80123)", kPage, "CD-80123"};
        // Three digits count as a number rather than a disc count, while "CD 1" and "part-12"
        // above are refused.
        QTest::newRow("three digits are a number") << CatalogRow{"Album (CD 801)", kPage, "CD 801"};
        QTest::newRow("mono with no year") << CatalogRow{"Album (MONO 22)", kPage, "MONO 22"};

        // The panel also refuses bonus discs and anything naming a disc.
        QTest::newRow("bonus: page") << CatalogRow{"Album (Bonus-101)", kPage, "Bonus-101"};
        QTest::newRow("bonus: panel") << CatalogRow{"Album (Bonus-101)", kPanel, none};
        QTest::newRow("discs: page") << CatalogRow{"Album (Discs 2-3)", kPage, "Discs 2-3"};
        QTest::newRow("discs: panel") << CatalogRow{"Album (Discs 2-3)", kPanel, none};
        QTest::newRow("panel keeps a catalogue number") << CatalogRow{"Album (SRCS 971)", kPanel, "SRCS 971"};
        QTest::newRow("hyphenated") << CatalogRow{"Album (SRCS-9198)", kPage, "SRCS-9198"};
        QTest::newRow("lower-case letters") << CatalogRow{"Album (ecj 1234)", kPage, "ecj 1234"};
        QTest::newRow("no digit") << CatalogRow{"Album (Deluxe Edition)", kPage, none};
        // Unlike the digits-first case above, the group after the refused "(Remastered 2009)"
        // starts with letters, so no other form reaches it and the result is none.
        QTest::newRow("a later group of a rejected form is not tried")
            << CatalogRow{"Album (Remastered 2009) (TOCP-1234)", kPage, none};
    }
    void extractCatalogFindsTheNumberInParentheses()
    {
        QFETCH(CatalogRow, row);
        QCOMPARE(shown(AlbumTextKeys::extractCatalog(row.title, row.variant)), shown(row.catalog));
    }

    // The key is lower-cased, accent-folded and trimmed, with trailing remarks removed. The rows
    // fit this order: trailing parenthesised groups go first, then trailing bracketed ones.
    // Parentheses laid bare by the bracket step are not revisited, so "Title (Live) [Remastered]"
    // keeps "(live)" while "Title [Remastered] (Live)" loses both. A title that is only a remark
    // gives an empty key.
    void normalizeForMatchKeysTheTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        QTest::newRow("parenthesised remark") << "Abbey Road (Remastered 2009)"
                                              << "abbey road";
        QTest::newRow("bracketed remark") << "Abbey Road [Deluxe]"
                                          << "abbey road";
        QTest::newRow("folded") << QString::fromUtf8("Été (Live)") << "ete";
        QTest::newRow("parentheses not looked at after brackets") << "Title (Live) [Remastered]"
                                                                  << "title (live)";
        QTest::newRow("brackets before parentheses") << "Title [Remastered] (Live)"
                                                     << "title";
        QTest::newRow("trimmed") << "  Title\t"
                                 << "title";
        QTest::newRow("a bracket behind a kept remark") << "Blue Hour (Remastered) [Hi-Res]"
                                                        << "blue hour (remastered)";
        QTest::newRow("a bracketed year before a remark") << "Title [2011] (Remaster)"
                                                          << "title";
        QTest::newRow("several trailing groups") << "Album (Disc 1) (Deluxe)"
                                                 << "album";
        QTest::newRow("accents and two trailing spaces") << QString::fromUtf8("Café Noir  ") << "cafe noir";
        QTest::newRow("a remark alone") << "(Untitled)"
                                        << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void normalizeForMatchKeysTheTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, key);
        QCOMPARE(AlbumTextKeys::normalizeForMatch(title), key);
    }

    // The search title loses enclosing quotes, a leading year and trailing remarks. It also loses
    // any disc-type word with everything after it, edition, remaster, deluxe and disc tails after
    // a space or hyphen, and a trailing year. A title that is only a year is kept. The InfoPanel
    // variant also cuts PT-SHM, which the page keeps.
    void cleanTitleForSearchKeepsTheAlbumName_data()
    {
        QTest::addColumn<TitleRow>("row");
        QTest::newRow("quotes, year, brackets, parentheses")
            << TitleRow{QString::fromUtf8("“1972 Harvest [HDCD] (2009 Remaster)”"), kPage, "Harvest"};
        QTest::newRow("parentheses not looked at after brackets")
            << TitleRow{"Harvest (2009 Remaster) [HDCD]", kPage, "Harvest (2009 Remaster)"};
        QTest::newRow("disc type and what follows") << TitleRow{"Aja SHM-CD Edition", kPage, "Aja"};
        QTest::newRow("disc type, any case") << TitleRow{"Aja blu-spec cd 2", kPage, "Aja"};
        QTest::newRow("edition tail") << TitleRow{"Kind of Blue Legacy Edition", kPage, "Kind of Blue"};
        QTest::newRow("an edition tail needs a space before it")
            << TitleRow{"Legacy Edition", kPage, "Legacy Edition"};
        QTest::newRow("remaster tail") << TitleRow{"Abraxas - Remastered 1998", kPage, "Abraxas"};
        QTest::newRow("deluxe tail") << TitleRow{"Rumours -Deluxe", kPage, "Rumours"};
        QTest::newRow("disc tail") << TitleRow{"Greatest Hits - CD 2", kPage, "Greatest Hits"};
        QTest::newRow("trailing year") << TitleRow{"Moving Pictures 1981", kPage, "Moving Pictures"};
        QTest::newRow("a year alone stays") << TitleRow{"1999", kPage, "1999"};
        // A year counts as leading only when more text follows it: here the year and then the
        // remark are removed, leaving an empty string.
        QTest::newRow("a year and a remark leave nothing") << TitleRow{"1999 (Live)", kPage, ""};
        // Quote marks are taken off only at the ends of the whole text, before the " - Deluxe"
        // tail is cut, so the closing guillemet, by then inside, stays.
        QTest::newRow("inner quote marks stay") << TitleRow{QString::fromUtf8("«Hotel California» - Deluxe"),
                                                            kPage, QString::fromUtf8("Hotel California»")};
        QTest::newRow("PT-SHM: page") << TitleRow{"Pet Sounds PT-SHM", kPage, "Pet Sounds PT-SHM"};
        QTest::newRow("PT-SHM: panel") << TitleRow{"Pet Sounds PT-SHM", kPanel, "Pet Sounds"};
        QTest::newRow("panel: other steps alike") << TitleRow{"Aja SHM-CD Edition", kPanel, "Aja"};
        QTest::newRow("accented words")
            << TitleRow{QString::fromUtf8("Été Indien\u00A02004"), kPage, QString::fromUtf8("Été Indien")};
    }
    void cleanTitleForSearchKeepsTheAlbumName()
    {
        QFETCH(TitleRow, row);
        QCOMPARE(AlbumTextKeys::cleanTitleForSearch(row.title, row.variant), row.cleaned);
    }

    // Edition search keeps much more of the title. Quotes, a leading year and trailing remarks
    // still go, but disc-type words, trailing years and live tails stay. Only its own tails, such
    // as remaster or bonus tracks in any case, are cut.
    void cleanTitleForEditionSearchCutsOnlyItsOwnTails_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("cleaned");
        // "(Deluxe)" survives because remarks are removed while the " - Remastered 2015" tail
        // still follows it; only then is the tail cut, and remarks are not looked at again.
        QTest::newRow("remarks go before the tail is cut")
            << QString::fromUtf8("“1999 Album Name (Deluxe) - Remastered 2015”") << "Album Name (Deluxe)";
        QTest::newRow("a year alone stays") << "1999"
                                            << "1999";
        QTest::newRow("tail in capitals") << "Album - BONUS TRACKS"
                                          << "Album";
        QTest::newRow("a live tail stays") << "Album - Live"
                                           << "Album - Live";
        QTest::newRow("disc types stay") << "Aja SHM-CD Edition"
                                         << "Aja SHM-CD Edition";
        QTest::newRow("a trailing year stays") << "Moving Pictures 1981"
                                               << "Moving Pictures 1981";
        QTest::newRow("guillemets") << QString::fromUtf8("«Rumours»") << "Rumours";
        QTest::newRow("a year and a remark leave nothing") << "1999 (Live)"
                                                           << "";
    }
    void cleanTitleForEditionSearchCutsOnlyItsOwnTails()
    {
        QFETCH(QString, title);
        QFETCH(QString, cleaned);
        QCOMPARE(AlbumTextKeys::cleanTitleForEditionSearch(title), cleaned);
    }

    // On the page a DSF or DFF format gives an SACD from Japan whatever the title says; the panel
    // ignores the format. Title rules are checked in order and the first match wins; some set only
    // a format, some only a country. On the page LP counts only after a space. The panel takes LP
    // as a separate word, parentheses included, but not inside longer words.
    void detectHintsReadsFormatAndTitle_data()
    {
        QTest::addColumn<HintRow>("row");
        const EditionHints sacdJapan{"sacd", "JP"};
        const EditionHints cdJapan{"cd", "JP"};
        const EditionHints vinyl{"Vinyl", std::nullopt};
        const EditionHints nothing{};
        QTest::newRow("DSD files, whatever the title") << HintRow{"Kind of Blue LP", "DSF", kPage, sacdJapan};
        QTest::newRow("mixed formats with DFF") << HintRow{"Kind of Blue", "DFF / FLAC", kPage, sacdJapan};
        QTest::newRow("SHM-SACD") << HintRow{"Aja SHM-SACD", "FLAC", kPage, sacdJapan};
        // HQCD is checked before SACD, so a title naming both is reported as a CD.
        QTest::newRow("HQCD before SACD") << HintRow{"Aja HQCD + SACD", "FLAC", kPage, cdJapan};
        QTest::newRow("SACD alone") << HintRow{"Aja (SACD)", "FLAC", kPage, {"sacd", std::nullopt}};
        QTest::newRow("XRCD") << HintRow{"Aja XRCD24", "FLAC", kPage, {std::nullopt, "JP"}};
        QTest::newRow("vinyl") << HintRow{"Live on Vinyl", "FLAC", kPage, vinyl};
        QTest::newRow("page: space before lp") << HintRow{"Kind of Blue LP", "FLAC", kPage, vinyl};
        QTest::newRow("page: (LP) has no space before")
            << HintRow{"Kind of Blue (LP)", "FLAC", kPage, nothing};
        QTest::newRow("page: Help!") << HintRow{"Help!", "FLAC", kPage, nothing};
        QTest::newRow("nothing") << HintRow{"Kind of Blue", "FLAC", kPage, nothing};
        QTest::newRow("panel: no format rule") << HintRow{"Kind of Blue", "DSF", kPanel, nothing};
        QTest::newRow("panel: LP word") << HintRow{"Kind of Blue LP", "", kPanel, vinyl};
        QTest::newRow("panel: (LP)") << HintRow{"Kind of Blue (LP)", "", kPanel, vinyl};
        QTest::newRow("panel: Help!") << HintRow{"Help!", "", kPanel, nothing};
        QTest::newRow("panel: Alpha") << HintRow{"Alpha", "", kPanel, nothing};
        QTest::newRow("panel: Scalpel") << HintRow{"Scalpel", "", kPanel, nothing};
        QTest::newRow("panel: title rules alike") << HintRow{"Aja SHM-CD", "", kPanel, cdJapan};
    }
    void detectHintsReadsFormatAndTitle()
    {
        QFETCH(HintRow, row);
        QCOMPARE(shown(AlbumTextKeys::detectHints(row.title, row.format, row.variant)), shown(row.hints));
    }
};

QUENLARK_TEST_MAIN(AlbumTextKeysTest)
#include "tst_albumtextkeys.moc"
