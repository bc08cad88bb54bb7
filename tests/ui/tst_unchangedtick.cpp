#include "core/AppSettings.h"
#include "core/WorkPool.h"
#include "player/PlayerAnalysis.h"
#include "player/PlayerViewModel.h"
#include "support/AlbumBuilder.h"
#include "support/FakeMpd.h"
#include "support/TestEnvironment.h"
#include "support/WidgetEvents.h"
#include "support/player/ScriptedPlayer.h"
#include "ui/window/PlayerView.h"

#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <QWidget>

namespace {

// Delivers the repaints that the reading asked for.
void paintWhatIsDue()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

// A main window over a player state whose MPD answers every reading alike: once the window has shown the
// first readings, a reading that finds nothing changed paints nothing.
class UnchangedTickTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppSettings::shared()->setHasCompletedSetup(true); }

    void anUnchangedReadingPaintsNothing_data()
    {
        QTest::addColumn<QByteArray>("status");
        const QByteArray song = "playlist: 4\nplaylistlength: 3\nsong: 0\nsongid: 1\nelapsed: 12.500\n"
                                "duration: 200.000\naudio: 44100:16:2\nbitrate: 900\nOK\n";
        QTest::newRow("playing") << QByteArray("state: play\n" + song);
        QTest::newRow("paused") << QByteArray("state: pause\n" + song);
        QTest::newRow("stopped") << QByteArray("state: stop\nplaylist: 4\nplaylistlength: 3\nOK\n");
    }
    void anUnchangedReadingPaintsNothing()
    {
        QFETCH(QByteArray, status);
        const QString folder = QStringLiteral("Aurora Fields/Northern Lights");
        QList<Track> tracks;
        QByteArray queue;
        for (int i = 0; i < 3; ++i) {
            const QString file = folder + QStringLiteral("/0%1 Song.flac").arg(i + 1);
            tracks << test::TrackBuilder(file);
            queue +=
                "file: " + file.toUtf8() + "\nTitle: Song " + QByteArray::number(i + 1) +
                "\nArtist: Aurora Fields\nAlbum: Northern Lights\nTime: 200\nPos: " + QByteArray::number(i) +
                "\nId: " + QByteArray::number(i + 1) + "\n";
        }
        const Album album = test::AlbumBuilder(folder)
                                .title(QStringLiteral("Northern Lights"))
                                .artist(QStringLiteral("Aurora Fields"))
                                .tracks(tracks);
        const QByteArray current = queue.left(queue.indexOf("\nId: 1\n") + 7) + "OK\n";
        test::ScriptedPlayer player(current, queue + "OK\n");
        player.script(status);
        player.model->library()->setAlbums({album});
        PlayerView view(player.model.get());
        view.resize(1100, 760);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // The first readings show the song and start what finishes in the background (its cover search,
        // its waveform: zeros, since the file cannot be read). Once that work is done and a reading paints
        // nothing, the window has shown all of it.
        const bool songShown = status.contains("songid");
        test::WidgetEvents counter(QEvent::Paint);
        qApp->installEventFilter(&counter);
        QVERIFY(QTest::qWaitFor(
            [&] {
                const bool settled = workPool()->activeThreadCount() == 0 &&
                                     (!songShown || !player.model->analysis()->waveformPeaks().isEmpty());
                counter.received.clear();
                player.refresh();
                paintWhatIsDue();
                return settled && counter.received.isEmpty();
            },
            20000));
        QVERIFY(player.model->connection()->connected());

        for (int i = 0; i < 5; ++i) {
            player.refresh();
            paintWhatIsDue();
        }
        QVERIFY2(counter.received.isEmpty(), qPrintable(counter.received.join(QLatin1String(", "))));

        // A reading that moved the position and the bitrate (each keeping its width) paints the time and the
        // bitrate shown (the counter sees what is painted), and neither the signal path's dot, whose colour
        // stays, nor a new layout of anything.
        if (status.contains("elapsed")) {
            QByteArray moved = status;
            moved.replace("elapsed: 12.500", "elapsed: 13.500").replace("bitrate: 900", "bitrate: 901");
            player.script(moved);
            test::WidgetEvents layouts(QEvent::LayoutRequest, true);
            qApp->installEventFilter(&layouts);
            player.refresh();
            paintWhatIsDue();
            qApp->removeEventFilter(&layouts);
            QVERIFY2(layouts.received.isEmpty(), qPrintable(layouts.received.join(QLatin1String(", "))));
            const QString painted = counter.received.join(QLatin1String(", "));
            QVERIFY2(counter.received.contains(QStringLiteral("TextLabel elapsed")), qPrintable(painted));
            QVERIFY2(counter.received.contains(QStringLiteral("TextLabel bitrate")), qPrintable(painted));
            QVERIFY2(!painted.contains(QLatin1String("SignalPathIndicator")), qPrintable(painted));
        }
        qApp->removeEventFilter(&counter);
    }
};

QUENLARK_TEST_MAIN(UnchangedTickTest)
#include "tst_unchangedtick.moc"
