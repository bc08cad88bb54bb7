/*
 * Reads and writes MPD's configuration syntax one line or one value at a time for MPDConfFile.
 * Callers pass lines that are already trimmed, and no function keeps state. readSetting splits a
 * key from a quoted or unquoted value, and quote and checkValue form the writing side. expandTilde
 * looks up other users' home folders in the system password database.
 */
#include "core/MPDConfSyntax.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace MPDConfSyntax {

namespace {

bool isKeyCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// The value of a quoted text starting at rest[0] == '"', when its closing quote is followed by nothing
// or by a comment; none otherwise.
std::optional<QString> unquote(const QString &rest)
{
    QString value;
    for (qsizetype i = 1; i < rest.size(); ++i) {
        const QChar c = rest.at(i);
        if (c == u'\\' && i + 1 < rest.size()) {
            value.append(rest.at(++i));
        } else if (c == u'"') {
            // The text after the closing quote decides. A line ending in "x" # note yields x,
            // while "x" y yields none, and readSetting then falls back.
            const QString after = rest.mid(i + 1).trimmed();
            if (after.isEmpty() || after.startsWith(u'#'))
                return value;
            return std::nullopt;
        } else {
            value.append(c);
        }
    }
    return std::nullopt;
}

// The value of a text that does not start with a quote: up to a comment, which starts at a "#" after
// white space ("6600 # x" is 6600, "a#b" stays whole), trimmed.
QString unquotedValue(const QString &rest)
{
    // Index 0 is skipped because afterKey normally begins with the white space after the key. A
    // '#' right after the key, as in "port#1", therefore stays in the value "#1".
    for (qsizetype i = 1; i < rest.size(); ++i) {
        if (rest.at(i) == u'#' && rest.at(i - 1).isSpace())
            return rest.left(i).trimmed();
    }
    return rest.trimmed();
}

QString homeOf(const QString &user)
{
    const QByteArray name = QFile::encodeName(user);
    // sysconf can return -1 when it reports no limit, and a 16384-byte buffer is used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    // Both a lookup error and an unknown user give an empty home, and expandTilde then leaves the
    // path unchanged.
    if (getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return QFile::decodeName(found->pw_dir);
}

} // namespace

bool isBlank(const QString &trimmedLine)
{
    return trimmedLine.isEmpty() || trimmedLine.startsWith(u'#');
}

bool closesBlock(const QString &trimmedLine)
{
    return trimmedLine.startsWith(u'}') && isBlank(trimmedLine.mid(1).trimmed());
}

Setting readSetting(const QString &line)
{
    qsizetype keyEnd = 0;
    while (keyEnd < line.size() && isKeyCharacter(line.at(keyEnd)))
        ++keyEnd;
    Setting setting;
    setting.key = line.left(keyEnd);
    const QString afterKey = line.mid(keyEnd);
    const QString rest = afterKey.trimmed();
    // "audio_output {" and "audio_output { # x" open a block. "key {x" does not, and "{x" becomes
    // its value.
    if (rest.startsWith(u'{') && isBlank(rest.mid(1).trimmed())) {
        setting.opensBlock = true;
        return setting;
    }
    if (rest.startsWith(u'"')) {
        if (const auto value = unquote(rest)) {
            setting.value = *value;
            return setting;
        }
        // This is the fallback when unquote gives up. The value "a" b" becomes a" b: the outer
        // quotes are stripped, with no escape handling.
        if (rest.size() > 1 && rest.endsWith(u'"')) {
            setting.value = rest.mid(1, rest.size() - 2);
            return setting;
        }
        // An unclosed quote keeps its leading quote mark in the value.
        setting.value = rest;
        return setting;
    }
    setting.value = unquotedValue(afterKey);
    return setting;
}

QString quote(const QString &value)
{
    QString quoted;
    quoted.reserve(value.size() + 2);
    quoted.append(u'"');
    for (const QChar c : value) {
        if (c == u'\\' || c == u'"')
            quoted.append(u'\\');
        quoted.append(c);
    }
    quoted.append(u'"');
    return quoted;
}

Result<void> checkValue(const QString &value, const QString &what)
{
    for (const QChar c : value) {
        if (c == u'\n' || c == u'\r' || c == QChar(0))
            return Failure{QStringLiteral("%1 cannot contain a line break.").arg(what)};
    }
    return {};
}

QString expandTilde(const QString &path)
{
    if (!path.startsWith(u'~'))
        return path;
    const qsizetype slash = path.indexOf(u'/');
    // For "~u/music", slash is 2 and user is "u". For "~" alone, mid(1, -1) is empty, so the
    // caller's own home folder is used.
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString home = user.isEmpty() ? QDir::homePath() : homeOf(user);
    if (home.isEmpty())
        return path;
    return slash < 0 ? home : home + path.mid(slash);
}

} // namespace MPDConfSyntax
