/*
 * Runs AppSettings with no reachable secret service and checks the fallback. A password already in
 * plain preferences is still read and left there. Credentials typed this run stay in memory only,
 * so a later AppSettings does not see them. Exactly one diagnostic line explains this.
 */
#include "core/AppSettings.h"
#include "core/Diagnostics.h"
#include "core/MPDConf.h"
#include "platform/CredentialStore.h"
#include "support/TestEnvironment.h"

#include <QSettings>

// This process has no secret service: its D-Bus session address leads nowhere. Set before main, so
// that nothing has connected to the real session yet.
static const bool unreachableBus = [] {
    // Points the session bus at a socket path that does not exist, so every connection to it
    // fails.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quenlark-test-bus");
    qunsetenv("DISPLAY");
    return true;
}();

class CredentialsWithoutStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void credentialsLiveInMemoryWithOneWarning()
    {
        QVERIFY(unreachableBus);
        AppSettings::setSecretStore(&CredentialStore::shared());
        QSettings().setValue(QStringLiteral("mpdPassword"), QStringLiteral("plain secret"));
        QStringList lines;
        // Collects every diagnostic line so the single warning can be counted.
        Diagnostics::setSink([&lines](const QString &line) { lines << line; });

        AppSettings settings{MPDConf{}};
        QCOMPARE(settings.mpdPassword(), QStringLiteral("plain secret"));
        // Not confirmed by a secure store, so it stays where it was.
        QCOMPARE(QSettings().value(QStringLiteral("mpdPassword")).toString(), QStringLiteral("plain secret"));

        // Values typed now must stay in memory and must not fall back to plain preferences.
        settings.setLastfmApiKey(QStringLiteral("typed this run"));
        settings.setDiscogsSecret(QStringLiteral("also this run"));
        QCOMPARE(settings.lastfmApiKey(), QStringLiteral("typed this run"));
        QCOMPARE(settings.discogsSecret(), QStringLiteral("also this run"));
        QVERIFY(!QSettings().contains(QStringLiteral("lastfmApiKey")));
        QVERIFY(!QSettings().contains(QStringLiteral("discogsSecret")));

        const AppSettings nextRun{MPDConf{}};
        // A fresh instance lacks the in-memory value but still finds the password held in
        // preferences.
        QCOMPARE(nextRun.lastfmApiKey(), QString());
        QCOMPARE(nextRun.mpdPassword(), QStringLiteral("plain secret"));

        // Removes the sink before checking, so the lambda holding a reference to lines is not
        // called later.
        Diagnostics::setSink({});
        // Several credentials were touched, yet only one warning was written.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("[Settings] No secret service")),
                 qPrintable(lines.first()));
        QVERIFY(lines.first().contains(QStringLiteral("kept in memory for this run only")));
    }
};

QUENLARK_TEST_MAIN(CredentialsWithoutStoreTest)
#include "tst_credentialsnostore.moc"
