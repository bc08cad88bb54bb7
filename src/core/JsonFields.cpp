/*
 * Turns web-service reply bodies into JSON roots and reads single fields from them. Each helper
 * falls back to Qt's empty value for a missing or wrongly typed field instead of failing, so
 * callers test for emptiness or for none rather than for errors.
 */
#include "core/JsonFields.h"

#include <QJsonDocument>

namespace JsonFields {

std::optional<QJsonObject> parseObject(const QByteArray &body)
{
    // A body that fails to parse gives a null document, which is neither an object nor an array,
    // so it gives none here.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QJsonArray> parseArray(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray())
        return std::nullopt;
    return document.array();
}

QString text(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString();
}

std::optional<QString> optionalText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QJsonObject object(const QJsonObject &object, const QString &key)
{
    return object.value(key).toObject();
}

QJsonArray array(const QJsonObject &object, const QString &key)
{
    return object.value(key).toArray();
}

QStringList namesOf(const QJsonArray &list)
{
    QStringList names;
    for (const QJsonValue &value : list) {
        // A non-object element reads as an empty object and is skipped; so is a "name" that is not
        // text, while an empty text name is kept.
        if (const auto name = optionalText(value.toObject(), QStringLiteral("name")))
            names.append(*name);
    }
    return names;
}

} // namespace JsonFields
