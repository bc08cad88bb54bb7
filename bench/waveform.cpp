// Times one waveform extraction of FILE against a bare ffmpeg decode of the same file.
// Usage: waveform FILE
// Prints: points=<n> ms=<extraction> decode_ms=<bare decode> ratio=<extraction / decode>  (goal: ratio
// <= 1.2)
#include "DecodeComparison.h"
#include "audio/WaveformGenerator.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const auto path = bench::fileArgument(argc, argv, "waveform");
    if (!path)
        return 2;
    QList<float> peaks;
    const auto timing = bench::compareWithBareDecode(*path, [&] {
        QFile::remove(WaveformGenerator::cacheFilePath(QFileInfo(*path).canonicalFilePath()));
        peaks = WaveformGenerator::extractPeaks(*path);
    });
    std::printf("points=%lld ms=%.0f decode_ms=%.0f ratio=%.2f\n", qlonglong(peaks.size()), timing.ms,
                timing.decodeMs, timing.ratio());
    const bool measured = std::any_of(peaks.begin(), peaks.end(), [](float p) { return p > 0; });
    return measured && timing.decodeMs > 0 ? 0 : 1;
}
