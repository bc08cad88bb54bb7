// The preferences file, read as QSettings hands it over; what it reads is written and read again, and reads
// as the same keys and values. Only keys that QSettings can ask for are compared: one with an empty part
// ("a/", "/a", "a//b", spelled in a file with "\") is written as Qt writes it but does not read back.
// A value read from a data stream may come back in another spelling that means the same (a time at offset
// zero as a time in UTC), and some such values never equal themselves (a NaN, a time in a zone that does
// not exist): a value passes when it reads back equal, or when it is written again the same.

#include "FuzzTarget.h"

#include "core/IniText.h"

#include <cstdio>

QUENLARK_FUZZ_SET_UP

namespace {

IniText::Map addressable(const IniText::Map &values)
{
    IniText::Map kept;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString &key = it.key();
        if (!key.startsWith(u'/') && !key.endsWith(u'/') && !key.contains(QLatin1String("//")))
            kept.insert(key, it.value());
    }
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const IniText::Map values = addressable(IniText::read(QByteArrayView(data, qsizetype(size))));
    const IniText::Map reread = IniText::read(IniText::write(values));
    bool same = reread.keys() == values.keys();
    for (auto it = values.cbegin(); same && it != values.cend(); ++it) {
        const QVariant &back = reread.value(it.key());
        same = back == it.value() ||
               IniText::write({{it.key(), back}}) == IniText::write({{it.key(), it.value()}});
    }
    if (!same) {
        fprintf(stderr, "written:\n%s\nread and written again:\n%s\n", IniText::write(values).constData(),
                IniText::write(reread).constData());
        abort();
    }
    return 0;
}
