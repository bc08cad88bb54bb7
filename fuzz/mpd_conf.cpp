// A user's mpd.conf: read for the music folder, server and outputs, then given the outputs the program
// adds to it (a FIFO for the visualiser, an ALSA output).

#include "FuzzTarget.h"

#include "core/MPDConfFile.h"
#include "core/MPDConfSyntax.h"

QUENLARK_FUZZ_SET_UP

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QDir::homePath() + QStringLiteral("/mpd.conf");
    const QByteArray bytes = fuzz::bytes(data, size);
    fuzz::writeFile(path, bytes);
    MPDConfFile::parseMPDConf(path);
    MPDConfFile::parseAudioOutputs(QString::fromUtf8(bytes));
    for (const QString &line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!MPDConfSyntax::isBlank(trimmed) && !trimmed.startsWith(QLatin1Char('#')))
            MPDConfSyntax::readSetting(trimmed);
    }
    MPDConfFile::ensureFifoOutput({path});
    MPDConfFile::addAudioOutput(QStringLiteral("USB DAC"), QStringLiteral("hw:1,0"), {path});
    MPDConfFile::parseMPDConf(path);
    return 0;
}
