/*
 * Exercises the header of the album page through a real AlbumDetailView. Each test builds the page
 * with page(), whose actions, release look-ups and queue signals append to one shared Recorder.
 * The test then clicks buttons, triggers menu items or changes the page state, and compares the
 * recorded calls or the widgets the header shows. Outside programs are reached by putting ~/bin at
 * the front of PATH, where program stubs record the arguments they were started with. cleanup
 * resets the web cover lookup and the analysis application after each test function, so no test
 * inherits another's setting.
 */
#include "core/AppSettings.h"
#include "core/CoverCache.h"
#include "support/AlbumBuilder.h"
#include "support/ProgramStub.h"
#include "support/TestEnvironment.h"
#include "support/WidgetLookup.h"
#include "support/player/NoReleaseFound.h"
#include "ui/album/AlbumActionRow.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/AlbumHeader.h"
#include "ui/album/AlbumMaintenance.h"
#include "ui/album/AlbumPageState.h"
#include "ui/album/CreditLinks.h"
#include "ui/album/GenreTags.h"
#include "ui/album/MetadataGrid.h"
#include "ui/editions/EditionComparisonView.h"
#include "ui/kit/ClickableText.h"
#include "ui/kit/DRBar.h"
#include "ui/kit/DisplayRules.h"
#include "ui/kit/LineLimitedLabel.h"
#include "ui/kit/LineRoom.h"
#include "ui/kit/QueueRequests.h"
#include "ui/kit/TextLabel.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <QCoroTimer>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using AlbumFacts::Row;

namespace {

// What the page asked of the window, in order.
struct Recorder {
    // Entries such as "play", "identify" or "search:Aurora Fields", appended in the order the page
    // made them; tests clear it after setup so only the calls under test remain.
    QStringList calls;
    // Counts the runs of release identification, so tests can wait with QTRY_COMPARE for the run
    // the page starts when it opens before they clear the calls.
    int identifications = 0;
};

// Builds a two-track album under the given folder; album("A") has tracks "A/1.flac" and "A/2.flac"
// with ids "A0" and "A1", and the date "2015-03-02" that the date link is expected to search for.
Album album(const QString &folder)
{
    QList<Track> tracks;
    for (int i = 0; i < 2; ++i) {
        tracks << test::TrackBuilder(folder + QStringLiteral("/%1.flac").arg(i + 1))
                      .id(folder + QString::number(i))
                      .title(QStringLiteral("Song %1").arg(i + 1))
                      .duration(120);
    }
    return test::AlbumBuilder(folder)
        .title(QStringLiteral("Northern Lights"))
        .artist(QStringLiteral("Aurora Fields"))
        .date(QStringLiteral("2015-03-02"))
        .tracks(tracks);
}

// Look-ups that find no release; each identification is recorded when it reads the file's tags.
ReleaseIdentifier::LookUps recordingLookUps(const std::shared_ptr<Recorder> &recorder)
{
    // Each time identification reads a file's tags, this appends "identify", bumps the count and
    // returns no tags. The lambda holds its own shared_ptr, so the Recorder lives as long as the
    // look-ups do.
    return test::lookUpsFindingNothing([recorder](QString) -> QCoro::Task<QMap<QString, QString>> {
        recorder->calls << QStringLiteral("identify");
        ++recorder->identifications;
        co_return QMap<QString, QString>{};
    });
}

// Actions that do nothing for back and rating, and record searches and genre picks with their
// text.
AlbumDetailView::Actions recordingActions(const std::shared_ptr<Recorder> &recorder)
{
    AlbumDetailView::Actions actions;
    // A factory of recorders: recordText("search") gives a callback that turns the text
    // "2015-03-02" into the entry "search:2015-03-02".
    auto recordText = [recorder](const QString &what) {
        return [recorder, what](const QString &text) { recorder->calls << what + QLatin1Char(':') + text; };
    };
    actions.onBack = [] {};
    actions.onSetRating = [](const Track &, int) {};
    actions.onSearch = recordText(QStringLiteral("search"));
    actions.onSelectGenre = recordText(QStringLiteral("genre"));
    return actions;
}

// The page lists only the shown album among all albums; it is shown at 900x700 so the header lays
// out at a desktop width before the test inspects sizes.
std::unique_ptr<AlbumDetailView> page(const Album &shown, AlbumDetailView::Actions actions,
                                      const std::shared_ptr<Recorder> &recorder)
{
    AlbumDetailView::Inputs inputs;
    inputs.album = shown;
    inputs.allAlbums = {shown};
    inputs.releaseLookUps = recordingLookUps(recorder);
    inputs.actions = std::move(actions);
    auto view = std::make_unique<AlbumDetailView>(std::move(inputs));
    // The window's queue, as the page asks it for the album.
    auto *queue = new QueueRequests(view.get());
    // Each queue signal is recorded by name only; the album it carries is ignored.
    const auto record = [recorder](const QString &what) {
        return [recorder, what](const Album &) { recorder->calls << what; };
    };
    // The view is the context object, so these lambdas stop being called once the page is
    // destroyed.
    QObject::connect(queue, &QueueRequests::albumPlayRequested, view.get(), record(QStringLiteral("play")));
    QObject::connect(queue, &QueueRequests::albumRequested, view.get(), record(QStringLiteral("enqueue")));
    QObject::connect(queue, &QueueRequests::radioRequested, view.get(), record(QStringLiteral("radio")));
    view->resize(900, 700);
    view->show();
    return view;
}

// A solid 16x16 image; the retry test recognises it in the first cover slot by its colour at pixel
// (0, 0).
QImage picture()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    return image;
}

// Where the program stubs are installed; initTestCase puts it first on PATH.
QString binDir()
{
    return QDir::home().filePath(QStringLiteral("bin"));
}

} // namespace

class TestAlbumHeader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Prepended with a colon, so a stub named like a system program is found before the real
        // one.
        qputenv("PATH", (binDir() + QLatin1Char(':') + qEnvironmentVariable("PATH")).toUtf8());
        // Album folders such as "Aurora Fields/Northern Lights" are expected under ~/music, where
        // the tests below create them.
        AppSettings::shared()->setMusicLibraryPath(QDir::home().filePath(QStringLiteral("music")));
    }

    void cleanup()
    {
        // Runs after every test function, including each data row, so a lookup that finds covers
        // or an analysis program does not leak into the next test.
        Album::setWebCoverLookup({});
        AppSettings::shared()->setAnalysisApplication(QString());
    }

    // Each row gives the date, artist and title the header must show; the empty date or artist
    // rows check which lines stay.
    void theTitleColumnShowsDateTitleAndArtist_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::newRow("all three") << "2015-03-02"
                                   << "Aurora Fields"
                                   << "Northern Lights";
        QTest::newRow("no date: no date line") << ""
                                               << "Aurora Fields"
                                               << "Northern Lights";
        QTest::newRow("no artist: the artist line is still there") << "2015"
                                                                   << ""
                                                                   << "Northern Lights";
        QTest::newRow("a long title: three lines at most")
            << "2015"
            << "Aurora Fields"
            << QStringLiteral("Songs ").repeated(40) + QStringLiteral("for the Northern Lights");
    }

    void theTitleColumnShowsDateTitleAndArtist()
    {
        // Fetched in the order the columns were added.
        QFETCH(QString, date);
        QFETCH(QString, artist);
        QFETCH(QString, title);
        auto recorder = std::make_shared<Recorder>();
        Album shown = album(QStringLiteral("A"));
        shown.date = date;
        shown.artist = artist;
        shown.title = title;
        auto view = page(shown, recordingActions(recorder), recorder);
        AlbumHeader *header = view->header();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));

        // The date line is hidden only when the date is empty; the artist line stays even with no
        // artist.
        QCOMPARE(header->dateLink()->isVisibleTo(header), !date.isEmpty());
        QCOMPARE(header->dateLink()->text(), date);
        QVERIFY(header->artistLink()->isVisibleTo(header));
        QCOMPARE(header->artistLink()->text(), artist);
        // A nonzero height shows the empty artist line still takes room in the column.
        QVERIFY(header->artistLink()->height() > 0);
        QCOMPARE(header->titleLabel()->text(), title);
        // Three lines at most, with room above the first for its accented capitals.
        const QFont font = header->titleLabel()->font();
        // The 40-times repeated title must wrap to three lines at most. The allowance adds the
        // extra ascent LineRoom reserves above the first line.
        QVERIFY(header->titleLabel()->height() <=
                3 * QFontMetrics(font).lineSpacing() + LineRoom::extraAscent(font));
        QVERIFY(header->titleLabel()->y() < header->artistLink()->y());
        if (date.isEmpty())
            QCOMPARE(header->titleLabel()->y(), 0); // the title is the column's first line
        // The title column keeps at least 200 pixels for itself beside the cover.
        QVERIFY(header->findChild<QWidget *>(QStringLiteral("titleColumn"))->width() >= 200);
    }

    void theDateAndTheArtistSearch()
    {
        auto recorder = std::make_shared<Recorder>();
        auto view = page(album(QStringLiteral("A")), recordingActions(recorder), recorder);
        // Drops the calls made while the page opened, such as its identification, so only the two
        // clicks remain.
        recorder->calls.clear();
        view->header()->dateLink()->click();
        view->header()->artistLink()->click();
        // The date link searches the date text and the artist link the artist's name, in click
        // order.
        QCOMPARE(recorder->calls, (QStringList{"search:2015-03-02", "search:Aurora Fields"}));
    }

    void theButtonsCallTheirActions()
    {
        auto recorder = std::make_shared<Recorder>();
        auto view = page(album(QStringLiteral("A")), recordingActions(recorder), recorder);
        AlbumActionRow *row = view->header()->actionRow();
        recorder->calls.clear();
        // Buttons are found by object name; the order of clicks must match the order of the
        // recorded queue signals.
        test::click(row, QStringLiteral("playAlbum"));
        test::click(row, QStringLiteral("text.badge.plus"));
        test::click(row, QStringLiteral("antenna.radiowaves.left.and.right"));
        QCOMPARE(recorder->calls, (QStringList{"play", "enqueue", "radio"}));
        // Only the tooltips of the play and radio buttons are checked here.
        QCOMPARE(test::part<QAbstractButton>(row, QStringLiteral("playAlbum"))->toolTip(),
                 QStringLiteral("Play album"));
        QCOMPARE(
            test::part<QAbstractButton>(row, QStringLiteral("antenna.radiowaves.left.and.right"))->toolTip(),
            QStringLiteral("Generate playlist based on this album"));
    }

    void compareEditionsOpensTheComparison()
    {
        auto recorder = std::make_shared<Recorder>();
        auto view = page(album(QStringLiteral("A")), recordingActions(recorder), recorder);
        // The comparison opens through the page state, which selects the EditionComparison face
        // and its widget.
        test::click(view->header()->actionRow(), QStringLiteral("arrow.triangle.swap"));
        QVERIFY(view->state()->showEditionComparison());
        QCOMPARE(view->face(), AlbumDetailView::Face::EditionComparison);
        QVERIFY(qobject_cast<EditionComparisonView *>(view->faceWidget()));
    }

    void theMenuHoldsItsItemsAndTheAnalysisOnesOnlyWhenSet()
    {
        auto recorder = std::make_shared<Recorder>();
        auto view = page(album(QStringLiteral("A")), recordingActions(recorder), recorder);
        AlbumActionRow *row = view->header()->actionRow();
        QStringList visible;
        // Hidden items are left out, and a separator is written as "-". With no analysis
        // application set, the expected list lacks its item.
        for (QAction *action : row->moreMenu()->actions()) {
            if (action->isVisible())
                visible << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        QCOMPARE(visible, (QStringList{"Open in Picard", "Refresh tags", "Retry cover art", "-",
                                       "Show in File Manager"}));

        // A full path is set; the menu item is expected to use the program's file name, "Open in
        // ostrelin", and to sit at index 1, just after "Open in Picard".
        AppSettings::shared()->setAnalysisApplication(QStringLiteral("/opt/ostrelin/bin/ostrelin"));
        QAction *analysis = row->menuAction(QStringLiteral("Open in ostrelin"));
        QVERIFY(analysis);
        QVERIFY(analysis->isVisible());
        QCOMPARE(row->moreMenu()->actions().indexOf(analysis), 1);
    }

    void refreshTagsClearsWaitsForTheUpdateThenIdentifiesAgain_data()
    {
        // withUpdate gives the page an onUpdateDB action. withReload makes that action also hand
        // the page a retagged album, as the window does.
        QTest::addColumn<bool>("withUpdate");
        QTest::addColumn<bool>("withReload");
        QTest::newRow("with the window's update") << true << false;
        QTest::newRow("with the update and the reload of the album") << true << true;
        QTest::newRow("without it: identified at once") << false << false;
    }

    void refreshTagsClearsWaitsForTheUpdateThenIdentifiesAgain()
    {
        QFETCH(bool, withUpdate);
        QFETCH(bool, withReload);
        auto recorder = std::make_shared<Recorder>();
        AlbumDetailView::Actions actions = recordingActions(recorder);
        // Filled in after page() returns. The coroutine only reads it after the refresh is
        // triggered, by which time it points at the page.
        AlbumDetailView *shownPage = nullptr;
        if (withUpdate) {
            actions.onUpdateDB = [recorder, &shownPage, withReload](QString folder) -> QCoro::Task<> {
                // Records whether both releases were already cleared when the update began;
                // QString::arg on a bool writes 1 or 0, giving "cleared:1".
                const bool cleared = !shownPage->state()->mbRelease() && !shownPage->state()->dgRelease();
                recorder->calls << QStringLiteral("update:%1 cleared:%2").arg(folder).arg(cleared);
                // The pause keeps the refresh running long enough for the test to try a second
                // refresh while it is still busy.
                co_await QCoro::sleepFor(50ms);
                if (withReload) { // as the window does: the page takes the album's new values
                    Album reloaded = album(folder);
                    reloaded.title = QStringLiteral("Northern Lights (retagged)");
                    shownPage->setAlbum(reloaded);
                }
                recorder->calls << QStringLiteral("updated");
            };
        }
        auto view = page(album(QStringLiteral("A")), std::move(actions), recorder);
        shownPage = view.get();
        // The page identifies once on its own when it opens; waiting for that run keeps it out of
        // the calls compared below.
        QTRY_COMPARE(recorder->identifications, 1); // the page's own run
        AlbumPageState *state = view->state();
        MBRelease found;
        found.id = QStringLiteral("mb");
        // Both releases are set, so clearing them on refresh can be seen.
        state->setMbRelease(found);
        state->setDgRelease(DiscogsRelease{});
        recorder->calls.clear();

        AlbumActionRow *row = view->header()->actionRow();
        QAction *refresh = row->menuAction(QStringLiteral("Refresh tags"));
        refresh->trigger();
        QVERIFY(!state->mbRelease() && !state->dgRelease());
        if (withUpdate) {
            // While the update runs, the item is disabled, and neither a trigger nor a direct
            // refreshTags call starts a second run; the expected list has only one update.
            QVERIFY(!refresh->isEnabled());
            refresh->trigger();                           // disabled: does nothing
            view->header()->maintenance()->refreshTags(); // and a second request while it runs neither
        }
        // Becomes enabled again once the refresh, including the new identification, has finished.
        QTRY_VERIFY(refresh->isEnabled());
        // With an update, identification follows it: "update:A cleared:1", then "updated", then
        // "identify". Without one, identification runs at once.
        const QStringList expected =
            withUpdate ? QStringList{"update:A cleared:1", "updated", "identify"} : QStringList{"identify"};
        QCOMPARE(recorder->calls, expected);
    }

    void retryCoverArtFillsTheFirstSlotOrMakesTheOnlyOne_data()
    {
        // Artwork paths before the retry, and the paths expected after it.
        QTest::addColumn<QStringList>("pathsBefore");
        QTest::addColumn<QStringList>("pathsAfter");
        // With no slots, retrying makes one slot with an empty path to hold the found cover. With
        // two slots, the paths stay the same and slot 0 receives the image.
        QTest::newRow("no slots: the cover becomes the only one") << QStringList() << QStringList{QString()};
        QTest::newRow("artwork files: the cover replaces slot 0")
            << QStringList{"/x/front.jpg", "/x/back.jpg"} << QStringList{"/x/front.jpg", "/x/back.jpg"};
    }

    void retryCoverArtFillsTheFirstSlotOrMakesTheOnlyOne()
    {
        QFETCH(QStringList, pathsBefore);
        QFETCH(QStringList, pathsAfter);
        // found starts false so the page's own cover load misses; asked counts every call to the
        // web lookup.
        auto found = std::make_shared<bool>(false);
        auto asked = std::make_shared<int>(0);
        Album::setWebCoverLookup([found, asked](Album, RequestOrigin) -> QCoro::Task<std::optional<QImage>> {
            ++*asked;
            co_return *found ? std::optional<QImage>(picture()) : std::nullopt;
        });
        auto recorder = std::make_shared<Recorder>();
        // The folder differs per row ("Retry/0", "Retry/2"), so the cover cache entry one row
        // leaves does not affect the other.
        const Album shown = album(QStringLiteral("Retry/") + QString::number(pathsBefore.size()));
        auto view = page(shown, recordingActions(recorder), recorder);
        AlbumPageState *state = view->state();
        QSignalSpy loaded(state, &AlbumPageState::coverImagesChanged);
        QTRY_VERIFY(loaded.size() >= 1); // the page's cover load found nothing
        const int askedBefore = *asked;
        QVERIFY(askedBefore >= 1);
        // The miss is cached, which the retry below must go around.
        QVERIFY(CoverCache::shared().get(shown.folder).has_value()); // remembered as missing
        // Sets the artwork paths with no images loaded for any slot.
        state->setArtwork(pathsBefore, QList<std::optional<QImage>>(pathsBefore.size()));

        *found = true;
        view->header()->actionRow()->menuAction(QStringLiteral("Retry cover art"))->trigger();
        QTRY_VERIFY(state->cover().has_value());
        // Exactly one more lookup, even though the cache holds a miss for this folder.
        QCOMPARE(*asked, askedBefore + 1); // asked again despite the remembered miss
        QCOMPARE(state->artworkPaths(), pathsAfter);
        QCOMPARE(state->artworkCount(), pathsAfter.size());
        QCOMPARE(state->coverImages().size(), pathsAfter.size());
        // The found image lands in slot 0; in the two-slot row, slot 1 keeps no image.
        QCOMPARE(state->coverImages().at(0)->pixelColor(0, 0), QColor(Qt::darkMagenta));
        if (pathsBefore.size() > 1)
            QVERIFY(!state->coverImages().at(1).has_value());
        // The Images row of the metadata grid still has a value widget after the retry.
        QCOMPARE(view->header()->metadataGrid()->valueWidget(Row::Images) != nullptr, true);
    }

    void theMenuStartsTheOutsideProgramWithTheFolder_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("analysisSetting");
        QTest::addColumn<QString>("item");
        // For Picard no analysis application is set; in the other row the setting is a bare name,
        // found on PATH among the stubs.
        QTest::newRow("Picard") << "picard"
                                << ""
                                << "Open in Picard";
        QTest::newRow("the analysis application by name") << "ostrelin"
                                                          << "ostrelin"
                                                          << "Open in ostrelin";
    }

    void theMenuStartsTheOutsideProgramWithTheFolder()
    {
        QFETCH(QString, program);
        QFETCH(QString, analysisSetting);
        QFETCH(QString, item);
        // Installs an argument-recording stub under the name the menu will start, and clears
        // arguments left from earlier runs.
        QVERIFY(!test::installProgramStub(binDir(), program).isEmpty());
        test::clearProgramStubArguments(program);
        AppSettings::shared()->setAnalysisApplication(analysisSetting);
        // The album folder is given relative to the music library; the program is expected to
        // receive the absolute, canonical path of this folder.
        const QString folder = QDir::home().filePath(QStringLiteral("music/Aurora Fields/Northern Lights"));
        QVERIFY(QDir().mkpath(folder));
        auto recorder = std::make_shared<Recorder>();
        auto view = page(album(QStringLiteral("Aurora Fields/Northern Lights")), recordingActions(recorder),
                         recorder);
        view->header()->actionRow()->menuAction(item)->trigger();
        QTRY_COMPARE(test::programStubArguments(program), QStringList{QFileInfo(folder).canonicalFilePath()});
        // A successful start leaves the message line under the buttons hidden.
        QVERIFY(!view->header()->actionRow()->messageLine()->isVisibleTo(view.get()));
        // Removes the stub so later tests do not find it on PATH.
        QVERIFY(QFile::remove(binDir() + QLatin1Char('/') + program));
    }

    void otherFoldersOpenInTheAnalysisApplicationInOrder()
    {
        QVERIFY(!test::installProgramStub(binDir(), QStringLiteral("ostrelin")).isEmpty());
        test::clearProgramStubArguments(QStringLiteral("ostrelin"));
        AppSettings::shared()->setAnalysisApplication(QStringLiteral("ostrelin"));
        auto recorder = std::make_shared<Recorder>();
        auto view = page(album(QStringLiteral("A")), recordingActions(recorder), recorder);
        const QStringList folders{QDir::home().filePath(QStringLiteral("music/B")),
                                  QDir::home().filePath(QStringLiteral("music/A"))};
        // B is passed before A; the stub must receive the folders in that same order.
        view->header()->actionRow()->openInAnalysisApplication(folders);
        QTRY_COMPARE(test::programStubArguments(QStringLiteral("ostrelin")), folders);
        QVERIFY(QFile::remove(binDir() + QStringLiteral("/ostrelin")));
    }

    void aMissingProgramIsSaidUnderTheButtons()
    {
        auto recorder = std::make_shared<Recorder>();
        auto view = page(album(QStringLiteral("A")), recordingActions(recorder), recorder);
        // No program by this name exists, so starting it fails and the row must say so.
        AppSettings::shared()->setAnalysisApplication(QStringLiteral("no-such-analyser"));
        AlbumActionRow *row = view->header()->actionRow();
        row->menuAction(QStringLiteral("Open in no-such-analyser"))->trigger();
        QVERIFY(row->messageLine()->isVisibleTo(view.get()));
        // The message names the missing program.
        QVERIFY(row->messageLine()->text().contains(QStringLiteral("no-such-analyser")));
        // The message hides itself; the long timeout gives it room to stay up for a few seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!row->messageLine()->isVisibleTo(view.get()),
                                 20000); // for a few seconds only
    }

    void showInFileManagerOpensTheResolvedFolder()
    {
        const QString target = QDir::home().filePath(QStringLiteral("elsewhere/Night Transit"));
        QVERIFY(QDir().mkpath(target));
        QVERIFY(QDir().mkpath(QDir::home().filePath(QStringLiteral("music"))));
        // music/Linked is a symbolic link to ~/elsewhere, so the album's folder lies behind the
        // link.
        QFile::link(QDir::home().filePath(QStringLiteral("elsewhere")),
                    QDir::home().filePath(QStringLiteral("music/Linked")));
        test::UrlRecorder catcher;
        // file: URLs go to catcher's open slot instead of the desktop. It is unset right after the
        // trigger, so the request must be made during trigger.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        auto recorder = std::make_shared<Recorder>();
        auto view = page(album(QStringLiteral("Linked/Night Transit")), recordingActions(recorder), recorder);
        view->header()->actionRow()->menuAction(QStringLiteral("Show in File Manager"))->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // The URL is the canonical target under ~/elsewhere, resolved through the link.
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(target).canonicalFilePath())});
    }

    void theGridFollowsThePageAndBuildsItsLinks()
    {
        auto recorder = std::make_shared<Recorder>();
        AlbumDetailView::Actions actions = recordingActions(recorder);
        // Label, format and producer picks are recorded with their text, so the grid makes those
        // rows clickable links.
        actions.onSelectLabel = [recorder](const QString &label) {
            recorder->calls << QStringLiteral("label:") + label;
        };
        actions.onSelectFormat = [recorder](const QString &format) {
            recorder->calls << QStringLiteral("format:") + format;
        };
        actions.onSelectProducer = [recorder](const QString &name) {
            recorder->calls << QStringLiteral("producer:") + name;
        };
        Album shown = album(QStringLiteral("A"));
        auto view = page(shown, std::move(actions), recorder);
        MetadataGrid *grid = view->header()->metadataGrid();
        QTRY_COMPARE(recorder->identifications, 1);
        // No DR value yet, so the grid has no Dynamic Range row.
        QVERIFY(!grid->valueWidget(Row::DynamicRange));

        // A DR scan finished by the window shows at once; the rows are rebuilt only when they change.
        shown.avgDR = 14;
        view->setAllAlbums({shown});
        QWidget *dr = grid->valueWidget(Row::DynamicRange);
        QVERIFY(dr);
        auto *drText = dr->findChild<TextLabel *>();
        // DR14 is shown green and bold, with a 60x6 bar; a fraction of 0.7 gives 42 of its 60
        // pixels.
        QCOMPARE(drText->text(), QStringLiteral("DR14"));
        QCOMPARE(drText->colorRole(), SystemColor::Green);
        QCOMPARE(drText->font().bold(), true);
        auto *bar = dr->findChild<DRBar *>();
        QCOMPARE(bar->dr(), 14);
        QCOMPARE(bar->size(), QSize(60, 6));
        QCOMPARE(DisplayRules::drBarFraction(14) * 60, 42.0);
        // The same album again leaves the row widget in place: the rows are rebuilt only on a
        // change.
        view->setAllAlbums({shown});
        QCOMPARE(grid->valueWidget(Row::DynamicRange), dr);

        MBRelease release;
        release.id = QStringLiteral("mb");
        release.label = QStringLiteral("Polar Records");
        release.catalogNumber = QStringLiteral("PLR 042");
        release.country = QStringLiteral("GB");
        // Two credits, a producer and an executive producer; both become clickable names in the
        // Producer row.
        release.credits = {{QStringLiteral("Mark Hale"), QStringLiteral("producer")},
                           {QStringLiteral("Eve Exec"), QStringLiteral("executive producer")}};
        view->state()->setMbRelease(release);
        recorder->calls.clear();
        // The format link is expected to report FLAC for this album, and the label link the
        // release's label.
        qobject_cast<QAbstractButton *>(grid->valueWidget(Row::Format))->click();
        qobject_cast<QAbstractButton *>(grid->valueWidget(Row::Label))->click();
        QVERIFY(!qobject_cast<QAbstractButton *>(
            grid->valueWidget(Row::Country))); // no onSelectCountry: plain text
        QCOMPARE(qobject_cast<QLabel *>(grid->valueWidget(Row::Country))->text(), QStringLiteral("GB"));
        QCOMPARE(qobject_cast<QLabel *>(grid->valueWidget(Row::Catalog))->text(), QStringLiteral("PLR 042"));
        const QList<ClickableText *> names =
            grid->valueWidget(Row::Producer)->findChildren<ClickableText *>();
        QCOMPARE(names.size(), 2);
        // Clicking the second name selects "Eve Exec", so the executive producer credit is listed
        // and linked too.
        names.at(1)->click();
        QCOMPARE(recorder->calls, (QStringList{"format:FLAC", "label:Polar Records", "producer:Eve Exec"}));
        // Name and separator are members of their own.
        QStringList separators;
        // Only direct TextLabel children are the separators between names; two names give one ",
        // ".
        for (const TextLabel *label :
             grid->valueWidget(Row::Producer)->findChildren<TextLabel *>(Qt::FindDirectChildrenOnly))
            separators << label->text();
        QCOMPARE(separators, QStringList{", "});
    }

    void withoutOnSelectProducerTheCreditsAreOneText()
    {
        // No producer callback is passed, so the names are not links: a single label joins them
        // with ", ".
        CreditLinks links({QStringLiteral("Mark Hale"), QStringLiteral("Eve Exec")}, {});
        QVERIFY(links.findChildren<QAbstractButton *>().isEmpty());
        const QList<QLabel *> texts = links.findChildren<QLabel *>();
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.first()->text(), QStringLiteral("Mark Hale, Eve Exec"));
    }

    void theGenreChipsSelectTheGenreAsStored()
    {
        auto recorder = std::make_shared<Recorder>();
        Album shown = album(QStringLiteral("A"));
        // Genres in their stored case; the chips show them in capitals but select them as stored.
        shown.genres = {QStringLiteral("Rock"), QStringLiteral("Dream pop")};
        auto view = page(shown, recordingActions(recorder), recorder);
        QVERIFY(view->sectionSlot(AlbumDetailView::Slot::GenreChips)->isVisibleTo(view.get()));
        const QList<QAbstractButton *> chips =
            view->genreTags()->findChildren<QAbstractButton *>(QStringLiteral("genreChip"));
        QCOMPARE(chips.size(), 2);
        QStringList shownTexts;
        for (QAbstractButton *chip : chips)
            shownTexts << chip->findChild<QLabel *>()->text();
        QCOMPARE(shownTexts, (QStringList{"ROCK", "DREAM POP"}));
        recorder->calls.clear();
        // The second chip, shown as "DREAM POP", selects "Dream pop".
        chips.at(1)->click();
        QCOMPARE(recorder->calls, QStringList{"genre:Dream pop"});

        shown.genres.clear();
        // With no genres, setting the album again hides the genre chip slot.
        view->setAlbum(shown);
        QVERIFY(!view->sectionSlot(AlbumDetailView::Slot::GenreChips)->isVisibleTo(view.get()));
    }
};

QUENLARK_TEST_MAIN(TestAlbumHeader)
#include "tst_albumheader.moc"
