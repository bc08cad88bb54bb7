/*
 * Converts between INI text and a map of QVariants keyed "section/key". Reading splits the bytes
 * into logical lines, tracks the current section header, and parses each "key=value". For the
 * value, textsOf resolves quotes, escapes, commas and comments into texts, and valueOf maps "@"
 * forms to typed values. Writing groups keys by section and spells keys with spelledKey. Values go
 * through textOf, which gives "@" forms and plain text, then appendText, which escapes and quotes.
 * The spellings are chosen so that read can decode what write produces.
 */
#include "core/IniText.h"

#include <QDataStream>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

namespace {

// Prefixes of the typed "@" forms; any other text starting with "@" reads as plain text unless
// doubled.
const QLatin1StringView kByteArrayPrefix("@ByteArray(");
const QLatin1StringView kVariantPrefix("@Variant(");
const QLatin1StringView kDateTimePrefix("@DateTime(");
const QLatin1StringView kStringPrefix("@String(");
const QLatin1StringView kInvalid("@Invalid()");
// Keys before any header belong to no section; a real section named "General" is spelled
// "[%General]" to tell it apart.
const QLatin1StringView kGeneral("General");

bool isHexDigit(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Precondition: c is a hex digit. OR-ing 0x20 lower-cases letters, so 'B' becomes 'b', giving 11.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

void appendCodePoint(QString &text, char32_t code)
{
    // Values past the last Unicode code point, as an over-long "\x" escape gives, become U+FFFD.
    if (code > 0x10FFFF)
        code = QChar::ReplacementCharacter;
    const char32_t one[] = {code};
    // fromUcs4 yields a surrogate pair for code points above 0xFFFF.
    text += QString::fromUcs4(one, 1);
}

// --- reading ---------------------------------------------------------------------------------------

// The key or section name a file spells: "%XX" and "%UXXXX" are characters, "\" is "/".
QString keyOf(QByteArrayView spelled)
{
    // Example: "a%20b\c" gives "a b/c", and "%U00E9" gives "é". A "%" not followed by enough hex
    // digits stays as it is.
    const QString text = QString::fromUtf8(spelled).trimmed();
    QString key;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const auto hexRun = [&](qsizetype from, qsizetype count) {
            if (from + count > text.size())
                return false;
            for (qsizetype k = from; k < from + count; ++k) {
                if (!isHexDigit(text.at(k).unicode()))
                    return false;
            }
            return true;
        };
        // "%U" is tried first, since 'U' is not a hex digit and the two-digit form would fail on
        // it.
        if (c == u'%' && i + 1 < text.size() && text.at(i + 1) == u'U' && hexRun(i + 2, 4)) {
            key += QChar(char16_t(text.mid(i + 2, 4).toUInt(nullptr, 16)));
            i += 5;
        } else if (c == u'%' && hexRun(i + 1, 2)) {
            key += QChar(char16_t(text.mid(i + 1, 2).toUInt(nullptr, 16)));
            i += 2;
        } else {
            key += c == u'\\' ? u'/' : c;
        }
    }
    return key;
}

struct Texts {
    QStringList items;
    bool list = false; // the value held a comma outside quotes
};

// The texts of a value as spelled after its "=" (quotes, escapes, commas and a trailing comment resolved).
Texts textsOf(QByteArrayView value)
{
    // kept marks where unquoted trailing blanks start, so `a b  ,c` gives "a b" and "c", while
    // quoted blanks, as in `"x "`, survive.
    Texts texts;
    QString item;
    qsizetype kept = 0; // the item's length without its unquoted trailing white space
    bool quoted = false;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
            ++i;
    };
    skipBlanks();
    while (i < value.size()) {
        const char c = value[i];
        // A backslash at the very end has nothing to escape and falls to the plain branch, staying
        // as text.
        if (c == '\\' && i + 1 < value.size()) {
            const char escaped = value[i + 1];
            i += 2;
            switch (escaped) {
            case 'a':
                item += u'\a';
                break;
            case 'b':
                item += u'\b';
                break;
            case 'f':
                item += u'\f';
                break;
            case 'n':
                item += u'\n';
                break;
            case 'r':
                item += u'\r';
                break;
            case 't':
                item += u'\t';
                break;
            case 'v':
                item += u'\v';
                break;
            // linesOf left escaped line breaks inside the line; here the break itself is dropped,
            // joining the two lines.
            case '\r': // a line continued on the next one
                if (i < value.size() && value[i] == '\n')
                    ++i;
                break;
            case '\n':
                break;
            // Takes hex digits greedily: "\x41" is 'A', but "\x41B" is U+041B. The loop stops once
            // the code passes 0x10FFFF.
            case 'x': {
                char32_t code = 0;
                while (i < value.size() && isHexDigit(uchar(value[i])) && code <= 0x10FFFF)
                    code = code * 16 + char32_t(hexValue(value[i++]));
                appendCodePoint(item, code);
                break;
            }
            default:
                // Octal, also greedy: "\101" is 'A' and "\0" is a null character.
                if (escaped >= '0' && escaped <= '7') {
                    char32_t code = char32_t(escaped - '0');
                    while (i < value.size() && value[i] >= '0' && value[i] <= '7' && code <= 0x10FFFF)
                        code = code * 8 + char32_t(value[i++] - '0');
                    appendCodePoint(item, code);
                } else {
                    item += QLatin1Char(escaped); // '"', '\'', '?', '\\', ';', ',' and any other
                }
            }
            // Escaped characters always count as kept, so an escaped tab or space at the end is
            // not trimmed.
            kept = item.size();
        } else if (c == '"') {
            // The quote marks themselves are dropped; inside them, commas, semicolons and blanks
            // are literal text.
            quoted = !quoted;
            ++i;
            kept = item.size();
        } else if (!quoted && c == ',') {
            item.truncate(kept);
            texts.items.append(std::exchange(item, {}));
            kept = 0;
            texts.list = true;
            ++i;
            skipBlanks();
        } else if (!quoted && c == ';') {
            break; // a comment
        } else if (uchar(c) >= 0x80) {
            const qsizetype start = i;
            while (i < value.size() && uchar(value[i]) >= 0x80)
                ++i;
            item += QString::fromUtf8(value.sliced(start, i - start));
            kept = item.size();
        } else {
            item += QLatin1Char(c);
            ++i;
            if (quoted || (c != ' ' && c != '\t'))
                kept = item.size();
        }
    }
    item.truncate(kept);
    // The last item is always appended: an empty value yields one empty text, not a list.
    texts.items.append(item);
    return texts;
}

// A text as the value it spells ("@…" forms).
QVariant valueOf(const QString &text)
{
    if (!text.startsWith(u'@'))
        return text;
    // A doubled "@" is how write escapes a plain text that starts with "@": "@@x" reads as "@x".
    if (text.startsWith(QLatin1String("@@")))
        return text.sliced(1);
    if (text == kInvalid)
        return QVariant();
    if (!text.endsWith(u')'))
        return text;
    const auto inside = [&text](QLatin1StringView prefix) {
        return text.sliced(prefix.size(), text.size() - prefix.size() - 1);
    };
    // Each character of the inside becomes one byte, undoing the Latin-1 spelling textOf writes.
    if (text.startsWith(kByteArrayPrefix))
        return inside(kByteArrayPrefix).toLatin1();
    if (text.startsWith(kStringPrefix))
        return inside(kStringPrefix);
    const bool dateTime = text.startsWith(kDateTimePrefix);
    if (dateTime || text.startsWith(kVariantPrefix)) {
        // The inside's characters are the stream's bytes. The stream version matches the one
        // textOf writes, and a stream that fails to read leaves the whole text as a string.
        QByteArray bytes = inside(dateTime ? kDateTimePrefix : kVariantPrefix).toLatin1();
        QDataStream stream(&bytes, QIODevice::ReadOnly);
        stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
        QVariant value;
        stream >> value;
        return stream.status() == QDataStream::Ok ? value : QVariant(text);
    }
    // "@Rect(x y width height)", "@Size(width height)", "@Point(x y)".
    const qsizetype open = text.indexOf(u'(');
    // Example: "@Rect(1 2 30 40)" gives QRect(1, 2, 30, 40); "@Size()" splits into one empty
    // number, fails toInt and stays text.
    const QList<QStringView> numbers = QStringView(text).sliced(open + 1, text.size() - open - 2).split(u' ');
    QList<int> values;
    for (const QStringView number : numbers) {
        bool ok = false;
        values.append(number.toInt(&ok));
        if (!ok)
            return text;
    }
    const QStringView kind = QStringView(text).first(open);
    if (kind == u"@Rect" && values.size() == 4)
        return QRect(values[0], values[1], values[2], values[3]);
    if (kind == u"@Size" && values.size() == 2)
        return QSize(values[0], values[1]);
    if (kind == u"@Point" && values.size() == 2)
        return QPoint(values[0], values[1]);
    return text;
}

QVariant valueOf(const Texts &texts)
{
    // Without a comma the single text is the value. With commas, items that all decode to strings
    // give a QStringList ("a, b"). Otherwise a QVariantList results, as "1, @Point(1 2)" gives the
    // string "1" and a QPoint.
    if (!texts.list)
        return valueOf(texts.items.constFirst());
    QVariantList values;
    bool allTexts = true;
    for (const QString &item : texts.items) {
        values.append(valueOf(item));
        allTexts = allTexts && values.constLast().typeId() == QMetaType::QString;
    }
    if (!allTexts)
        return values;
    QStringList strings;
    for (const QVariant &value : std::as_const(values))
        strings.append(value.toString());
    return strings;
}

// The file's logical lines: a line ends at a line feed or carriage return that no "\" escapes.
QList<QByteArrayView> linesOf(QByteArrayView text)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    // Running to i == size closes the last line even without a final line break. An unescaped
    // "\r\n" yields an empty line between them, which read skips.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == '\\') {
            ++i;
            // An escaped "\r\n" is skipped whole, so it does not end the line at its "\n".
            if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n')
                ++i;
            continue;
        }
        if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
            lines.append(text.sliced(start, std::min(i, text.size()) - start));
            start = i + 1;
        }
    }
    return lines;
}

// --- writing ---------------------------------------------------------------------------------------

QByteArray spelledKey(const QString &key)
{
    QByteArray spelled;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (u == '/')
            spelled += '\\';
        else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
                 u == '-' || u == '.')
            spelled += char(u);
        else if (u <= 0xFF)
            spelled += '%' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
        else
            spelled += "%U" + QByteArray::number(u, 16).toUpper().rightJustified(4, '0');
    }
    return spelled;
}

QString textOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return kInvalid;
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double: {
        // Scalars are written as their text, so they read back as strings.
        const QString text = value.toString();
        // A null character is wrapped in "@String(…)" instead, and valueOf returns the inside as
        // text.
        if (text.contains(QChar::Null)) // a plain value cannot hold one
            return kStringPrefix + text + u')';
        // A leading "@" is doubled, so read does not take the text for a typed form.
        return text.startsWith(u'@') ? u'@' + text : text;
    }
    case QMetaType::QByteArray:
        // Each byte becomes one Latin-1 character, which appendText keeps below 0x7F by escaping.
        return kByteArrayPrefix + QString::fromLatin1(value.toByteArray()) + u')';
    case QMetaType::QRect: {
        const QRect rect = value.toRect();
        return QStringLiteral("@Rect(%1 %2 %3 %4)")
            .arg(rect.x())
            .arg(rect.y())
            .arg(rect.width())
            .arg(rect.height());
    }
    case QMetaType::QSize:
        return QStringLiteral("@Size(%1 %2)").arg(value.toSize().width()).arg(value.toSize().height());
    case QMetaType::QPoint:
        return QStringLiteral("@Point(%1 %2)").arg(value.toPoint().x()).arg(value.toPoint().y());
    default: {
        // A date and time keeps its time zone only in a newer stream format, which gets a name of its own.
        const bool dateTime = value.typeId() == QMetaType::QDateTime;
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
        stream << value;
        return (dateTime ? kDateTimePrefix : kVariantPrefix) + QString::fromLatin1(bytes) + u')';
    }
    }
}

void appendText(const QString &text, QByteArray &out)
{
    // Byte arrays and data streams are Latin-1: their bytes above 0x7E are escaped rather than encoded.
    const bool encoded = !text.startsWith(kByteArrayPrefix) && !text.startsWith(kVariantPrefix);
    const qsizetype start = out.size();
    bool quote = false;
    // After "\0" or "\xNN", a following hex digit would be swallowed by textsOf's greedy reading.
    // So it is escaped too: a null then '1' is written "\0\x31".
    bool escapeHexDigit = false; // the last escape takes any hex digits that follow it
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A separator anywhere forces quotes around the whole text, though it is written as it is.
        if (c == ';' || c == ',' || c == '=')
            quote = true;
        if (escapeHexDigit && isHexDigit(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeHexDigit = false;
        switch (c) {
        case 0:
            out += "\\0";
            escapeHexDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            // Control characters, and in byte or stream text characters from 0x7F up, become "\x"
            // with lower-case hex and no padding: 0x01 is "\x1".
            if (c < 0x20 || (c >= 0x7F && !encoded)) {
                out += "\\x" + QByteArray::number(c, 16);
                escapeHexDigit = true;
            } else if (c >= 0x80) {
                // A surrogate pair is encoded to UTF-8 as one character; a lone surrogate is
                // encoded alone.
                const bool pair =
                    text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
                out += QStringView(text).sliced(i, pair ? 2 : 1).toUtf8();
                i += pair ? 1 : 0;
            } else {
                out += char(c);
            }
        }
    }
    // Quotes are added after escaping by inserting at start, also when the text begins or ends
    // with a space that textsOf would otherwise trim.
    if (quote || (out.size() > start && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

void appendValue(const QVariant &value, QByteArray &out)
{
    // A QStringList is always written as a list. A QVariantList is written as a list unless it has
    // exactly one item, which is written as a plain value.
    const bool list = value.typeId() == QMetaType::QStringList ||
                      (value.typeId() == QMetaType::QVariantList && value.toList().size() != 1);
    if (!list) {
        appendText(textOf(value), out);
        return;
    }
    const QVariantList items = value.toList();
    if (items.isEmpty())
        out += QByteArray(kInvalid.data(), kInvalid.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Items are joined by ", "; textsOf skips the blanks after each comma.
        if (i > 0)
            out += ", ";
        appendText(textOf(items.at(i)), out);
    }
}

} // namespace

namespace IniText {

Map read(QByteArrayView text)
{
    Map values;
    QString section;
    for (const QByteArrayView line : linesOf(text)) {
        const QByteArrayView trimmed = line.trimmed();
        // Lines are trimmed first, so indented comments and headers are recognized.
        if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#'))
            continue;
        // A header missing its "]" takes the rest of the line as its name.
        if (trimmed.startsWith('[')) {
            const qsizetype end = trimmed.indexOf(']');
            const QByteArrayView spelled = trimmed.sliced(1, (end < 0 ? trimmed.size() : end) - 1).trimmed();
            section = keyOf(spelled);
            // "[%General]" names a real section called "General", while "[General]" returns to
            // keys without a section prefix.
            if (spelled == "%General")
                section = kGeneral;
            else if (section == kGeneral)
                section.clear();
            continue;
        }
        const qsizetype equals = trimmed.indexOf('=');
        if (equals < 0)
            continue;
        // keyOf trims the key, so "name = x" has the key "name".
        const QString key = keyOf(trimmed.first(equals));
        if (key.isEmpty())
            continue;
        values.insert(section.isEmpty() ? key : section + u'/' + key,
                      valueOf(textsOf(line.sliced(line.indexOf('=') + 1))));
    }
    return values;
}

QByteArray write(const Map &values)
{
    // Section by section, "[General]" first; keys in order within each.
    QMap<QString, QList<std::pair<QString, QVariant>>> sections;
    // Keys are split at their first slash only, so "a/b/c" goes to section "a" as key "b/c". That
    // key is written "b\c", and keyOf turns it back into "a/b/c".
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        if (slash < 0)
            sections[QString()].append({it.key(), it.value()});
        else
            sections[it.key().first(slash)].append({it.key().sliced(slash + 1), it.value()});
    }
    QByteArray out;
    // QMap orders the empty name first, so keys without a section open the text under "[General]";
    // later sections are separated by a blank line.
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        if (!out.isEmpty())
            out += '\n';
        const QString &name = section.key();
        out += '[';
        out += name.isEmpty()     ? QByteArray("General")
               : name == kGeneral ? QByteArray("%General")
                                  : spelledKey(name);
        out += "]\n";
        for (const auto &[key, value] : section.value()) {
            out += spelledKey(key) + '=';
            appendValue(value, out);
            out += '\n';
        }
    }
    return out;
}

} // namespace IniText
