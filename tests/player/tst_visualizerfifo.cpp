// ctest-timeout: 120
#include "audio/AudioSampleProvider.h"
#include "audio/SpectrumComputer.h"
#include "core/AppSettings.h"
#include "core/MPDConfFile.h"
#include "player/PlayerViewModel.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

// The visualizer's feed reading a real MPD's FIFO output while it plays the test library's first
// track, a 220 Hz tone.
class VisualizerFifoTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_mpd = std::make_unique<test::RealMpd>();
        QVERIFY2(m_mpd->isRunning(), qPrintable(m_mpd->startError()));
        // Quenlark finds this server's configuration where it looks first.
        const QString confPath = MPDConfFile::installedMPDConfPath();
        QDir().mkpath(QFileInfo(confPath).absolutePath());
        QVERIFY(QFile::link(m_mpd->configPath(), confPath));
        AppSettings::shared()->setMpdHost(m_mpd->host());
    }

    void readsTheFifoWhileMpdPlays()
    {
        AudioSampleProvider provider;
        provider.start();
        QCOMPARE(provider.fifoPath(), m_mpd->fifoPath());
        QVERIFY(provider.isReadingFifo());

        QVERIFY(m_mpd->command(QStringLiteral("add \"Aurora Fields/Northern Lights/01 Morning Frost.flac\""))
                    .endsWith(QStringLiteral("OK")));
        QVERIFY(m_mpd->command(QStringLiteral("play 0")).endsWith(QStringLiteral("OK")));
        QTRY_COMPARE_WITH_TIMEOUT(provider.getAccumulatedSamples().size(), 2048, test::kProcessWait);
        const QList<float> block = provider.getSamples();
        QVERIFY(!block.isEmpty() && block.size() <= 2048);

        // The stream is the tone at its level (each channel of the file at 1/8 of full scale, −3 dB)...
        const QList<float> window = provider.getAccumulatedSamples();
        const auto [low, high] = std::minmax_element(window.begin(), window.end());
        QVERIFY2(*high > 0.08f && *high < 0.1f && *low < -0.08f,
                 qPrintable(QStringLiteral("%1 %2").arg(*low).arg(*high)));
        // ...and its spectrum is loudest in the band that holds 220 Hz (bin 10.2 of 1,024).
        const QList<float> levels = SpectrumComputer::compute(window, 64);
        const qsizetype loudest = std::max_element(levels.begin(), levels.end()) - levels.begin();
        const SpectrumComputer::BinRange bins = SpectrumComputer::bandBins(1024, 64).at(loudest);
        QVERIFY2(bins.start <= 10 && bins.end >= 11, qPrintable(QStringLiteral("band %1").arg(loudest)));

        // MPD stops and closes the pipe: the feed empties.
        QVERIFY(m_mpd->command(QStringLiteral("stop")).endsWith(QStringLiteral("OK")));
        QTRY_VERIFY_WITH_TIMEOUT(provider.getAccumulatedSamples().isEmpty(), test::kProcessWait);
        QVERIFY(provider.getSamples().isEmpty());

        provider.stop();
        QVERIFY(!provider.isReadingFifo());
    }

    void playerPollKeepsTheFileSourceInStep()
    {
        // Without the FIFO the feed decodes the file the player state's poll reports as playing.
        QFile::remove(MPDConfFile::installedMPDConfPath());
        if (QFileInfo::exists(QStringLiteral("/tmp/mpd.fifo")))
            QSKIP("this machine has an MPD FIFO at the usual place");
        AppSettings::shared()->setMpdPort(m_mpd->port());
        AppSettings::shared()->setMusicLibraryPath(m_mpd->musicDirectory());
        AudioSampleProvider &feed = *AudioSampleProvider::shared();
        feed.start(); // a view is shown
        const QString file = QStringLiteral("Aurora Fields/Northern Lights/02 Harbour Lights.flac");
        QVERIFY(m_mpd->command(QStringLiteral("clear")).endsWith(QStringLiteral("OK")));
        QVERIFY(m_mpd->command(QStringLiteral("add \"%1\"").arg(file)).endsWith(QStringLiteral("OK")));
        QVERIFY(m_mpd->command(QStringLiteral("play 0")).endsWith(QStringLiteral("OK")));
        PlayerViewModel model;
        QCoro::waitFor(model.refresh());
        QCOMPARE(model.nowPlaying()->currentFile(), file);
        QTRY_VERIFY_WITH_TIMEOUT(feed.fileReader().decodedFile().endsWith(file), test::kProcessWait);
        QTRY_COMPARE(feed.getAccumulatedSamples().size(), 2048);
        feed.stop();
        QVERIFY(m_mpd->command(QStringLiteral("stop")).endsWith(QStringLiteral("OK")));
    }

    void cleanupTestCase() { m_mpd.reset(); }

private:
    std::unique_ptr<test::RealMpd> m_mpd;
};

QUENLARK_TEST_MAIN(VisualizerFifoTest)
#include "tst_visualizerfifo.moc"
