#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QVariant>

// The text of an INI preferences file as Qt's QSettings::IniFormat reads and writes it, so that a file
// either has written reads the same through the other.
//
// Format: UTF-8 lines. "[section]" starts a section; "[General]" holds the keys outside any group (a group
// that is really named "General" is written "[%General]"). "key=value" lines follow; a key's group path
// after its section is written with "\" for "/". Keys and section names spell characters outside letters,
// digits, "_", "-" and "." as "%XX" (up to U+00FF) or "%UXXXX". Lines that start with ";" or "#" are
// comments. A value is a text, or a list of texts separated by commas; a text is quoted ("…") when it holds
// ";", "," or "=" or starts or ends with a space, and escapes "\", '"' and control characters with C
// escapes ("\n", "\t", "\0", "\xHH", …); a line that ends in an unescaped "\" goes on on the next line.
// Texts that start with "@" carry other types: "@ByteArray(<bytes as Latin-1>)", "@String(<text>)" (a text
// that holds a nul), "@Variant(<QDataStream of the value, Qt 4.0 format>)", "@DateTime(<the same, Qt 5.6
// format>)", "@Rect(x y w h)", "@Size(w h)", "@Point(x y)", "@Invalid()" (no value; also an empty list) and
// "@@…" (a text that starts with "@").
namespace IniText {

using Map = QMap<QString, QVariant>;

// The keys and values of the file's text. Unreadable pieces (a line that is not "key=value", a "@Variant"
// that does not decode) are passed over or read as the text they are.
Map read(QByteArrayView text);

// The text of a file that holds the keys and values, as Qt writes them.
QByteArray write(const Map &values);

} // namespace IniText
