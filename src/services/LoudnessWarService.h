#pragma once

#include "services/LoudnessWarEntry.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>

// Reads the Loudness War DR database web site, which lists measured dynamic-range values of released
// albums. The site has no API: its album list page is taken apart table row by table row, each row
// giving one entry together with the album id its own link names, and an album's page gives label,
// catalogue number and country. Nothing is cached and no account is needed; look-ups never throw.
//
// The site's address is Endpoints::base(DrDatabase); the pages the views link to are built here too, so
// the links always name the site the entries were read from.
class LoudnessWarService {
public:
    // The entries the site lists for an artist and an album title (reduced by cleanAlbumTitle). When
    // nothing is found for an artist with a "-" in its name, the search is made once more with "/" in
    // its place. Empty when nothing is found or the site cannot be read. A title that cleans to nothing
    // is not searched (the site would list every album of the artist): empty at once, no request.
    static QCoro::Task<QList<LoudnessWarEntry>> search(QString artist, QString album);
    // The entry with label, catalogue number and country from its album page; the entry unchanged when
    // it has no page or the page cannot be read.
    static QCoro::Task<LoudnessWarEntry> fetchDetail(LoudnessWarEntry entry);

    // How many album pages fetchDetails reads at the same time: the site is small and run by volunteers.
    static constexpr int maxDetailRequests = 4;
    // Reads the details of every entry (fetchDetail), at most maxDetailRequests at a time, started in list
    // order. Each detailed entry is handed to `deliver` with its index in `entries` as soon as it
    // arrives, whatever the order the site answers in. Once `wanted` says false, nothing more is started
    // or delivered. Returns when every started request has ended.
    static QCoro::Task<>
    fetchDetails(QList<LoudnessWarEntry> entries, std::function<bool()> wanted,
                 std::function<void(qsizetype index, const LoudnessWarEntry &detailed)> deliver);

    // The site's album list for an artist and an album title as given, each sent as one query value
    // (WebClient::encodeQueryValue: "&", "=" and "+" are encoded too): <site>/album/list?artist=…&album=….
    // Invalid when the site's address is not an http(s) address.
    static QUrl albumListUrl(const QString &artist, const QString &album);
    // An entry's album page, <site>/album/view/<id>; invalid for an entry without a page (an id that is
    // not the site's album number).
    static QUrl albumPageUrl(const QString &id);
    // The site's host name, as the views name their source ("dr.loudness-war.info").
    static QString siteName();

    // An album title in the form the site lists it: without surrounding quotes and guillemets, a leading
    // year, trailing bracketed remarks, disc-technology and edition suffixes, "- Remaster…",
    // "- Deluxe…", "- Bonus…", "- CD n" and a trailing year.
    static QString cleanAlbumTitle(const QString &title);
    // The entries of an album list page, one per table row that carries the eight cells of an entry
    // (artist, album, year, DR, DR min, DR max, codec, source) with whole-number DR cells.
    static QList<LoudnessWarEntry> parseAlbumList(const QString &html);
    // The value next to a field label on an album page ("<th>Label</th><td>…</td>" or
    // "<dt>Label</dt><dd>…</dd>"), markup removed; empty when the page has no such field.
    static QString extractField(const QString &html, const QString &field);
    // Text without markup, the entities &#039; &amp; &lt; &gt; &quot; decoded in one pass (so "&amp;lt;"
    // is "&lt;"), trimmed.
    static QString stripHTML(const QString &html);
};
