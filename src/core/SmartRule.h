#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The track attribute a smart-playlist rule tests. A case's raw value is both the label the rule editor
// shows and the text stored in the preferences; cases are listed in the editor's order.
enum class SmartField {
    Genre,
    Artist,
    Label,
    Format,
    Year,
    DR,
    PlayCount,
    Rating,
    Composer,
    Country,
};

// A rule's comparison; raw values as for SmartField.
enum class SmartOperator {
    Equals,      // "is"
    NotEquals,   // "is not"
    Contains,    // "contains"
    NotContains, // "doesn't contain"
    GreaterThan, // ">"
    LessThan,    // "<"
    Between,     // "between"
    IsTrue,      // "yes" (never offered by the editor; holds for no rule)
    IsFalse,     // "no" (likewise)
};

namespace SmartFields {

// "Genre", "Artist", "Label", "Format", "Year", "DR", "Play Count", "Rating", "Composer", "Country".
QString rawValue(SmartField field);
// The field whose raw value equals `raw` exactly (case and spaces included), if any.
std::optional<SmartField> fromRawValue(const QString &raw);
const QList<SmartField> &allCases();

// Year, DR, Play Count and Rating are compared as numbers; the others as texts.
bool isNumeric(SmartField field);
// The operators the editor offers for a field, in its order: "contains", "doesn't contain", "is",
// "is not" for texts; "is", ">", "<", "between" for numbers.
const QList<SmartOperator> &operators(SmartField field);

} // namespace SmartFields

namespace SmartOperators {

QString rawValue(SmartOperator op);
std::optional<SmartOperator> fromRawValue(const QString &raw);
const QList<SmartOperator> &allCases();

} // namespace SmartOperators

// One rule of a smart playlist: `field` compared by `op` with `value` (the lower bound of "between",
// whose upper bound is `value2`). A plain value; the editor tells rules apart by `id`.
struct SmartRule {
    QUuid id;
    SmartField field = SmartField::Genre;
    SmartOperator op = SmartOperator::Contains;
    QString value;
    QString value2; // kept for every rule; empty unless filled in

    // A new rule as the editor adds it: Genre, contains, empty values, a new random id.
    static SmartRule make();
    // The rule on another field: it keeps its operator when that field offers it, else it takes the
    // field's first operator.
    SmartRule withField(SmartField newField) const;

    bool operator==(const SmartRule &) const = default;
};
