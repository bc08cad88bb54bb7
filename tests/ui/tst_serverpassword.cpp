#include "core/AppSettings.h"
#include "platform/CredentialStore.h"
#include "player/PlayerViewModel.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "support/WidgetLookup.h"
#include "ui/settings/GeneralTab.h"
#include "ui/setup/FirstRunSetupView.h"

#include <QCoroTask>
#include <QDir>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>

#include <memory>

// ctest-timeout: 120

using test::click;
using test::part;
using test::textOf;
using test::typeInto;

// A stored MPD password goes with the server it was entered for. Server A asks for a password; server B
// asks for none and refuses a wrong one ("incorrect password"), which is what it answered when A's
// password was sent to it after the server changed.
class ServerPasswordTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::RealMpd> m_locked; // A
    std::unique_ptr<test::RealMpd> m_open;   // B

    // What a player state made now sees of the server the settings name: its error, empty when it
    // connected.
    static QString connectionError()
    {
        PlayerViewModel model;
        QCoro::waitFor(model.refresh());
        if (model.connection()->connected())
            return {};
        return model.connection()->error().value_or(QStringLiteral("not connected"));
    }

    // The settings name A, with its password stored for it.
    void storedForA()
    {
        test::useMpd(*m_locked);
        AppSettings::shared()->setMpdPassword(m_locked->password());
        QCOMPARE(connectionError(), QString());
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppSettings::setSecretStore(&CredentialStore::shared());
        const QString empty = QDir::homePath() + QStringLiteral("/no-music");
        QVERIFY(QDir().mkpath(empty));
        m_locked = std::make_unique<test::RealMpd>(test::RealMpd::Options{empty, QStringLiteral("s3cret")});
        QVERIFY2(m_locked->isRunning(), qPrintable(m_locked->startError()));
        m_open = std::make_unique<test::RealMpd>(test::RealMpd::Options{empty, {}});
        QVERIFY2(m_open->isRunning(), qPrintable(m_open->startError()));
        AppSettings::shared()->setMusicLibraryPath(empty);
    }

    void cleanupTestCase()
    {
        m_locked.reset();
        m_open.reset();
    }

    void wizardStartWithANewServerLeavesTheOldPasswordBehind()
    {
        storedForA();
        FirstRunSetupView wizard([] {});
        wizard.show();
        typeInto(&wizard, QStringLiteral("hostField"), m_open->host());
        typeInto(&wizard, QStringLiteral("portField"), QString::number(m_open->port()));
        click(&wizard, QStringLiteral("startButton"));
        QCOMPARE(AppSettings::shared()->mpdPort(), qint64(m_open->port()));

        QCOMPARE(AppSettings::shared()->mpdPassword(), QString());
        QCOMPARE(connectionError(), QString());
    }

    void settingsWindowServerChangeLeavesTheOldPasswordBehind()
    {
        storedForA();
        GeneralTab tab;
        tab.show();
        QLineEdit *password = part<QLineEdit>(&tab, QStringLiteral("passwordField"));
        QCOMPARE(password->text(), m_locked->password());

        typeInto(&tab, QStringLiteral("portField"), QString::number(m_open->port()));
        QTest::keyClick(part<QLineEdit>(&tab, QStringLiteral("portField")), Qt::Key_Return);
        QCOMPARE(AppSettings::shared()->mpdPort(), qint64(m_open->port()));
        QCOMPARE(password->text(), QString());
        QCOMPARE(connectionError(), QString());

        // Back on A, its password is there again.
        typeInto(&tab, QStringLiteral("portField"), QString::number(m_locked->port()));
        QTest::keyClick(part<QLineEdit>(&tab, QStringLiteral("portField")), Qt::Key_Return);
        QCOMPARE(password->text(), m_locked->password());
        QCOMPARE(connectionError(), QString());
    }

    // A password stored for a server that has none: "Test connection" meets what the player meets, and
    // says what to do about it.
    void connectionTestAgreesWithThePlayerOnARefusedPassword()
    {
        test::useMpd(*m_open);
        AppSettings::shared()->setMpdPassword(QStringLiteral("s3cret"));
        const auto forget = qScopeGuard([] { AppSettings::shared()->setMpdPassword({}); });
        GeneralTab tab;
        tab.show();
        QSignalSpy finished(&tab, &GeneralTab::testFinished);
        click(&tab, QStringLiteral("testConnectionButton"));
        QVERIFY(finished.wait(test::kProcessWait));

        const QString shown = textOf(&tab, QStringLiteral("testResultLabel"));
        QVERIFY2(tab.testResult() && !tab.testResult()->success, qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("clear the Password field")), qPrintable(shown));
        QCOMPARE(connectionError(), shown);

        // Once the field is cleared, both connect.
        typeInto(&tab, QStringLiteral("passwordField"), QString());
        click(&tab, QStringLiteral("testConnectionButton"));
        QVERIFY(finished.wait(test::kProcessWait));
        QCOMPARE(textOf(&tab, QStringLiteral("testResultLabel")), QStringLiteral("Connected"));
        QCOMPARE(connectionError(), QString());
    }

    void runningPlayerKeepsItsServersPassword()
    {
        storedForA();
        PlayerViewModel model;
        // The settings move on to B; the player state still talks to A until it is made again.
        test::useMpd(*m_open);
        QCoro::waitFor(model.refresh());
        QVERIFY2(model.connection()->connected(),
                 qPrintable(model.connection()->error().value_or(QString())));
    }
};

QUENLARK_TEST_MAIN(ServerPasswordTest)
#include "tst_serverpassword.moc"
