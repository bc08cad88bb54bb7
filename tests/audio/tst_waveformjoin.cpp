#include "audio/WaveformGenerator.h"
#include "support/TestEnvironment.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A stand-in for ffmpeg, first on the program path: it notes each run in "runs", waits until the file
// "go" exists, and writes 800 unsigned 8-bit samples, the loudest in its second half.
const QByteArray kDecoder = "#!/bin/sh\n"
                            "here=$(dirname \"$0\")\n"
                            "echo run >> \"$here/runs\"\n"
                            "while [ ! -e \"$here/go\" ]; do sleep 0.01; done\n"
                            "head -c 400 /dev/zero | tr '\\000' '\\240'\n"
                            "head -c 400 /dev/zero | tr '\\000' '\\300'\n";

qsizetype lineCount(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
}

} // namespace

// Every window asks for the waveform of the file that plays, at about the same moment: the file is decoded
// once, and each asker gets its values.
class WaveformJoinTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tools.isValid());
        QFile decoder(m_tools.filePath(QStringLiteral("ffmpeg")));
        QVERIFY(decoder.open(QIODevice::WriteOnly));
        decoder.write(kDecoder);
        decoder.close();
        QVERIFY(decoder.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", m_tools.path().toLocal8Bit() + ':' + qgetenv("PATH"));
    }

    void askersOfAFileBeingDecodedShareOneDecoding()
    {
        QTemporaryDir music;
        QVERIFY(music.isValid());
        const QString song = music.filePath(QStringLiteral("song.flac"));
        QFile file(song);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not decoded here");
        file.close();

        const WaveformGenerator::Extractions extractions;
        QCoro::Task<QList<float>> first = WaveformGenerator::generatePeaks(extractions, song);
        QCoro::Task<QList<float>> second = WaveformGenerator::generatePeaks(extractions, song);
        QCoro::Task<QList<float>> third = WaveformGenerator::generatePeaks(extractions, song);
        const QString runs = m_tools.filePath(QStringLiteral("runs"));
        QTRY_COMPARE(lineCount(runs), 1);
        QFile go(m_tools.filePath(QStringLiteral("go")));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();

        QList<float> expected(400, 0.5f);
        for (qsizetype i = 200; i < 400; ++i)
            expected[i] = 1.0f;
        QCOMPARE(QCoro::waitFor(std::move(first)), expected);
        QCOMPARE(QCoro::waitFor(std::move(second)), expected);
        QCOMPARE(QCoro::waitFor(std::move(third)), expected);
        QCOMPARE(lineCount(runs), 1);
    }

private:
    QTemporaryDir m_tools;
};

QUENLARK_TEST_MAIN(WaveformJoinTest)
#include "tst_waveformjoin.moc"
