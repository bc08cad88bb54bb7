#include "support/TestEnvironment.h"

#include "core/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTest>

namespace test {

TestEnvironment::TestEnvironment()
{
    const QString root = m_dir.path();
    const auto make = [&](const char *variable, const QString &sub) {
        const QString path = root + QLatin1Char('/') + sub;
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(variable, QFile::encodeName(path));
    };
    make("HOME", QStringLiteral("home"));
    make("XDG_CONFIG_HOME", QStringLiteral("home/.config"));
    make("XDG_CACHE_HOME", QStringLiteral("home/.cache"));
    make("XDG_STATE_HOME", QStringLiteral("home/.local/state"));
    // XDG_DATA_HOME and XDG_RUNTIME_DIR may belong to the keyring session that wraps the tests;
    // keep them when set, otherwise make private ones.
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        make("XDG_DATA_HOME", QStringLiteral("home/.local/share"));
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        make("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    // No test reaches the internet: every web service points at a closed loopback port, unless the test
    // points it at a fixture server of its own.
    if (qEnvironmentVariableIsEmpty("QUENLARK_ENDPOINTS")) {
        QStringList pairs;
        for (const char *service : {"musicbrainz", "coverartarchive", "discogs", "discogs-web", "lastfm",
                                    "wikipedia", "lrclib", "drdatabase"})
            pairs.append(QLatin1String(service) + QStringLiteral("=http://127.0.0.1:9"));
        qputenv("QUENLARK_ENDPOINTS", pairs.join(QLatin1Char(',')).toLatin1());
    }
    // The machine's own MPD configuration is neither read nor written: the system-wide files are looked
    // for under the private folder (none there unless a test puts one: test::systemMpdConf()).
    if (!qEnvironmentVariableIsSet("QUENLARK_SYSTEM_MPD_CONFS"))
        qputenv("QUENLARK_SYSTEM_MPD_CONFS", QFile::encodeName(root + QStringLiteral("/etc/mpd.conf")));
    // The preferences file is written as the program writes it.
    SettingsFile::install();
    // Test programs share one secret service; each keeps its credentials under a service of its own.
    qputenv("QUENLARK_CREDENTIAL_SERVICE",
            "Quenlark-test-" + QByteArray::number(QCoreApplication::applicationPid()));
}

QString systemMpdConf()
{
    return qEnvironmentVariable("QUENLARK_SYSTEM_MPD_CONFS").section(u':', 0, 0);
}

void writeSystemMpdConf(const QByteArray &text)
{
    const QString path = systemMpdConf();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
}

QString dataDir()
{
    const QString path = QStringLiteral(QUENLARK_TEST_DATA_DIR);
    QDir().mkpath(path);
    return path;
}

} // namespace test
