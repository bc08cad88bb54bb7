#include "support/AudioFixture.h"

#include "core/AppSettings.h"
#include "core/ProcessRunner.h"

#include <QTest>

using namespace std::chrono_literals;

namespace test {

bool makeSignal(const QString &path, const QString &expression, double seconds, int sampleRate)
{
    const auto ffmpeg = AppSettings::ffmpegPath();
    if (!ffmpeg) {
        qWarning("ffmpeg is not installed");
        return false;
    }
    QStringList arguments{"-v", "error", "-f", "lavfi", "-i",
                          QStringLiteral("aevalsrc='%1':s=%2:d=%3").arg(expression).arg(sampleRate).arg(seconds)};
    if (path.endsWith(QLatin1String(".wav")))
        arguments << "-c:a" << "pcm_f32le";
    arguments << "-y" << path;
    QByteArray output;
    const auto result = ProcessRunner::capture(*ffmpeg, arguments, &output, 60s);
    if (!result.succeeded())
        qWarning("ffmpeg could not write %s", qPrintable(path));
    return result.succeeded();
}

} // namespace test
