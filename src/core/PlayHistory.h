#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The play history: "~/.quenlark/play_history.tsv", one line for every counted play, oldest first.
//
// File format: UTF-8 text without a header. Each line holds six fields separated by one tab and ends with
// one line feed; nothing is quoted or escaped:
//   time      whole seconds since 1970-01-01 00:00 UTC when the line was written, decimal
//   file      the song's path relative to MPD's music folder
//   artist, album, title    the song's tags as the player showed them
//   duration  the song's length in whole seconds (toward zero), decimal; 0 for a length no play can have
// A tab, carriage return or line feed inside a field is written as a space, so every line keeps its six
// fields. A line holds at most kLongestLine bytes (without its line feed): the writer shortens the artist,
// album and title of a play whose tags would run past it, and the reader takes a longer line for damage.
//
// The file is only ever appended to: each line is one write to a file opened for appending, created
// readable by the user only, and starts on a line of its own even when the last write was cut short. A line
// that cannot be written is lost (and logged); the lines before it stay.
namespace PlayHistory {

// The longest line the file holds, in bytes without its line feed. A path and three tags take a few hundred
// bytes; MPD may send a tag of up to a MiB, which the writer cuts so that its play is read back.
inline constexpr qsizetype kLongestLine = 64 * 1024;
// The longest length of a play, in seconds: a day. A length above it (or not a finite number, or below 0),
// as a damaged tag or line gives, is no length: it is written and read as 0, so one such line cannot
// swell the listening time of the statistics.
inline constexpr double kLongestPlay = 24 * 3600;

struct Entry {
    QDateTime timestamp; // UTC
    QString file;
    QString artist;
    QString album;
    QString title;
    double duration = 0; // seconds; 0 when the field is not a number or no play's length

    bool operator==(const Entry &) const = default;
};

// Every readable line, in file order; a missing file reads as no history. Empty lines are skipped, and so
// are damaged ones (one log line counts them): lines that are not valid UTF-8, lines with fewer than six
// fields, lines whose time is not a decimal integer and lines longer than kLongestLine, which no play
// writes. Fields after the sixth are ignored. Reads the file on the calling thread, a block at a time:
// besides the entries it holds at most one block and one line of kLongestLine bytes.
QList<Entry> loadAll();

// The lines written at or after `from`, in file order: the end of the file is read, a block at a time,
// back to the first line before `from` (lines are appended as plays are counted, so they stand in time
// order), and never more than the last MiB of it, which holds far more than the plays of a day. Damaged
// lines are skipped as loadAll skips them, without a log line; besides the entries it holds at most one
// block and one line of kLongestLine bytes.
QList<Entry> loadSince(const QDateTime &from);

// A text as a line's field holds it: a tab, carriage return or line feed as a space.
QString fieldOf(const QString &text);

// The entry of a play counted now, each field as its line holds it (tabs and line breaks as spaces, the
// length in whole seconds, the tags cut so that the line keeps to kLongestLine: the file is never cut, and
// each tag keeps at least an equal share of the room the file leaves).
Entry entryNow(const QString &file, const QString &artist, const QString &album, const QString &title,
               double duration);

// Appends the entry's line; the folder is created when missing. A line longer than kLongestLine (a file
// name of more than 64 KiB, which no file system holds) is not written.
void append(const Entry &entry);
// Appends one line for a play counted now (the line of entryNow).
void append(const QString &file, const QString &artist, const QString &album, const QString &title,
            double duration);

// Reads the file from where it stands to its end, a block at a time, and hands each line that is not empty
// to `take`, without its line feed, or nothing for a line longer than `longest` bytes, which is dropped as
// it comes: besides what `take` keeps, it holds at most one block and one line.
void readLines(QIODevice &file, qsizetype longest,
               const std::function<void(std::optional<QByteArrayView>)> &take);

// The entry's line, without its line feed; and the entry of a line (none for a damaged one, as loadAll
// skips it). Fields after the sixth are left to the caller.
QByteArray lineOf(const Entry &entry);
std::optional<Entry> readLine(QByteArrayView line);

} // namespace PlayHistory
