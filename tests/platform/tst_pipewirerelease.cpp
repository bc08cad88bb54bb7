#include "platform/PipeWireClock.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTimer>

namespace {

// A stand-in for pw-metadata that records each call's arguments, one line each, and keeps the forced
// rate in a file: listing prints it as PipeWire does, setting it replaces it.
const char kFakeTool[] =
    "#!/bin/sh\n"
    "dir=$(dirname \"$0\")\n"
    "echo \"$*\" >> \"$dir/calls\"\n"
    "if [ $# -eq 2 ]; then\n"
    "    echo 'Found \"settings\" metadata 32'\n"
    "    rate=$(cat \"$dir/rate\" 2>/dev/null)\n"
    "    [ -n \"$rate\" ] && echo \"update: id:0 key:'clock.force-rate' value:'$rate' type:''\"\n"
    "    exit 0\n"
    "fi\n"
    "echo \"$5\" > \"$dir/rate\"\n";

} // namespace

// Handing back the graph rate, against a recorded pw-metadata on PATH and a stand-in server socket.
class PipeWireReleaseTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString file(const QString &name) const { return m_dir.filePath(name); }

    // The calls that set the rate ("-n settings 0 clock.force-rate <rate>"), as the rates set; reads are
    // left out.
    QStringList ratesSet() const
    {
        QFile calls(file(QStringLiteral("calls")));
        if (!calls.open(QIODevice::ReadOnly))
            return {};
        QStringList rates;
        for (const QByteArray &line : calls.readAll().split('\n')) {
            if (line.startsWith("-n settings 0 clock.force-rate "))
                rates.append(QString::fromLatin1(line.mid(31)));
        }
        return rates;
    }

    // Another program of the session forces a rate (0: none).
    void forcedElsewhere(int rate)
    {
        QFile state(file(QStringLiteral("rate")));
        QVERIFY(state.open(QIODevice::WriteOnly | QIODevice::Truncate));
        state.write(QByteArray::number(rate) + '\n');
    }

private Q_SLOTS:
    void initTestCase()
    {
        QFile tool(file(QStringLiteral("pw-metadata")));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write(kFakeTool);
        tool.close();
        QVERIFY(tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QFile socket(file(QStringLiteral("pipewire-0")));
        QVERIFY(socket.open(QIODevice::WriteOnly));
        qputenv("PIPEWIRE_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + qgetenv("PATH"));
        QVERIFY(PipeWireClock::isRunning());
    }

    void init()
    {
        QFile::remove(file(QStringLiteral("calls")));
        forcedElsewhere(0);
    }

    void ownRateIsHandedBack()
    {
        QVERIFY(PipeWireClock::forceRate(96000));
        QVERIFY(PipeWireClock::forceRate(44100));
        QCOMPARE(PipeWireClock::forcedRate(), 44100);
        QVERIFY(PipeWireClock::release());
        QCOMPARE(ratesSet(), (QStringList{"96000", "44100", "0"}));
        QCOMPARE(PipeWireClock::forcedRate(), 0);

        // Handed back once: a second release sets nothing.
        QVERIFY(PipeWireClock::release());
        QCOMPARE(ratesSet().size(), 3);
    }

    void rateForcedElsewhereIsLeftAlone()
    {
        forcedElsewhere(48000);
        QVERIFY(PipeWireClock::release());
        QVERIFY(ratesSet().isEmpty());

        // Forced elsewhere after this process forced its own: still left alone.
        forcedElsewhere(0);
        QVERIFY(PipeWireClock::forceRate(96000));
        forcedElsewhere(48000);
        QVERIFY(PipeWireClock::release());
        QCOMPARE(ratesSet(), QStringList{"96000"});
        QCOMPARE(PipeWireClock::forcedRate(), 48000);
    }

    void rateThatWasForcedBeforeIsPutBack()
    {
        forcedElsewhere(48000);
        QVERIFY(PipeWireClock::forceRate(96000));
        QVERIFY(PipeWireClock::forceRate(88200));
        QVERIFY(PipeWireClock::release());
        QCOMPARE(ratesSet(), (QStringList{"96000", "88200", "48000"}));
    }

    // Last: the application's event loop runs and ends here.
    void ownRateIsHandedBackWhenTheProgramQuits()
    {
        QVERIFY(PipeWireClock::forceRate(96000));
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        QCOMPARE(ratesSet(), (QStringList{"96000", "0"}));
        QCOMPARE(PipeWireClock::forcedRate(), 0);
    }
};

QUENLARK_TEST_MAIN(PipeWireReleaseTest)
#include "tst_pipewirerelease.moc"
