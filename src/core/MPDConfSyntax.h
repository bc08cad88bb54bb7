#pragma once

#include "core/Result.h"

#include <QString>

// The pieces of MPD's configuration-file syntax that Quenlark reads and writes.
//
// A setting is one line: a key (letters, digits and "_"), white space and a value, usually in double
// quotes, in which a backslash makes the next character literal (so \" and \\ stand for " and \).
// Outside quotes, a "#" at the start of a line or after white space starts a comment. A line whose
// value is "{" opens a block ("audio_output {"), which a line "}" closes. A value cannot hold a line
// break: MPD reads the file line by line.
namespace MPDConfSyntax {

struct Setting {
    QString key;   // empty when the line does not begin with a key
    QString value; // as MPD reads it
    bool opensBlock = false;
};

// Reads one line, already trimmed, that is neither empty nor a comment. The key is the whole leading
// word, so "auto_update_depth" is not "auto_update". A quoted value loses its quotes and escapes, and
// a "# comment" after the closing quote is dropped; a value whose quotes do not close is kept as it
// stands. An unquoted value ends where a comment starts, at a "#" after white space ("6600 # x" is
// 6600; "a#b" keeps its "#"), and is trimmed.
Setting readSetting(const QString &line);

// True for a line that MPD skips: empty, or a comment.
bool isBlank(const QString &trimmedLine);

// True for a line that closes a block: "}", maybe followed by a comment.
bool closesBlock(const QString &trimmedLine);

// The value written as MPD reads it back unchanged: in double quotes, with a backslash before every
// backslash and double quote.
QString quote(const QString &value);

// Refuses a value that a configuration line cannot hold (a line break or a NUL character), which
// would otherwise end the line and let the rest of the value be read as another setting. `what`
// names the value in the failure ("The music folder").
Result<void> checkValue(const QString &value, const QString &what);

// "~" or "~/..." becomes the home folder, "~user/..." that user's home folder; anything else, and a
// user name that does not exist, is returned unchanged.
QString expandTilde(const QString &path);

} // namespace MPDConfSyntax
