#pragma once

#include <QString>

#include <optional>

// The text keys by which an album is matched against online releases and against its other local
// editions: label and title cleaning for searches, the catalogue number written in a title, the title's
// matching key and the edition hints (disc type, vinyl, Japanese pressing) a title or a file format gives.
//
// The album page and the information panel keep slightly different rules; each operation that differs
// takes the Variant whose rules it applies. All are pure, thread-safe and never fail: an empty input
// gives an empty text, none or no hint. Trimming removes spaces and tabs, never line breaks
// (Text::trimmedSpaces); `\s` and `\w` cover every script.
namespace AlbumTextKeys {

enum class Variant {
    AlbumPage, // the album page and its release identification
    InfoPanel, // the album information panel: "PT-SHM" is a disc type, "bonus" and "disc" are no
               // catalogue numbers, and its hints read the title alone
};

// A label without one leading "(P)", then one "(C)", then one ℗ or © sign (each with the white space
// after it; upper-case letters only), trimmed: "℗ 1959 Columbia" -> "1959 Columbia", "(P) (C) Label" ->
// "Label", "(C) (P) Label" -> "(P) Label", "(p) Sony" unchanged.
QString cleanLabel(const QString &label);

// The catalogue number written in parentheses in an album title, as written there: "Kind of Blue (SRCS
// 971)" -> "SRCS 971". Two forms are tried in turn, each at its first parenthesised match only: letters
// then digits ("SRCS 971", "CD-80123", "XRCD2 …") and digits, a space or hyphen, then a letter ("74321
// A-B"). A candidate naming a remaster, deluxe or live version or an edition (and for the panel a bonus
// disc or a disc) is no catalogue number, nor is an ordinary word with a small number: disc, disk, cd,
// vol, volume, part, pt, side, book or act (with an optional full stop) and one or two digits, or mono or
// stereo and a year ("Disc 2", "Vol 3", "Mono 1967"). A rejected candidate hands over to the next form.
std::optional<QString> extractCatalog(const QString &title, Variant variant = Variant::AlbumPage);

// The key under which two titles are the same album: trailing parenthesised, then bracketed remarks
// removed, lower-cased, trimmed, diacritics folded ("Été (Live)" -> "ete"; "Title (Live) [Remastered]"
// -> "title (live)"). The same key as Text::albumTitleKey.
QString normalizeForMatch(const QString &title);

// The title to send to release searches: quote marks trimmed from the ends, a leading year and trailing
// remarks removed (Text::titleForSearch), then a disc-type tail ("Aja SHM-CD Edition" -> "Aja"), a
// "Legacy/Anniversary/Collector/Limited/Special Collection/Edition" tail, a "- Remaster…/Deluxe…/Bonus…"
// tail, a "- CD …/Disc …" tail and a trailing year, then trimmed. May be empty ("1972 (Live)"). Quote
// marks inside the title stay.
QString cleanTitleForSearch(const QString &title, Variant variant = Variant::AlbumPage);

// The title the edition comparison searches releases with: quote marks trimmed from the ends, a leading
// year and trailing remarks removed (Text::titleForSearch), then one "- Remaster…/Deluxe…/Bonus…" tail
// (any letter case), then trimmed. Nothing else of cleanTitleForSearch: "Aja SHM-CD Edition" stays.
// "“1999 Album Name (Deluxe) - Remastered 2015”" -> "Album Name (Deluxe)": a remark that ends the
// title only once the tail is cut stays.
QString cleanTitleForEditionSearch(const QString &title);

// What a title (and for the album page, the album's file format as Album::format gives it) says about
// the edition to look for: a medium format ("sacd", "cd" or "Vinyl") and a country code ("JP").
struct EditionHints {
    std::optional<QString> format{};
    std::optional<QString> country{};
    bool operator==(const EditionHints &) const = default;
};

// The first rule that applies, by plain substring tests on the upper-cased format and lower-cased title:
// DSD files (DSF, DFF, DSD; album page only) -> sacd, JP; "shm-sacd"/"shm sacd" -> sacd, JP;
// "shm-cd"/"shm cd"/"uhqcd"/"blu-spec"/"hqcd" -> cd, JP; "sacd" -> sacd; "xrcd"/"k2hd" -> JP;
// "vinyl" -> Vinyl, and " lp" on the album page or the word "lp" in the panel -> Vinyl.
// The panel ignores `format`.
EditionHints detectHints(const QString &title, const QString &format, Variant variant = Variant::AlbumPage);

} // namespace AlbumTextKeys
