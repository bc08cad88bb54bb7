/*
 * Tests how AppSettings keeps credential properties in a SecretStore instead of QSettings, using
 * FakeSecretStore in memory and SlowSecretStore, whose reads block until it is opened. Before each
 * test, init installs a fresh fake store and routes Diagnostics lines into m_lines; cleanup
 * removes both, so every test starts from empty preferences and an empty store. The tests check
 * round trips, the move of plain preferences into the store, and fallbacks that keep credentials
 * in memory when the store is missing or failing. They also check reads that wait only for
 * credentials, and a password tied to the server it was stored for.
 */
#include "core/AppSettings.h"
#include "core/Diagnostics.h"
#include "core/MPDConf.h"
#include "core/SecretStore.h"
#include "support/TestEnvironment.h"

#include <QHash>
#include <QMetaProperty>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A secret store in memory that can be made to fail: unavailable for reads, or refusing writes.
class FakeSecretStore : public SecretStore {
public:
    // Stored entries by key; a test can seed them directly to stand for what an earlier run left.
    QHash<QString, QString> entries;
    QString unavailable;   // when set, reads fail with this text
    QString refusesWrites; // when set, writes fail with this text
    // Counts every write call, refused ones included, so a test can tell whether AppSettings asked
    // the store at all.
    int writes = 0;

    Entry read(const QString &key) override
    {
        // Unavailability is checked before the entries, so a seeded store still reads as
        // unavailable while this is set.
        if (!unavailable.isEmpty())
            return {Status::Unavailable, {}, unavailable};
        if (!entries.contains(key))
            return {Status::Missing, {}, {}};
        return {Status::Found, entries.value(key), {}};
    }
    QString write(const QString &key, const QString &value) override
    {
        // Counted before the refusal check, so a refused write still adds one.
        ++writes;
        if (!refusesWrites.isEmpty())
            return refusesWrites;
        // An empty value deletes the entry instead of storing an empty string, so clearing a
        // credential shows as a missing key.
        if (value.isEmpty())
            entries.remove(key);
        else
            entries.insert(key, value);
        return {};
    }
    void writeLater(const QString &key, const QString &value,
                    std::function<void(const QString &)> done) override
    {
        // Runs the write at once on the caller's thread and hands its result to done, so
        // writeLater has finished before it returns.
        const QString error = write(key, value);
        if (done)
            done(error);
    }
};

// A store whose reads wait until it is opened, as a keyring service that is still starting.
class SlowSecretStore : public FakeSecretStore {
public:
    // Opens the store first so a read still blocked, or the opener thread still waiting, can
    // finish; joining without opening could wait forever.
    ~SlowSecretStore() override
    {
        open();
        if (m_opener.joinable())
            m_opener.join();
    }
    Entry read(const QString &key) override
    {
        // Flags that a read was asked for and wakes the opener thread, then blocks until m_open is
        // set; the predicate guards against spurious wakeups.
        std::unique_lock lock(m_mutex);
        m_asked = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        return FakeSecretStore::read(key);
    }
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // From now on the store opens once it has been asked for an entry, on a thread of its own.
    void openWhenAsked()
    {
        // The thread waits under the mutex and sets m_open itself once a read has raised m_asked,
        // or goes on at once if open was already called; the destructor joins it.
        m_opener = std::thread([this] {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_asked || m_open; });
            m_open = true;
            m_changed.notify_all();
        });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_asked = false;
    bool m_open = false;
    std::thread m_opener;
};

// Ways the store can fail, chosen per data row in withoutAWorkingStoreCredentialsStayInMemory.
enum class StoreFault { NoStore, Unavailable, RefusesWrites };

// A default MPDConf passed to every AppSettings, so no detected configuration affects what is
// read.
const MPDConf nothingDetected;

} // namespace

Q_DECLARE_METATYPE(StoreFault)

class AppSettingsCredentialsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeSecretStore> m_store;
    // Diagnostics lines collected by the sink installed in init.
    QStringList m_lines;

private Q_SLOTS:
    void init()
    {
        // Clears the preferences, because constructing AppSettings reads them and the tests check
        // what is left in them.
        QSettings().clear();
        m_store = std::make_unique<FakeSecretStore>();
        // m_store owns the store and AppSettings gets a raw pointer, so cleanup unsets it before
        // the next init destroys and replaces the store.
        AppSettings::setSecretStore(m_store.get());
        m_lines.clear();
        Diagnostics::setSink([this](const QString &line) { m_lines << line; });
    }
    void cleanup()
    {
        // The sink captures this, so it is removed after each test.
        Diagnostics::setSink({});
        AppSettings::setSecretStore(nullptr);
    }

    void roundTripThroughTheStore_data()
    {
        QTest::addColumn<QByteArray>("property");
        for (const char *property : {"mpdPassword", "lastfmApiKey", "discogsKey", "discogsSecret"})
            QTest::newRow(property) << QByteArray(property);
    }
    void roundTripThroughTheStore()
    {
        QFETCH(QByteArray, property);
        const QString key = QString::fromLatin1(property);
        // Quotes, a backslash and non-ASCII letters, to check that the value comes back unchanged
        // from the store.
        const QString value = QString::fromUtf8("clé \"quoted\" \\ ключ");
        AppSettings settings{nothingDetected};
        const QMetaObject *meta = settings.metaObject();
        // Finds the notify signal through the meta-object, so one test body covers all four
        // properties named in the data rows.
        QSignalSpy changed(&settings, meta->property(meta->indexOfProperty(property)).notifySignal());

        // The same value is set twice: the store is expected to be written both times, but the
        // change signal is expected only once.
        QVERIFY(settings.setProperty(property, value));
        QVERIFY(settings.setProperty(property, value));
        QCOMPARE(changed.count(), 1); // written twice, announced once
        QCOMPARE(m_store->writes, 2);
        QCOMPARE(m_store->entries.value(key), value);
        // The credential must not also appear under its own name in the plain preferences.
        QVERIFY(!QSettings().contains(key));
        // A fresh AppSettings stands for the next start and must read the value back from the
        // store.
        QCOMPARE(AppSettings{nothingDetected}.property(property).toString(), value);

        // Setting an empty string removes the entry, matching how FakeSecretStore::write treats
        // empty values.
        QVERIFY(settings.setProperty(property, QString()));
        QVERIFY(!m_store->entries.contains(key));
        QCOMPARE(AppSettings{nothingDetected}.property(property).toString(), QString());
        QVERIFY(m_lines.isEmpty());
    }

    void plainPreferenceMovesToTheStore()
    {
        // A credential found only in plain preferences is expected to be read, copied into the
        // store, and then removed from the preferences.
        QSettings().setValue(QStringLiteral("discogsKey"), QStringLiteral("left in preferences"));
        QCOMPARE(AppSettings{nothingDetected}.discogsKey(), QStringLiteral("left in preferences"));
        QCOMPARE(m_store->entries.value(QStringLiteral("discogsKey")), QStringLiteral("left in preferences"));
        QVERIFY(!QSettings().contains(QStringLiteral("discogsKey")));
    }

    void storeWinsOverAPlainPreference()
    {
        // With both present, the stored value wins and nothing is written, so the plain copy never
        // overwrites the stored one.
        m_store->entries.insert(QStringLiteral("mpdPassword"), QStringLiteral("from the store"));
        QSettings().setValue(QStringLiteral("mpdPassword"), QStringLiteral("left in preferences"));
        QCOMPARE(AppSettings{nothingDetected}.mpdPassword(), QStringLiteral("from the store"));
        QCOMPARE(m_store->writes, 0);
    }

    void withoutAWorkingStoreCredentialsStayInMemory_data()
    {
        QTest::addColumn<StoreFault>("failure");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no store installed") << StoreFault::NoStore << "none installed";
        QTest::newRow("store unavailable") << StoreFault::Unavailable << "locked";
        QTest::newRow("store refuses the move") << StoreFault::RefusesWrites << "refused";
    }
    void withoutAWorkingStoreCredentialsStayInMemory()
    {
        QFETCH(StoreFault, failure);
        QFETCH(QString, reason);
        // Each row breaks the store a different way; NoStore unsets it entirely, so m_store is
        // never asked.
        if (failure == StoreFault::NoStore)
            AppSettings::setSecretStore(nullptr);
        if (failure == StoreFault::Unavailable)
            m_store->unavailable = reason;
        if (failure == StoreFault::RefusesWrites)
            m_store->refusesWrites = reason;
        QSettings().setValue(QStringLiteral("mpdPassword"), QStringLiteral("plain secret"));

        AppSettings settings{nothingDetected};
        QCOMPARE(settings.mpdPassword(), QStringLiteral("plain secret"));
        // Not confirmed by a secure store, so it stays where it was.
        QCOMPARE(QSettings().value(QStringLiteral("mpdPassword")).toString(), QStringLiteral("plain secret"));
        // Taken after construction, because the failed move attempted while constructing may
        // already have counted writes.
        const int writesBefore = m_store->writes;

        // After a failure, a credential typed now lives only in this object: it is not saved to
        // preferences and not sent to the store.
        settings.setLastfmApiKey(QStringLiteral("typed this run"));
        QCOMPARE(settings.lastfmApiKey(), QStringLiteral("typed this run"));
        QVERIFY(!QSettings().contains(QStringLiteral("lastfmApiKey")));
        QCOMPARE(m_store->writes, writesBefore); // the store is no longer asked

        // The next start still finds the plain password in preferences, but not the key typed
        // during this run.
        const AppSettings nextRun{nothingDetected};
        QCOMPARE(nextRun.lastfmApiKey(), QString());
        QCOMPARE(nextRun.mpdPassword(), QStringLiteral("plain secret"));

        // Exactly one diagnostic is expected across construction and the later set, and it must
        // carry the reason given in the row.
        QCOMPARE(m_lines.size(), 1);
        QVERIFY2(m_lines.first().startsWith(QStringLiteral("[Settings] No secret service (") + reason + u')'),
                 qPrintable(m_lines.first()));
        QVERIFY(m_lines.first().contains(QStringLiteral("kept in memory for this run only")));
    }

    void slowStoreHoldsUpOnlyTheCredentials()
    {
        // A local SlowSecretStore replaces the fixture's fake for this test; its destructor opens
        // it so a pending read cannot block the exit.
        SlowSecretStore store;
        store.entries.insert(QStringLiteral("mpdPassword"), QStringLiteral("from the store"));
        store.entries.insert(QStringLiteral("discogsKey"), QStringLiteral("stored before"));
        AppSettings::setSecretStore(&store);
        QSettings().setValue(QStringLiteral("mpdHost"), QStringLiteral("music.local"));

        AppSettings settings{nothingDetected};
        // Opens the store when the test returns, even when a check fails early, so the credential
        // read started by AppSettings can finish.
        const auto openAtTheEnd = qScopeGuard([&store] { store.open(); });
        // A plain preference is served while the credential read is still pending, which shows as
        // credentialsRead not yet finished.
        QCOMPARE(settings.mpdHost(), QStringLiteral("music.local"));
        QVERIFY(!settings.credentialsRead().isFinished());
        // Asked for while the store has not answered, a credential waits for it.
        store.openWhenAsked();
        // This read blocks until the opener thread, woken by the store's read, opens the store;
        // afterwards the credential read must count as finished.
        QCOMPARE(settings.mpdPassword(), QStringLiteral("from the store"));
        QVERIFY(settings.credentialsRead().isFinished());
        QCOMPARE(settings.discogsKey(), QStringLiteral("stored before"));
    }

    void credentialAssignedWhileTheStoreIsReadStands()
    {
        SlowSecretStore store;
        store.entries.insert(QStringLiteral("discogsKey"), QStringLiteral("stored before"));
        AppSettings::setSecretStore(&store);

        AppSettings settings{nothingDetected};
        const auto openAtTheEnd = qScopeGuard([&store] { store.open(); });
        store.openWhenAsked();
        // The key is set before the store has answered; the test expects the value typed now to
        // stand, both in the object and in the store.
        settings.setDiscogsKey(QStringLiteral("typed now"));
        QCOMPARE(settings.discogsKey(), QStringLiteral("typed now"));
        QCOMPARE(store.entries.value(QStringLiteral("discogsKey")), QStringLiteral("typed now"));
    }

    void failedWriteKeepsLaterCredentialsInMemory()
    {
        AppSettings settings{nothingDetected};
        // Refusal is switched on only after construction, so only the two setters reach the store.
        m_store->refusesWrites = QStringLiteral("refused");
        settings.setDiscogsKey(QStringLiteral("first"));
        settings.setDiscogsSecret(QStringLiteral("second"));
        // After the first write is refused the store is not asked again, and the second credential
        // stays in memory only.
        QCOMPARE(m_store->writes, 1);
        QCOMPARE(settings.discogsSecret(), QStringLiteral("second"));
        QVERIFY(!QSettings().contains(QStringLiteral("discogsSecret")));
        QCOMPARE(m_lines.size(), 1);
        QVERIFY(m_lines.first().startsWith(QStringLiteral("[Settings] No secret service (refused)")));
    }

    void passwordBelongsToTheServerItWasStoredFor_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<qint64>("port");
        QTest::addColumn<QString>("expected");
        // The password is stored for music.local on port 6601; the rows expect it back only for
        // that exact host and port, with the host compared case-sensitively.
        QTest::newRow("its server") << "music.local" << qint64(6601) << "s3cret";
        QTest::newRow("another port") << "music.local" << qint64(6600) << "";
        QTest::newRow("another host") << "other.local" << qint64(6601) << "";
        QTest::newRow("host spelt otherwise") << "Music.local" << qint64(6601) << "";
    }
    void passwordBelongsToTheServerItWasStoredFor()
    {
        QFETCH(QString, host);
        QFETCH(qint64, port);
        QFETCH(QString, expected);
        AppSettings settings{nothingDetected};
        settings.setMpdHost(QStringLiteral("music.local"));
        settings.setMpdPort(6601);
        settings.setMpdPassword(QStringLiteral("s3cret"));
        // Attached after the setup, so it counts only the change caused by switching server.
        QSignalSpy changed(&settings, &AppSettings::mpdPasswordChanged);

        QCOMPARE(settings.mpdPasswordFor(host, port), expected);
        settings.setMpdHost(host);
        settings.setMpdPort(port);
        QCOMPARE(settings.mpdPassword(), expected);
        // Switching to another server empties the password and emits one change; staying on the
        // same server emits none.
        QCOMPARE(changed.count(), expected.isEmpty() ? 1 : 0);
        // The next start reads it with its server.
        QCOMPARE(AppSettings{nothingDetected}.mpdPassword(), expected);

        // Back on its own server, the password is there again.
        settings.setMpdHost(QStringLiteral("music.local"));
        settings.setMpdPort(6601);
        QCOMPARE(settings.mpdPassword(), QStringLiteral("s3cret"));
    }

    void passwordStoredBeforeServersWereRecordedStaysWithTheServerOfThatStart()
    {
        // A stored password with no recorded server, together with a host and port in the
        // preferences.
        m_store->entries.insert(QStringLiteral("mpdPassword"), QStringLiteral("from before"));
        QSettings().setValue(QStringLiteral("mpdHost"), QStringLiteral("music.local"));
        QSettings().setValue(QStringLiteral("mpdPort"), 6601);

        AppSettings settings{nothingDetected};
        QCOMPARE(settings.mpdPassword(), QStringLiteral("from before"));
        // The first start records the current host and port as the password's server, in host:port
        // form.
        QCOMPARE(QSettings().value(QStringLiteral("mpdPasswordServer")).toString(),
                 QStringLiteral("music.local:6601"));
        // Moving to another port hides the password now and at the next start, while
        // mpdPasswordFor the recorded server still returns it.
        settings.setMpdPort(6600);
        QCOMPARE(settings.mpdPassword(), QString());
        QCOMPARE(AppSettings{nothingDetected}.mpdPassword(), QString());
        QCOMPARE(AppSettings{nothingDetected}.mpdPasswordFor(QStringLiteral("music.local"), 6601),
                 QStringLiteral("from before"));
    }
};

QUENLARK_TEST_MAIN(AppSettingsCredentialsTest)
#include "tst_appsettingscredentials.moc"
