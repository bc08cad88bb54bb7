/*
 * Stores smart playlists as compact JSON under one preference and selects the library tracks each
 * one keeps. Decoding reads every stored entry on its own through playlistFrom and ruleFrom, so
 * one bad entry drops only its playlist, and saveAll moves such entries aside before it overwrites
 * the value. Evaluation wraps each rule in a PreparedRule that folds its value once and remembers
 * answers per text for one evaluate call, then walks albums and tracks in order until the limit is
 * reached.
 */
#include "core/SmartPlaylist.h"

#include "core/JsonFields.h"
#include "core/SettingsFile.h"
#include "core/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <cmath>

Q_LOGGING_CATEGORY(lcSmartPlaylists, "quenlark.smartplaylists", QtInfoMsg)

namespace {

// The second key collects the raw bytes of entries that saveAll could not read; this file appends
// to it and never clears it.
const QString kStoreKey = QStringLiteral("smartPlaylists");
const QString kUnreadableKey = QStringLiteral("smartPlaylistsUnreadable");

// --- stored form ---

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFrom(const std::optional<QString> &text)
{
    // Only the bare 8-4-4-4-12 form is accepted, in either case, so a braced id that
    // QUuid::fromString would take is refused, and its rule or playlist fails to decode.
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!text || !form.match(*text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(*text);
}

QJsonObject ruleObject(const SmartRule &rule)
{
    return QJsonObject{
        {QStringLiteral("id"), uuidText(rule.id)},
        {QStringLiteral("field"), SmartFields::rawValue(rule.field)},
        {QStringLiteral("op"), SmartOperators::rawValue(rule.op)},
        {QStringLiteral("value"), rule.value},
        {QStringLiteral("value2"), rule.value2},
    };
}

QJsonObject playlistObject(const SmartPlaylist &playlist)
{
    QJsonArray rules;
    for (const SmartRule &rule : playlist.rules)
        rules.append(ruleObject(rule));
    QJsonObject object{
        {QStringLiteral("id"), uuidText(playlist.id)},
        {QStringLiteral("name"), playlist.name},
        {QStringLiteral("match"), SmartMatches::rawValue(playlist.match)},
        {QStringLiteral("rules"), rules},
    };
    // When there is no limit, no member is written, and playlistFrom reads that back as none; a
    // limit of 0 is still written.
    if (playlist.limit)
        object.insert(QStringLiteral("limit"), *playlist.limit);
    return object;
}

// A rule decodes only when all five members are read by optionalText and field and op are known
// raw values; a failed rule makes playlistFrom reject its whole playlist.
std::optional<SmartRule> ruleFrom(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<QUuid> id = uuidFrom(JsonFields::optionalText(object, QStringLiteral("id")));
    const std::optional<QString> field = JsonFields::optionalText(object, QStringLiteral("field"));
    const std::optional<QString> op = JsonFields::optionalText(object, QStringLiteral("op"));
    const std::optional<QString> text = JsonFields::optionalText(object, QStringLiteral("value"));
    const std::optional<QString> text2 = JsonFields::optionalText(object, QStringLiteral("value2"));
    if (!id || !field || !op || !text || !text2)
        return std::nullopt;
    const std::optional<SmartField> smartField = SmartFields::fromRawValue(*field);
    const std::optional<SmartOperator> smartOp = SmartOperators::fromRawValue(*op);
    if (!smartField || !smartOp)
        return std::nullopt;
    return SmartRule{*id, *smartField, *smartOp, *text, *text2};
}

// A whole number in the 64-bit range; none for a fraction or anything else.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    // An integer-typed variant is taken as it is, and a double only when it is whole; e.g. 50.0
    // gives 50, while 2.5 and the text "50" give none.
    const QVariant number = value.toVariant();
    if (number.typeId() == QMetaType::LongLong)
        return number.toLongLong();
    if (number.typeId() != QMetaType::Double)
        return std::nullopt;
    const double d = number.toDouble();
    // The bounds of ±9.2e18 lie inside the qint64 range of about ±9.22e18, so the cast below stays
    // in range; larger whole numbers are refused.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9.2e18 || d > 9.2e18)
        return std::nullopt;
    return qint64(d);
}

// A missing or malformed member, any rule that fails, or a limit that is not whole rejects the
// whole playlist, so decode leaves it out instead of loading part of it.
std::optional<SmartPlaylist> playlistFrom(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    SmartPlaylist playlist;
    const std::optional<QUuid> id = uuidFrom(JsonFields::optionalText(object, QStringLiteral("id")));
    const std::optional<QString> name = JsonFields::optionalText(object, QStringLiteral("name"));
    const std::optional<QString> match = JsonFields::optionalText(object, QStringLiteral("match"));
    const std::optional<SmartMatch> smartMatch = match ? SmartMatches::fromRawValue(*match) : std::nullopt;
    const QJsonValue rules = object.value(QStringLiteral("rules"));
    if (!id || !name || !smartMatch || !rules.isArray())
        return std::nullopt;
    playlist.id = *id;
    playlist.name = *name;
    playlist.match = *smartMatch;
    for (const QJsonValue &entry : rules.toArray()) {
        std::optional<SmartRule> rule = ruleFrom(entry);
        if (!rule)
            return std::nullopt;
        playlist.rules.append(*rule);
    }
    const QJsonValue limit = object.value(QStringLiteral("limit"));
    // Absent and null both mean no limit; e.g. "limit": 25 gives 25, "limit": null gives none, and
    // "limit": 25.5 rejects the playlist.
    if (!limit.isUndefined() && !limit.isNull()) {
        playlist.limit = wholeNumber(limit);
        if (!playlist.limit)
            return std::nullopt;
    }
    return playlist;
}

// --- evaluation ---

// The extension of the file's last path component, as written; empty when it has none.
QStringView extensionOf(const QString &file)
{
    // Without a slash, lastIndexOf gives -1, so +1 starts at 0 and the whole string is the name;
    // e.g. /m/a.b/track gives empty, because the folder's dot is cut off first, and /m/a.b/t.flac
    // gives flac.
    const QStringView name = QStringView(file).sliced(file.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QStringView() : name.sliced(dot + 1);
}

// The compared form of a text: case folded, then composed.
QString comparable(const QString &text)
{
    // Rule values and track texts both go through these same steps, so only their folded forms are
    // ever compared.
    return Text::nfc(Text::lower(text));
}

qint64 yearOf(const QString &date)
{
    // These are the first four characters as a number, or 0 when toInt64 reads none; e.g.
    // 1999-05-01 gives 1999, and an empty date gives 0, which a Year rule compares like any other
    // year.
    return Text::toInt64(QStringView(date).left(4)).value_or(0);
}

// A rule made ready for one evaluation: its value folded and its numbers read once, and for text fields
// the answer for each distinct text remembered (a library repeats its artists, genres and labels on track
// after track, and folding is the costly part of a comparison).
class PreparedRule {
public:
    // An unreadable value gives operand 0, so a numeric rule with an empty value compares against
    // 0; m_dsd ignores case, so both dsd and DSD set it.
    explicit PreparedRule(const SmartRule &rule)
        : m_rule(rule), m_wanted(comparable(rule.value)), m_operand(Text::toInt64(rule.value).value_or(0)),
          m_operand2(Text::toInt64(rule.value2).value_or(0)),
          m_dsd(rule.value.toUpper() == QLatin1String("DSD"))
    {
    }

    // Numeric fields go through numberHolds and text fields through textRule, so an operator a
    // field does not offer, such as > on Artist, never holds.
    bool holds(const Track &track, const Album &album, const QHash<QString, qint64> &playCounts)
    {
        switch (m_rule.field) {
        case SmartField::Genre:
            return textRule([&] {
                // The album's genres are tested as whole texts, whereas the track's genre is split
                // at slashes.
                return genreHolds(track.genre) || std::any_of(album.genres.cbegin(), album.genres.cend(),
                                                              [&](const QString &g) { return textHolds(g); });
            });
        case SmartField::Artist:
            return textRule([&] { return textHolds(track.artist) || textHolds(track.albumArtist); });
        case SmartField::Label:
            return textRule([&] { return textHolds(track.label) || textHolds(album.label); });
        case SmartField::Format:
            return formatHolds(extensionOf(track.file));
        case SmartField::Year:
            return numberHolds(yearOf(track.date));
        case SmartField::DR:
            return numberHolds(track.dr.value_or(0));
        case SmartField::PlayCount:
            return numberHolds(playCounts.value(track.file, 0));
        case SmartField::Rating:
            return numberHolds(track.rating);
        case SmartField::Composer:
            return textRule([&] { return textHolds(track.composer); });
        case SmartField::Country:
            return textRule([&] { return textHolds(track.country); });
        }
        return false;
    }

private:
    // "is" and "contains" hold when some text of the field matches, "is not" and "doesn't contain" when
    // none does; the other operators never hold on texts.
    template <typename AnyMatches> bool textRule(AnyMatches anyMatches) const
    {
        switch (m_rule.op) {
        case SmartOperator::Equals:
        case SmartOperator::Contains:
            return anyMatches();
        case SmartOperator::NotEquals:
        case SmartOperator::NotContains:
            return !anyMatches();
        default:
            return false;
        }
    }

    // Whether the compared form of a text is the value ("is", "is not") or contains it; an empty value is
    // contained in no text.
    bool matches(const QString &form) const
    {
        if (m_rule.op == SmartOperator::Equals || m_rule.op == SmartOperator::NotEquals)
            return form == m_wanted;
        // Thus contains with an empty value matches nothing, doesn't contain with an empty value
        // holds for every track, and is with an empty value matches only texts that fold to empty.
        return !m_wanted.isEmpty() && form.contains(m_wanted);
    }

    bool textHolds(const QString &text)
    {
        // The hash is keyed by the raw text, so a text seen on an earlier track costs one lookup
        // instead of folding it again.
        return remembered(m_byText, text, [&] { return matches(comparable(text)); });
    }

    // A track's genre text names several genres between slashes.
    bool genreHolds(const QString &genre)
    {
        // Answers are remembered for the whole genre text, and each piece is also remembered in
        // m_byText, so a piece shared by several genre texts is folded once.
        return remembered(m_byGenre, genre, [&] {
            const QStringList pieces = Text::slashSeparated(genre);
            return std::any_of(pieces.cbegin(), pieces.cend(),
                               [&](const QString &piece) { return textHolds(piece); });
        });
    }

    // "DSD" names the category of DSD files (.dsf and .dff): "is" and "contains" select them, "is not" and
    // "doesn't contain" select every other file.
    bool formatHolds(QStringView extension)
    {
        // Answers are keyed by the extension as written, so flac and FLAC are each worked out once
        // and give the same answer.
        const auto known = std::find_if(m_byExtension.cbegin(), m_byExtension.cend(),
                                        [&](const auto &entry) { return entry.first == extension; });
        if (known != m_byExtension.cend())
            return known->second;
        const QString upper = extension.toString().toUpper();
        const bool dsd = upper == QLatin1String("DSF") || upper == QLatin1String("DFF");
        // With a DSD value only the category counts, so DSD with is matches .dsf and .dff but not
        // an extension that is literally dsd; other values compare the folded extension, so Flac
        // with is holds for .FLAC.
        const bool held =
            m_dsd ? textRule([&] { return dsd; }) : textRule([&] { return matches(comparable(upper)); });
        m_byExtension.emplace_back(extension.toString(), held);
        return held;
    }

    bool numberHolds(qint64 n) const
    {
        // For example, Between with 1990 and 1999 holds at both ends, while the reversed values
        // 1999 and 1990 hold for no number.
        switch (m_rule.op) {
        case SmartOperator::Equals:
            return n == m_operand;
        case SmartOperator::GreaterThan:
            return n > m_operand;
        case SmartOperator::LessThan:
            return n < m_operand;
        case SmartOperator::Between:
            return m_operand <= n && n <= m_operand2;
        default:
            return false;
        }
    }

    template <typename Compute>
    static bool remembered(QHash<QString, bool> &answers, const QString &text, Compute compute)
    {
        // The answer is computed only on a miss and then stored, so it serves every later track
        // with the same text.
        auto found = answers.constFind(text);
        if (found == answers.cend())
            found = answers.insert(text, compute());
        return found.value();
    }

    // This refers to the playlist's own rule, which must outlive this object; evaluate keeps both
    // for a single call.
    const SmartRule &m_rule;
    const QString m_wanted;
    const qint64 m_operand;
    const qint64 m_operand2;
    const bool m_dsd;
    QHash<QString, bool> m_byText;
    QHash<QString, bool> m_byGenre;
    std::vector<std::pair<QString, bool>> m_byExtension;
};

} // namespace

namespace SmartMatches {

QString rawValue(SmartMatch match)
{
    return match == SmartMatch::All ? QStringLiteral("all") : QStringLiteral("any");
}

std::optional<SmartMatch> fromRawValue(const QString &raw)
{
    if (raw == QLatin1String("all"))
        return SmartMatch::All;
    if (raw == QLatin1String("any"))
        return SmartMatch::Any;
    return std::nullopt;
}

} // namespace SmartMatches

// The playlist gets one new rule with a fresh id; match stays All and the limit stays none.
SmartPlaylist SmartPlaylist::make()
{
    SmartPlaylist playlist;
    playlist.id = QUuid::createUuid();
    playlist.name = QStringLiteral("New Playlist");
    playlist.rules.append(SmartRule::make());
    return playlist;
}

QByteArray SmartPlaylist::encode(const QList<SmartPlaylist> &playlists)
{
    QJsonArray array;
    for (const SmartPlaylist &playlist : playlists)
        array.append(playlistObject(playlist));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<SmartPlaylist> SmartPlaylist::decode(const QByteArray &stored, QList<QByteArray> *unreadable)
{
    // A value that is no JSON array is set aside whole, except an empty one, which is what an
    // unset preference reads as, so nothing is recorded when nothing was stored.
    const std::optional<QJsonArray> array = JsonFields::parseArray(stored);
    if (!array) {
        if (unreadable && !stored.isEmpty())
            unreadable->append(stored);
        return {};
    }
    QList<SmartPlaylist> playlists;
    for (qsizetype i = 0; i < array->size(); ++i) {
        const QJsonValue entry = array->at(i);
        if (std::optional<SmartPlaylist> playlist = playlistFrom(entry)) {
            playlists.append(*playlist);
            continue;
        }
        // Logged positions count from 1; an entry serialised as [{"name":"x"}] is set aside as
        // {"name":"x"}.
        qCWarning(lcSmartPlaylists) << "Stored smart playlist" << i + 1 << "cannot be read and is left out";
        // The entry's own JSON text: written as a one-element array without its brackets, since a
        // document holds only objects and arrays.
        if (unreadable)
            unreadable->append(
                QJsonDocument(QJsonArray{entry}).toJson(QJsonDocument::Compact).sliced(1).chopped(1));
    }
    return playlists;
}

QList<SmartPlaylist> SmartPlaylist::loadAll()
{
    // Unreadable entries are not collected here; they stay in the stored value until the next
    // saveAll moves them aside.
    return decode(SettingsFile::value(kStoreKey).toByteArray());
}

void SmartPlaylist::saveAll(const QList<SmartPlaylist> &playlists)
{
    QList<QByteArray> unreadable;
    // The stored value is decoded only to find what cannot be read; once it is replaced below,
    // those entries are gone from it, so a single save sets each of them aside.
    decode(SettingsFile::value(kStoreKey).toByteArray(), &unreadable);
    if (!unreadable.isEmpty()) {
        // New entries are appended to what earlier saves set aside, so nothing set aside before is
        // replaced.
        QVariantList setAside = SettingsFile::value(kUnreadableKey).toList();
        for (const QByteArray &entry : std::as_const(unreadable))
            setAside.append(entry);
        SettingsFile::setValue(kUnreadableKey, setAside);
        qCWarning(lcSmartPlaylists) << unreadable.size() << "unreadable smart playlist(s) kept under"
                                    << kUnreadableKey;
    }
    SettingsFile::setValue(kStoreKey, encode(playlists));
}

QList<Track> SmartPlaylist::evaluate(const QList<Album> &albums,
                                     const QHash<QString, qint64> &playCounts) const
{
    // A negative limit counts as 0, and no limit means no cut.
    const qint64 most = limit ? std::max<qint64>(*limit, 0) : std::numeric_limits<qint64>::max();
    QList<Track> kept;
    std::vector<PreparedRule> prepared(rules.cbegin(), rules.cend());
    for (const Album &album : albums) {
        for (const Track &track : album.tracks) {
            // This is checked before each track, so with limit 0 the first track returns an empty
            // list without evaluating any rule, and with limit 2 the call returns as soon as two
            // tracks are kept.
            if (qint64(kept.size()) >= most)
                return kept;
            const auto holds = [&](PreparedRule &rule) { return rule.holds(track, album, playCounts); };
            // With no rules, all_of holds for every track and any_of for none, so an empty All
            // playlist takes the library up to the limit and an empty Any playlist takes nothing.
            const bool keep = match == SmartMatch::All ? std::all_of(prepared.begin(), prepared.end(), holds)
                                                       : std::any_of(prepared.begin(), prepared.end(), holds);
            if (keep)
                kept.append(track);
        }
    }
    return kept;
}
