// Times one DR analysis of FILE against a bare ffmpeg decode of the same file at its own channel count.
// Usage: dr FILE
// Prints: dr=<n> ms=<analysis> decode_ms=<bare decode> ratio=<analysis / decode>  (goal: ratio <= 1.2)
#include "DecodeComparison.h"
#include "audio/DR14Analyzer.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const auto path = bench::fileArgument(argc, argv, "dr");
    if (!path)
        return 2;
    int dr = -1;
    const auto timing = bench::compareWithBareDecode(
        *path,
        [&] {
            QFile::remove(DR14Analyzer::cacheFilePath(QFileInfo(*path).canonicalFilePath()));
            const auto result = DR14Analyzer::analyzeBlocking(DR14Analyzer::Measurements(), *path);
            dr = result ? result->dr : -1;
        },
        bench::Channels::AsInTheFile);
    std::printf("dr=%d ms=%.0f decode_ms=%.0f ratio=%.2f\n", dr, timing.ms, timing.decodeMs, timing.ratio());
    return dr >= 0 && timing.decodeMs > 0 ? 0 : 1;
}
