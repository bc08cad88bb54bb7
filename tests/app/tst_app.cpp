#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "support/TestEnvironment.h"
#include "app/QuenlarkApp.h"
#include "ui/window/MainWindow.h"
#include "ui/window/PlayerView.h"

#include <QAction>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTcpServer>

class TestApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The windows' player states poll; keep them off any MPD this machine may run.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        AppSettings::shared()->setMpdHost(QStringLiteral("127.0.0.1"));
        AppSettings::shared()->setMpdPort(probe.serverPort());
        AppSettings::shared()->setHasCompletedSetup(true);
    }

    void aboutNamesTheProgramAndItsVersion()
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
        QuenlarkApp::AboutOptions options = QuenlarkApp::aboutOptions();
        QCOMPARE(options.applicationName, QStringLiteral("Quenlark"));
        QCOMPARE(options.applicationVersion, QStringLiteral("1.0"));
        QCOMPARE(options.version, QStringLiteral("1"));
        QVERIFY(options.credits.startsWith(QStringLiteral("A music player for people who care about editions.\n\n")));
        QVERIFY(options.credits.contains(QStringLiteral("Bitperfect MPD playback with collector-grade metadata.\n"
                                                        "Browse by label, producer, engineer, edition and format.")));

        QCoreApplication::setApplicationVersion(QString());
        QCOMPARE(QuenlarkApp::aboutOptions().applicationVersion, QStringLiteral("Unknown"));

        QuenlarkApp app;
        QPointer<QMessageBox> box = app.showAbout();
        QVERIFY(box->isVisible());
        QVERIFY(!box->isModal());
        QVERIFY(box->text().contains(QStringLiteral("Quenlark")));
        box->close();
        QTRY_VERIFY(box.isNull());
    }

    void eachMainWindowHasItsOwnPlayerState()
    {
        QuenlarkApp app;
        MainWindow *first = app.newMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        QCOMPARE(first->minimumSize(), QSize(600, 500));
        QCOMPARE(first->size(), QSize(900, 700));
        QCOMPARE(PlayerViewModel::current(), first->playerView()->vm());

        app.newWindowAction()->trigger();
        QCOMPARE(app.mainWindows().size(), 2);
        MainWindow *second = app.mainWindows().last();
        QVERIFY(QTest::qWaitForWindowExposed(second));
        QVERIFY(second->playerView()->vm() != first->playerView()->vm());
        QCOMPARE(PlayerViewModel::current(), second->playerView()->vm());

        QPointer<MainWindow> closed(first);
        first->close();
        QTRY_VERIFY(closed.isNull());
        QCOMPARE(app.mainWindows().size(), 1);
    }

    void oneSettingsWindow()
    {
        QuenlarkApp app;
        QWidget *settings = app.showSettings();
        QVERIFY(settings->isWindow());
        QCOMPARE(settings->windowTitle(), QStringLiteral("Settings"));
        app.settingsAction()->trigger();
        QCOMPARE(app.showSettings(), settings);
    }

    void incomingUrlsAreHandedOn()
    {
        QuenlarkApp app;
        QSignalSpy received(&app, &QuenlarkApp::urlReceived);
        const QUrl url(QStringLiteral("quenlark://identify?album=/music/A&discogsId=12"));
        app.openUrl(url);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toUrl(), url);
    }
};

QUENLARK_TEST_MAIN(TestApp)
#include "tst_app.moc"
