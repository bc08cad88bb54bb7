/*
 * Tests that AppSettings keeps four credentials in the desktop secret service through
 * CredentialStore, not in QSettings. Each data row sets one property through the meta-object
 * system, checks its notify signal, and reads the value back both from the store and from a fresh
 * AppSettings. Other slots show a value in plain preferences moving into the store on load, and
 * the store's value winning when both hold one. init wipes preferences and the store before each
 * slot so no slot sees another's values.
 */
#include "core/AppSettings.h"
#include "core/MPDConf.h"
#include "platform/CredentialStore.h"
#include "support/TestEnvironment.h"

#include <QSettings>
#include <QSignalSpy>

namespace {

// Pairs an AppSettings property name with a value; the property name is also the credential's key
// in the store.
struct CredentialRow {
    const char *property;
    QString value;
};

// The keys clearStore empties, the same four property names credentialRows uses.
const QStringList credentialKeys{QStringLiteral("mpdPassword"), QStringLiteral("lastfmApiKey"),
                                 QStringLiteral("discogsKey"), QStringLiteral("discogsSecret")};

// Returns the first failure, empty when every entry is gone.
QString clearStore()
{
    for (const QString &key : credentialKeys) {
        // Writing an empty value removes the entry, as the round trip checks by reading Missing
        // afterwards.
        if (const QString error = CredentialStore::shared().write(key, QString()); !error.isEmpty())
            return error;
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(CredentialRow)

class CredentialsTest : public QObject {
    Q_OBJECT

    static void credentialRows()
    {
        QTest::addColumn<CredentialRow>("row");
        // Values carry quotes, backslashes, spaces and non-ASCII letters, so any escaping or
        // encoding loss on the way to the store shows up.
        QTest::newRow("mpdPassword") << CredentialRow{"mpdPassword",
                                                      QStringLiteral("s3cret \"quoted\" \\ pass")};
        QTest::newRow("lastfmApiKey") << CredentialRow{"lastfmApiKey", QStringLiteral("0123456789abcdef")};
        QTest::newRow("discogsKey") << CredentialRow{"discogsKey", QString::fromUtf8("clé-ключ")};
        QTest::newRow("discogsSecret")
            << CredentialRow{"discogsSecret", QStringLiteral("secret with spaces")};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // AppSettings must be pointed at the store before any instance is built.
        AppSettings::setSecretStore(&CredentialStore::shared());
        const CredentialStore::Entry probe = CredentialStore::shared().read(QStringLiteral("mpdPassword"));
        // Fails once, with the store's own error, when no secret service answers, instead of
        // failing in every slot.
        QVERIFY2(probe.status != CredentialStore::Status::Unavailable,
                 qPrintable(QStringLiteral("no unlocked secret service in this D-Bus session (run the tests "
                                           "through scripts/test): ") +
                            probe.error));
    }
    void init()
    {
        QSettings().clear();
        QCOMPARE(clearStore(), QString());
    }
    void cleanupTestCase() { (void)clearStore(); }

    void roundTripThroughTheSecretService_data() { credentialRows(); }
    void roundTripThroughTheSecretService()
    {
        QFETCH(CredentialRow, row);
        const QString key = QString::fromLatin1(row.property);
        AppSettings settings{MPDConf{}};
        const QMetaProperty property =
            settings.metaObject()->property(settings.metaObject()->indexOfProperty(row.property));
        // Spies on the property's own notify signal, found through the meta-object by property
        // name.
        QSignalSpy changed(&settings, property.notifySignal());

        QVERIFY(settings.setProperty(row.property, row.value));
        QCOMPARE(changed.count(), 1);
        // Setting the same value again must not emit, so the count stays at 1.
        QVERIFY(settings.setProperty(row.property, row.value));
        QCOMPARE(changed.count(), 1);
        // The secret must not also land in plain preferences.
        QVERIFY(!QSettings().contains(key));

        const CredentialStore::Entry stored = CredentialStore::shared().read(key);
        QCOMPARE(int(stored.status), int(CredentialStore::Status::Found));
        QCOMPARE(stored.value, row.value);
        // A new instance reads the value back, so it did not live only in the first instance.
        QCOMPARE(AppSettings{MPDConf{}}.property(row.property).toString(), row.value);

        // Clearing emits once more and removes the store entry.
        QVERIFY(settings.setProperty(row.property, QString()));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(int(CredentialStore::shared().read(key).status), int(CredentialStore::Status::Missing));
        QCOMPARE(AppSettings{MPDConf{}}.property(row.property).toString(), QString());
    }

    void plainPreferenceMovesToTheSecretService_data() { credentialRows(); }
    void plainPreferenceMovesToTheSecretService()
    {
        QFETCH(CredentialRow, row);
        const QString key = QString::fromLatin1(row.property);
        // Leaves a value in plain preferences, as an older save would have.
        QSettings().setValue(key, row.value);

        const AppSettings first{MPDConf{}};
        QCOMPARE(first.property(row.property).toString(), row.value);
        // Loading moved it: it is gone from preferences and now in the store.
        QVERIFY(!QSettings().contains(key));
        const CredentialStore::Entry stored = CredentialStore::shared().read(key);
        QCOMPARE(int(stored.status), int(CredentialStore::Status::Found));
        QCOMPARE(stored.value, row.value);

        // A second load finds it in the store alone.
        const AppSettings next{MPDConf{}};
        QCOMPARE(next.property(row.property).toString(), row.value);
    }

    void secretServiceWinsOverAPlainPreference()
    {
        QCOMPARE(
            CredentialStore::shared().write(QStringLiteral("mpdPassword"), QStringLiteral("from the store")),
            QString());
        // With both holding a value, the store's copy is the one read.
        QSettings().setValue(QStringLiteral("mpdPassword"), QStringLiteral("left in preferences"));
        QCOMPARE(AppSettings{MPDConf{}}.mpdPassword(), QStringLiteral("from the store"));
    }
};

QUENLARK_TEST_MAIN(CredentialsTest)
#include "tst_credentials.moc"
