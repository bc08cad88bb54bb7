#include "core/SmartPlaylist.h"

#include "core/Text.h"
#include "core/JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSettings>

#include <cmath>

Q_LOGGING_CATEGORY(lcSmartPlaylists, "quenlark.smartplaylists", QtInfoMsg)

namespace {

const QString kStoreKey = QStringLiteral("smartPlaylists");
const QString kUnreadableKey = QStringLiteral("smartPlaylistsUnreadable");

// --- stored form ---

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFrom(const std::optional<QString> &text)
{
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
    if (playlist.limit)
        object.insert(QStringLiteral("limit"), *playlist.limit);
    return object;
}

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
    const QVariant number = value.toVariant();
    if (number.typeId() == QMetaType::LongLong)
        return number.toLongLong();
    if (number.typeId() != QMetaType::Double)
        return std::nullopt;
    const double d = number.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9.2e18 || d > 9.2e18)
        return std::nullopt;
    return qint64(d);
}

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
    if (!limit.isUndefined() && !limit.isNull()) {
        playlist.limit = wholeNumber(limit);
        if (!playlist.limit)
            return std::nullopt;
    }
    return playlist;
}

// --- evaluation ---

// The extension of the file's last path component, upper-cased; empty when it has none.
QString extensionOf(const QString &file)
{
    const QString name = file.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toUpper();
}

// The compared forms of the texts one evaluation has met: a library repeats its artists, genres and labels
// on track after track, and folding case and normal form is the costly part of a comparison.
class ComparableTexts {
public:
    const QString &of(const QString &text)
    {
        auto found = m_forms.constFind(text);
        if (found == m_forms.cend())
            found = m_forms.insert(text, Text::nfc(Text::lower(text)));
        return found.value();
    }

private:
    QHash<QString, QString> m_forms;
};

bool matchString(const SmartRule &rule, const QStringList &values, ComparableTexts &texts)
{
    const QString wanted = texts.of(rule.value);
    const auto any = [&](auto holds) {
        return std::any_of(values.cbegin(), values.cend(), [&](const QString &v) { return holds(texts.of(v)); });
    };
    const auto equal = [&](const QString &v) { return v == wanted; };
    // An empty value is contained in no text.
    const auto contains = [&](const QString &v) { return !wanted.isEmpty() && v.contains(wanted); };
    switch (rule.op) {
    case SmartOperator::Equals:
        return any(equal);
    case SmartOperator::NotEquals:
        return !any(equal);
    case SmartOperator::Contains:
        return any(contains);
    case SmartOperator::NotContains:
        return !any(contains);
    default:
        return false;
    }
}

bool matchNumeric(const SmartRule &rule, qint64 n)
{
    const qint64 operand = Text::toInt64(rule.value).value_or(0);
    switch (rule.op) {
    case SmartOperator::Equals:
        return n == operand;
    case SmartOperator::GreaterThan:
        return n > operand;
    case SmartOperator::LessThan:
        return n < operand;
    case SmartOperator::Between:
        return operand <= n && n <= Text::toInt64(rule.value2).value_or(0);
    default:
        return false;
    }
}

// "DSD" names the category of DSD files (.dsf and .dff): "is" and "contains" select them, "is not" and
// "doesn't contain" select every other file.
bool matchFormat(const SmartRule &rule, const QString &file, ComparableTexts &texts)
{
    const QString extension = extensionOf(file);
    if (rule.value.toUpper() != QLatin1String("DSD"))
        return matchString(rule, {extension}, texts);
    const bool dsd = extension == QLatin1String("DSF") || extension == QLatin1String("DFF");
    switch (rule.op) {
    case SmartOperator::Equals:
    case SmartOperator::Contains:
        return dsd;
    case SmartOperator::NotEquals:
    case SmartOperator::NotContains:
        return !dsd;
    default:
        return false;
    }
}

qint64 yearOf(const QString &date)
{
    return Text::toInt64(QStringView(date).left(4)).value_or(0);
}

bool evaluateRule(const SmartRule &rule, const Track &track, const Album &album,
                  const QHash<QString, qint64> &playCounts, ComparableTexts &texts)
{
    switch (rule.field) {
    case SmartField::Genre:
        return matchString(rule, Text::slashSeparated(track.genre) + album.genres, texts);
    case SmartField::Artist:
        return matchString(rule, {track.artist, track.albumArtist}, texts);
    case SmartField::Label:
        return matchString(rule, {track.label, album.label}, texts);
    case SmartField::Format:
        return matchFormat(rule, track.file, texts);
    case SmartField::Year:
        return matchNumeric(rule, yearOf(track.date));
    case SmartField::DR:
        return matchNumeric(rule, track.dr.value_or(0));
    case SmartField::PlayCount:
        return matchNumeric(rule, playCounts.value(track.file, 0));
    case SmartField::Rating:
        return matchNumeric(rule, track.rating);
    case SmartField::Composer:
        return matchString(rule, {track.composer}, texts);
    case SmartField::Country:
        return matchString(rule, {track.country}, texts);
    }
    return false;
}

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
        qCWarning(lcSmartPlaylists) << "Stored smart playlist" << i + 1 << "cannot be read and is left out";
        // The entry's own JSON text: written as a one-element array without its brackets, since a
        // document holds only objects and arrays.
        if (unreadable)
            unreadable->append(QJsonDocument(QJsonArray{entry}).toJson(QJsonDocument::Compact).sliced(1).chopped(1));
    }
    return playlists;
}

QList<SmartPlaylist> SmartPlaylist::loadAll()
{
    return decode(QSettings().value(kStoreKey).toByteArray());
}

void SmartPlaylist::saveAll(const QList<SmartPlaylist> &playlists)
{
    QSettings settings;
    QList<QByteArray> unreadable;
    decode(settings.value(kStoreKey).toByteArray(), &unreadable);
    if (!unreadable.isEmpty()) {
        QVariantList setAside = settings.value(kUnreadableKey).toList();
        for (const QByteArray &entry : std::as_const(unreadable))
            setAside.append(entry);
        settings.setValue(kUnreadableKey, setAside);
        qCWarning(lcSmartPlaylists) << unreadable.size() << "unreadable smart playlist(s) kept under" << kUnreadableKey;
    }
    settings.setValue(kStoreKey, encode(playlists));
}

QList<Track> SmartPlaylist::evaluate(const QList<Album> &albums, const QHash<QString, qint64> &playCounts) const
{
    const qint64 most = limit ? std::max<qint64>(*limit, 0) : std::numeric_limits<qint64>::max();
    QList<Track> kept;
    ComparableTexts texts;
    for (const Album &album : albums) {
        for (const Track &track : album.tracks) {
            if (qint64(kept.size()) >= most)
                return kept;
            const auto holds = [&](const SmartRule &rule) { return evaluateRule(rule, track, album, playCounts, texts); };
            const bool keep = match == SmartMatch::All ? std::all_of(rules.cbegin(), rules.cend(), holds)
                                                        : std::any_of(rules.cbegin(), rules.cend(), holds);
            if (keep)
                kept.append(track);
        }
    }
    return kept;
}
