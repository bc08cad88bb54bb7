#pragma once

// A main window over the real MPD fixture's library with the web services scripted, for the tests of
// its browser tabs (header only: the support library itself has no widgets).

#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "services/Endpoints.h"
#include "support/FakeGenreLookup.h"
#include "support/MetadataCacheFiles.h"
#include "support/RealMpd.h"
#include "support/ServiceFixture.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/Waits.h"
#include "ui/browsers/BrowserListPage.h"
#include "ui/window/PlayerView.h"

#include <QListView>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <memory>

namespace test {

// A picture of the view for review, written only when QUENLARK_SCREENSHOT_DIR names a folder.
inline void snapshot(QWidget &view, const QString &name)
{
    saveScreenshot(view.grab().toImage(), name + QStringLiteral(".png"));
}

// A reply file of the scripted services (tests/services/replies/<file>).
inline QByteArray serviceReply(const QString &file)
{
    return HttpFixture::readReplyFile(QStringLiteral("services/replies/") + file);
}

// The real MPD over the fixture library and a scripted web, for the whole test case; a fresh window and
// player state for each test.
class BrowserTabs {
public:
    // Starts MPD and the web fixture and points the settings and every web service at them.
    void start()
    {
        AppSettings::shared()->setHasCompletedSetup(true);
        AppSettings::shared()->setLastfmApiKey(QStringLiteral("k"));
        mpd = std::make_unique<RealMpd>(RealMpd::Options{musicLibrary(), QString(), 0});
        QVERIFY2(mpd->isRunning(), qPrintable(mpd->startError()));
        AppSettings::shared()->setMpdHost(mpd->host());
        AppSettings::shared()->setMpdPort(mpd->port());
        AppSettings::shared()->setMusicLibraryPath(musicLibrary());
        web = openServiceFixture({Endpoints::Service::MusicBrainz, Endpoints::Service::LastFm,
                                  Endpoints::Service::CoverArtArchive, Endpoints::Service::Discogs,
                                  Endpoints::Service::Lrclib, Endpoints::Service::DrDatabase,
                                  Endpoints::Service::Wikipedia});
    }

    // Scripts MusicBrainz, Last.fm and Wikipedia to answer for `name` as their reply files answer for
    // Nova Lux, with a picture of that colour and size at `picturePath` for both Wikipedia and Last.fm.
    void serveArtistAnswers(const QString &name, const QByteArray &picturePath, const QColor &colour,
                            QSize size)
    {
        const QByteArray words = name.toUtf8();
        const QByteArray underscored = QByteArray(words).replace(' ', '_');
        const QByteArray plussed = QByteArray(words).replace(' ', '+');
        const auto about = [&](QByteArray body) {
            return body.replace("Nova_Lux", underscored)
                .replace("Nova Lux", words)
                .replace("Nova+Lux", plussed);
        };
        const QByteArray picture = web->baseUrl().toLatin1() + picturePath;
        web->serveJson("/ws/2/artist/", serviceReply(QStringLiteral("musicbrainz/search-artist.json")));
        web->serveJson("/ws/2/artist/e95e044b-9dfe-482a-8037-bc8a55907913",
                       about(serviceReply(QStringLiteral("musicbrainz/artist.json"))));
        web->serveJson("/2.0",
                       "method=artist.getinfo&artist=" + QUrl::toPercentEncoding(name) +
                           "&api_key=k&format=json",
                       about(serviceReply(QStringLiteral("lastfm/artist.json")))
                           .replace("https://lastfm.example/i/300x300/nova.png", picture));
        web->serveJson("/en/api/rest_v1/page/summary/" + underscored + "_(band)",
                       serviceReply(QStringLiteral("wikipedia/summary.json"))
                           .replace("https://upload.wikimedia.org/wikipedia/commons/thumb/a/ab/"
                                    "Nova_Lux_1997.jpg/320px-Nova_Lux_1997.jpg",
                                    picture)
                           .replace("Nova_Lux", underscored)
                           .replace("Nova Lux", words));
        web->serveJson("/en/w/api.php", serviceReply(QStringLiteral("wikipedia/search-empty.json")));
        web->serveJson("/es/w/api.php", serviceReply(QStringLiteral("wikipedia/search-empty.json")));
        web->serve(picturePath,
                   HttpFixture::Reply(200, pngBytes(colour, size), {{"Content-Type", "image/png"}}));
    }

    // A window of 900 x 700 px whose library has loaded, showing the tab.
    void openWindow(BrowseMode tab)
    {
        using namespace std::chrono_literals;
        clearMetadataCache();
        vm = std::make_unique<PlayerViewModel>();
        vm->setTickInterval(100ms);
        vm->library()->setGenreLookup(std::make_shared<FakeGenreLookup>());
        view = std::make_unique<PlayerView>(vm.get());
        view->resize(900, 700);
        view->show();
        vm->start();
        QTRY_COMPARE_WITH_TIMEOUT(vm->library()->albums().size(), 4, test::kProcessWait);
        view->navigation()->setBrowseMode(tab);
    }

    void closeWindow()
    {
        view.reset();
        vm.reset();
    }

    // The tab's browser on screen (a replaced one may linger until it is deleted).
    template <typename List> List *shown(BrowseMode tab) const
    {
        const QString name = QStringLiteral("tab:") + BrowseModes::rawValue(tab);
        for (List *list : view->findChildren<List *>(name)) {
            if (list->isVisible())
                return list;
        }
        return nullptr;
    }

    std::unique_ptr<RealMpd> mpd;
    std::unique_ptr<HttpFixture> web;
    std::unique_ptr<PlayerViewModel> vm;
    std::unique_ptr<PlayerView> view;
};

// Clicks the shown row of a browser list whose entry has that name (nameOf(row)).
template <typename NameOf> void clickRowNamed(BrowserListPage &page, const QString &name, NameOf nameOf)
{
    QListView *rows = page.list();
    for (int row = 0; row < rows->model()->rowCount(); ++row) {
        if (nameOf(row) != name)
            continue;
        const QRect rect = rows->visualRect(rows->model()->index(row, 0));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rect.center());
        return;
    }
    QFAIL(qPrintable(QStringLiteral("no row for ") + name));
}

} // namespace test
