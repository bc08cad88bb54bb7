// MPD's replies as the client's parsers read them: the lines of a reply (split and decoded as the client
// does), read as one record, as song records, as outputs, and field by field from the raw bytes.

#include "FuzzTarget.h"

#include "core/MPDClient.h"

QUENLARK_FUZZ_SET_UP

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    QStringList lines;
    for (const QByteArray &line : bytes.split('\n')) {
        if (!line.isEmpty())
            lines.append(QString::fromUtf8(line));
    }
    MPDClient::parseResponse(lines);
    MPDClient::parsePlaylist(lines);
    MPDClient::parseOutputs(lines);
    qsizetype fields = 0;
    MPDClient::forEachField(bytes, [&fields](QByteArrayView key, QByteArrayView value) {
        fields += key.size() + value.size() >= 0;
    });
    return 0;
}
