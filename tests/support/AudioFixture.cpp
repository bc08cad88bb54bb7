/*
 * Writes test audio files by running ffmpeg on a lavfi filter graph. makeSignal builds an aevalsrc
 * graph from an expression, sample rate and length, and makeAudio runs ffmpeg on any graph. Both
 * return false, with a warning, when ffmpeg is missing or fails.
 */
#include "support/AudioFixture.h"
#include "core/ProcessRunner.h"
#include "core/ProgramFinder.h"

#include <QTest>

using namespace std::chrono_literals;

namespace test {

bool makeSignal(const QString &path, const QString &expression, double seconds, int sampleRate)
{
    QStringList outputOptions;
    // For .wav output, samples are written as 32-bit float PCM.
    if (path.endsWith(QLatin1String(".wav")))
        outputOptions << "-c:a"
                      << "pcm_f32le";
    return makeAudio(path,
                     QStringLiteral("aevalsrc='%1':s=%2:d=%3").arg(expression).arg(sampleRate).arg(seconds),
                     outputOptions);
}

bool makeAudio(const QString &path, const QString &graph, const QStringList &outputOptions)
{
    const auto ffmpeg = ProgramFinder::ffmpegPath();
    if (!ffmpeg) {
        qWarning("ffmpeg is not installed");
        return false;
    }
    QStringList arguments{"-v", "error", "-f", "lavfi", "-i", graph};
    arguments << outputOptions << "-y" << path;
    QByteArray output;
    // Waits at most 60 seconds for ffmpeg to finish.
    const auto result = ProcessRunner::capture(*ffmpeg, arguments, &output, 60s);
    if (!result.succeeded())
        qWarning("ffmpeg could not write %s", qPrintable(path));
    return result.succeeded();
}

} // namespace test
