// ctest-timeout: 180
#include "audio/AudioSampleProvider.h"
#include "audio/FIFOReader.h"
#include "audio/FileAudioReader.h"
#include "core/AppSettings.h"
#include "core/MPDConfFile.h"
#include "core/WorkPool.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/Waits.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtEndian>

#include <cmath>
#include <fcntl.h>
#include <numbers>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Path relative to the test music library; other tests expect a 220 Hz tone at 44100 Hz, 10 s
// long.
const QString kFirstTrack =
    QStringLiteral("Aurora Fields/Northern Lights/01 Morning Frost.flac"); // 220 Hz, 10 s

// Packs each pair as one 4-byte frame: left then right, both 16-bit little-endian, the layout of
// the "44100:16:2" pipe format.
QByteArray frames(const QList<std::pair<qint16, qint16>> &lefRight)
{
    QByteArray bytes;
    for (const auto &[left, right] : lefRight) {
        char frame[4];
        qToLittleEndian<qint16>(left, frame);
        qToLittleEndian<qint16>(right, frame + 2);
        bytes.append(frame, 4);
    }
    return bytes;
}

// Frames whose mono value is i / 65536 × 2 for i = first, first + 1, …
QByteArray countingFrames(int first, int count)
{
    // Both channels carry i, so the mono value is (i + i) / 65536. For i = 952 that is 1904 /
    // 65536.
    QList<std::pair<qint16, qint16>> list;
    for (int i = first; i < first + count; ++i)
        list.append({qint16(i), qint16(i)});
    return frames(list);
}

float counted(int i)
{
    return float(2 * i) / 65536.0f;
}

// The test library's first track as ffmpeg's sine source makes it: amplitude 1/8.
float toneSample(qint64 index)
{
    // Index is a sample count at 44100 Hz; 5.25 s is index 231525.
    return 0.125f * float(std::sin(2 * std::numbers::pi * 220.0 * double(index) / 44100.0));
}

// A named pipe with a writer end this test opens and closes.
class Pipe {
public:
    // The fifo is made with owner-only access; if mkfifo fails, openWriter later finds no reader
    // and returns false.
    explicit Pipe(const QString &path) : m_path(path) { ::mkfifo(path.toLocal8Bit().constData(), 0600); }
    ~Pipe() { closeWriter(); }
    // Blocks until the reader has the pipe open (the reader opens it within 0.5 s on an idle machine).
    bool openWriter()
    {
        // With O_NONBLOCK, opening a fifo for writing fails at once while no reader has it open.
        // The loop retries every 20 ms until test::kProcessWait runs out.
        for (QDeadlineTimer deadline(test::kProcessWait); !deadline.hasExpired() && m_fd < 0;) {
            m_fd = ::open(m_path.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (m_fd < 0)
                QTest::qWait(20); // ENXIO: nobody reads yet
        }
        return m_fd >= 0;
    }
    void write(const QByteArray &bytes)
    {
        // The test expects the whole block to be written in one call; a short write fails the
        // comparison.
        QCOMPARE(::write(m_fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    }
    void closeWriter()
    {
        // Resetting m_fd makes a second close, for example from the destructor after an explicit
        // closeWriter, do nothing.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    QString m_path;
    int m_fd = -1;
};

// Writes an MPD configuration at the installed path whose only output is a fifo at fifoPath in
// 44100:16:2 format. Truncate replaces whatever the previous test wrote.
void writeMpdConf(const QString &fifoPath)
{
    const QString confPath = MPDConfFile::installedMPDConfPath();
    QDir().mkpath(QFileInfo(confPath).absolutePath());
    QFile conf(confPath);
    QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    conf.write(
        QStringLiteral("music_directory \"%1\"\naudio_output {\n  type \"fifo\"\n  name \"Visualizer\"\n"
                       "  path \"%2\"\n  format \"44100:16:2\"\n}\n")
            .arg(test::musicLibrary(), fifoPath)
            .toUtf8());
}

// One data row for framesBecomeMonoFloats: raw pipe bytes and the mono samples they must become.
struct ConversionRow {
    QByteArray bytes;
    QList<float> expected;
};

// One data row for fifoIsUsedOnlyForThisMachine: a host setting and whether the pipe should be
// used for it.
struct HostRow {
    QString host;
    bool usesFifo;
};

} // namespace

Q_DECLARE_METATYPE(ConversionRow)
Q_DECLARE_METATYPE(HostRow)

class SampleFeedTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The file-decoding tests resolve kFirstTrack against this library path.
        AppSettings::shared()->setMusicLibraryPath(test::musicLibrary());
    }

    void framesBecomeMonoFloats_data()
    {
        QTest::addColumn<ConversionRow>("row");
        // Mono is (left + right) / 65536: 32767 + 32767 = 65534, so full scale never quite reaches
        // 1, while −32768 × 2 gives exactly −1.
        QTest::newRow("both channels at full scale")
            << ConversionRow{frames({{32767, 32767}}), {65534.0f / 65536.0f}};
        QTest::newRow("opposite halves cancel") << ConversionRow{frames({{16384, -16384}}), {0.0f}};
        QTest::newRow("most negative frame") << ConversionRow{frames({{-32768, -32768}}), {-1.0f}};
        QTest::newRow("one channel alone counts half")
            << ConversionRow{frames({{0, 32767}}), {32767.0f / 65536.0f}};
        // Two trailing bytes cannot form a frame and yield no sample: (100 + 100) / 65536 is the
        // only value.
        QTest::newRow("bytes of an incomplete frame dropped")
            << ConversionRow{frames({{100, 100}}) + QByteArray("\x01\x02", 2), {200.0f / 65536.0f}};
    }
    void framesBecomeMonoFloats()
    {
        QFETCH(ConversionRow, row);
        const QList<float> mono = FIFOReader::monoSamples(row.bytes);
        QCOMPARE(mono, row.expected);
    }

    void fullScaleReadsAsInTheDisplay()
    {
        // 65534 / 65536 = 0.999969…, shown to five places as 0.99997.
        QCOMPARE(QString::number(FIFOReader::monoSamples(frames({{32767, 32767}})).constFirst(), 'f', 5),
                 QStringLiteral("0.99997"));
        // 8190 bytes hold 2047 whole frames of 4 bytes; the 2 bytes left over are dropped.
        QCOMPARE(FIFOReader::monoSamples(QByteArray(8190, '\0')).size(), 2047);
    }

    void readsAPipeUntilItsWriterCloses()
    {
        const QString path = m_dir.filePath(QStringLiteral("stream.fifo"));
        Pipe pipe(path);
        FIFOReader reader;
        reader.start(path);
        QVERIFY(pipe.openWriter());
        // Called right after openWriter, which only succeeds once the reader has the pipe open, so
        // no bytes are written before anyone reads.
        pipe.write(countingFrames(0, 1500));
        QTRY_COMPARE(reader.accumulatedSamples().size(), 1500);
        pipe.write(countingFrames(1500, 1500));
        // QTRY waits until the reader has caught up with the second write; only then are the
        // window checks meaningful.
        QTRY_COMPARE(reader.accumulatedSamples().last(), counted(2999));
        const QList<float> window = reader.accumulatedSamples();
        // 3000 samples were sent, but the accumulated list keeps only the newest 2048: samples 952
        // to 2999, since 3000 − 2048 = 952.
        QCOMPARE(window.size(), 2048);
        QCOMPARE(window.first(), counted(952));
        // samples() is expected to end at the same newest sample while holding at most 2048
        // values.
        QVERIFY(!reader.samples().isEmpty() && reader.samples().size() <= 2048);
        QCOMPARE(reader.samples().last(), counted(2999));

        // MPD stopped: the writer closes the pipe, and both lists empty.
        pipe.closeWriter();
        // Closing the only writer gives the reader end of file; the test expects both lists to be
        // cleared then.
        QTRY_VERIFY(reader.accumulatedSamples().isEmpty() && reader.samples().isEmpty());

        // MPD plays again: the reader has reopened the pipe.
        QVERIFY(pipe.openWriter());
        pipe.write(countingFrames(7, 10));
        // Only the 10 new samples are expected: nothing from before the close survives.
        QTRY_COMPARE(reader.accumulatedSamples(), FIFOReader::monoSamples(countingFrames(7, 10)));
        reader.stop();
        QVERIFY(!reader.isRunning());
    }

    void framesSplitAcrossWritesStayAligned()
    {
        const QString path = m_dir.filePath(QStringLiteral("split.fifo"));
        Pipe pipe(path);
        FIFOReader reader;
        reader.start(path);
        QVERIFY(pipe.openWriter());
        const QByteArray bytes = frames({{100, 100}, {-300, -300}, {50, 50}});
        // Six bytes are one whole frame plus half of the next. Exactly one sample must appear; the
        // two spare bytes must wait for the rest of their frame.
        pipe.write(bytes.left(6));
        QTRY_COMPARE(reader.accumulatedSamples().size(), 1);
        pipe.write(bytes.mid(6));
        QTRY_COMPARE(reader.accumulatedSamples(), FIFOReader::monoSamples(bytes));
    }

    void neverReadsAnythingButAPipe()
    {
        const QString path = m_dir.filePath(QStringLiteral("plain.raw"));
        QFile plain(path);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write(countingFrames(1, 100));
        plain.close();
        FIFOReader reader;
        reader.start(path);
        // A regular file is refused as a source. Waiting for two failures shows the reader keeps
        // retrying rather than giving up or reading the file.
        QTRY_VERIFY_WITH_TIMEOUT(reader.failedOpens() >= 2,
                                 test::kProcessWait); // refused, and refused again on its retry
        QVERIFY(reader.accumulatedSamples().isEmpty());
        reader.stop(); // also returns at once from its wait between attempts
        QVERIFY(!reader.isRunning());
    }

    void cutsWindowsFromADecodedFile()
    {
        FileAudioReader reader;
        reader.prepare(kFirstTrack);
        // prepare is expected to resolve the relative path against the music library; the decoded
        // path ends with it.
        QVERIFY(reader.decodedFile().endsWith(kFirstTrack));
        // 5.25 s × 44100 = 231525, the first sample of the window; the tone is compared at a few
        // offsets with a 1e-3 tolerance.
        reader.update(5.25);
        const QList<float> window = reader.accumulatedSamples();
        QCOMPARE(window.size(), 2048);
        QCOMPARE(reader.samples(), window);
        for (int i : {0, 1, 100, 2047})
            QVERIFY2(std::abs(window[i] - toneSample(231525 + i)) < 1e-3f, qPrintable(QString::number(i)));
        // The track has 441000 samples; starting 441 before the end leaves a short window of
        // exactly 441. The 1e-9 keeps rounding from landing one sample early.
        reader.update(10 - 441.0 / 44100 + 1e-9); // the last 441 samples
        QCOMPARE(reader.samples().size(), 441);
        // Positions past the end or before the start both give no samples.
        reader.update(10.5);
        QVERIFY(reader.samples().isEmpty());
        reader.update(-1);
        QVERIFY(reader.samples().isEmpty());
    }

    void missingFileIsNeverDecoded()
    {
        FileAudioReader reader;
        // A path that does not exist under the library must leave decodedFile() empty rather than
        // holding a failed path.
        reader.prepare(QStringLiteral("No Such/Album/track.flac"));
        reader.update(1);
        QVERIFY(reader.decodedFile().isEmpty());
        QVERIFY(reader.samples().isEmpty());
    }

    void fileModeFollowsThePlaybackPosition()
    {
        AppSettings::shared()->setMpdHost(QStringLiteral("music-server.lan"));
        double now = 100;
        // The provider reads time through this lambda, so the test moves the clock by changing
        // now.
        AudioSampleProvider provider([&] { return now; });
        provider.update(kFirstTrack, 5.0, true);
        // Waits for any job update() might have queued on the shared pool, so the empty check
        // below cannot pass only because decoding is still running.
        QVERIFY(workPool()->waitForDone(30000)); // a decoding would run there
        QVERIFY2(provider.fileReader().decodedFile().isEmpty(), "nothing is decoded while no view is shown");

        provider.start();
        // start() is what allows decoding; the host is remote, so the file source is used instead
        // of the pipe.
        QTRY_VERIFY_WITH_TIMEOUT(!provider.fileReader().decodedFile().isEmpty(), test::kProcessWait);
        now += 0.25; // the view asks a quarter second after the poll
        const QList<float> playing = provider.getAccumulatedSamples();
        QCOMPARE(playing.size(), 2048);
        // Position 5.0 plus the 0.25 s since update gives 5.25 s, sample 231525; index 50 is
        // sample 231575.
        QVERIFY(std::abs(playing[0] - toneSample(231525)) < 1e-3f);
        QVERIFY(std::abs(playing[50] - toneSample(231575)) < 1e-3f);

        // With playing false, the clock no longer advances the position: after 3 more seconds,
        // index 50 is still 5.0 s × 44100 + 50 = 220550.
        provider.update(kFirstTrack, 5.0, false); // paused: the position stays
        now += 3;
        QVERIFY(std::abs(provider.getSamples()[50] - toneSample(220550)) < 1e-3f);
        provider.stop();
    }

    void fifoIsUsedOnlyForThisMachine_data()
    {
        QTest::addColumn<HostRow>("row");
        QTest::newRow("localhost") << HostRow{QStringLiteral("localhost"), true};
        QTest::newRow("IPv4 loopback") << HostRow{QStringLiteral("127.0.0.1"), true};
        QTest::newRow("capitalised name") << HostRow{QStringLiteral("Localhost"), false};
        QTest::newRow("IPv6 loopback") << HostRow{QStringLiteral("::1"), false};
        QTest::newRow("another machine") << HostRow{QStringLiteral("music-server.lan"), false};
    }
    void fifoIsUsedOnlyForThisMachine()
    {
        QFETCH(HostRow, row);
        const QString path = m_dir.filePath(QStringLiteral("mpd.fifo"));
        // Each data row reuses the same fifo, so it is made only if an earlier row has not already
        // made it.
        if (!QFileInfo::exists(path))
            QCOMPARE(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
        writeMpdConf(path);
        AppSettings::shared()->setMpdHost(row.host);
        AudioSampleProvider provider;
        provider.start();
        QCOMPARE(provider.fifoPath(), path);
        // fifoPath comes from the written configuration for every host; only availability and
        // reading depend on the host.
        QCOMPARE(provider.fifoAvailable(), row.usesFifo);
        QCOMPARE(provider.isReadingFifo(), row.usesFifo);
        provider.stop();
        QVERIFY(!provider.isReadingFifo());
    }

    void fifoReaderRunsWhileAnyViewIsShown()
    {
        const QString path = m_dir.filePath(QStringLiteral("mpd.fifo"));
        writeMpdConf(path);
        AppSettings::shared()->setMpdHost(QStringLiteral("localhost"));
        AudioSampleProvider provider;
        QVERIFY(provider.getSamples().isEmpty());
        QVERIFY(!provider.isReadingFifo());
        provider.start();
        // start and stop are counted: the reader keeps running until every start has been matched
        // by a stop.
        provider.start(); // a second view
        QVERIFY(provider.isReadingFifo());
        provider.stop();
        QVERIFY(provider.isReadingFifo());
        provider.stop();
        QVERIFY(!provider.isReadingFifo());
    }

    void sourceFollowsTheHostWhileShown()
    {
        // The host is told to a provider that already exists: a change in the settings moves its
        // next frame from the pipe to the playing file and back.
        const QString path = m_dir.filePath(QStringLiteral("mpd.fifo"));
        if (!QFileInfo::exists(path))
            QCOMPARE(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
        writeMpdConf(path);
        AppSettings::shared()->setMpdHost(QStringLiteral("localhost"));
        AudioSampleProvider provider;
        provider.start();
        // The reader of the previous test may still be letting the pipe go on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(provider.isReadingFifo(), test::kProcessWait);
        // Changing the setting alone must stop the pipe reading, with no new start; the next
        // getSamples sees no pipe and returns nothing.
        AppSettings::shared()->setMpdHost(QStringLiteral("music-server.lan"));
        QVERIFY(!provider.fifoAvailable());
        QVERIFY(provider.getSamples().isEmpty());
        QVERIFY(!provider.isReadingFifo());
        AppSettings::shared()->setMpdHost(QStringLiteral("127.0.0.1"));
        QVERIFY(provider.fifoAvailable());
        // The source is chosen again on a getSamples call, so this call switches back to the pipe
        // for 127.0.0.1.
        provider.getSamples();
        QTRY_VERIFY(provider.isReadingFifo());
        provider.stop();
    }

    void sourceFollowsThePipeComingAndGoing()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("watched")));
        const QString path = m_dir.filePath(QStringLiteral("watched/mpd.fifo"));
        const QString away = m_dir.filePath(QStringLiteral("watched/elsewhere.fifo"));
        Pipe pipe(path);
        writeMpdConf(path);
        AppSettings::shared()->setMpdHost(QStringLiteral("localhost"));
        AudioSampleProvider provider;
        provider.start();
        QVERIFY(provider.isReadingFifo());
        QVERIFY(provider.fifoAvailable());

        // While the reader runs, the pipe's renames and removal are seen without a read.
        QVERIFY(QFile::rename(path, away));
        QTRY_VERIFY(!provider.fifoAvailable());
        QVERIFY(QFile::rename(away, path));
        QTRY_VERIFY(provider.fifoAvailable());
        QVERIFY(QFile::remove(path));
        QTRY_VERIFY(!provider.fifoAvailable());
        // Once the pipe is gone, getSamples falls back to the file source; the empty return value
        // is not checked.
        provider.getSamples();
        QVERIFY(!provider.isReadingFifo()); // the file source now

        // A pipe made again is the source again at the next call.
        QCOMPARE(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
        QVERIFY(provider.fifoAvailable());
        provider.getSamples();
        QVERIFY(provider.isReadingFifo());
        provider.stop();
    }

    void withoutAFifoOutputTheUsualPipeIsTried()
    {
        QFile::remove(MPDConfFile::installedMPDConfPath());
        // With no configuration file left, the provider falls back to /tmp/mpd.fifo.
        QCOMPARE(AudioSampleProvider::configuredFifoPath(), QStringLiteral("/tmp/mpd.fifo"));
    }

private:
    // Holds every fifo and file these tests make; it is removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

QUENLARK_TEST_MAIN(SampleFeedTest)
#include "tst_samplefeed.moc"
