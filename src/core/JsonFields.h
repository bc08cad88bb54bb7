#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// Reading web-service answers field by field. A missing key, a JSON null or a value of another kind
// gives the field's empty value: "" for text, none for optional text, an empty array or object.
namespace JsonFields {

// The body's root when it parses and is an object (or an array); none otherwise.
std::optional<QJsonObject> parseObject(const QByteArray &body);
std::optional<QJsonArray> parseArray(const QByteArray &body);

QString text(const QJsonObject &object, const QString &key);
// The value when it is text (possibly empty); none when missing or of another kind.
std::optional<QString> optionalText(const QJsonObject &object, const QString &key);
QJsonObject object(const QJsonObject &object, const QString &key);
QJsonArray array(const QJsonObject &object, const QString &key);

// The text "name" of every element of `list` that is an object with one, in list order.
QStringList namesOf(const QJsonArray &list);

} // namespace JsonFields
