/*
 * Maps rule fields and operators to their stored raw values through two tables, and tells which
 * operators each field offers. The tables give both directions and the order of allCases; stored
 * playlists hold these exact texts and lookups compare them exactly, so changing a text makes
 * rules stored under the old text unreadable.
 */
#include "core/SmartRule.h"

#include <algorithm>
#include <utility>

namespace {

template <typename Enum, std::size_t N>
std::optional<Enum> caseNamed(const std::pair<Enum, const char16_t *> (&table)[N], const QString &raw)
{
    for (const auto &[value, text] : table) {
        // The comparison is case-sensitive, so Contains is refused where contains is accepted.
        if (raw == QStringView(text))
            return value;
    }
    return std::nullopt;
}

template <typename Enum, std::size_t N>
QString nameOf(const std::pair<Enum, const char16_t *> (&table)[N], Enum value)
{
    for (const auto &[candidate, text] : table) {
        if (candidate == value)
            return QString::fromUtf16(text);
    }
    // This is empty only for a value that is not in the table.
    return QString();
}

template <typename Enum, std::size_t N>
QList<Enum> casesOf(const std::pair<Enum, const char16_t *> (&table)[N])
{
    QList<Enum> cases;
    for (const auto &entry : table)
        cases.append(entry.first);
    return cases;
}

const std::pair<SmartField, const char16_t *> kFields[] = {
    {SmartField::Genre, u"Genre"},
    {SmartField::Artist, u"Artist"},
    {SmartField::Label, u"Label"},
    {SmartField::Format, u"Format"},
    {SmartField::Year, u"Year"},
    {SmartField::DR, u"DR"},
    {SmartField::PlayCount, u"Play Count"},
    {SmartField::Rating, u"Rating"},
    {SmartField::Composer, u"Composer"},
    {SmartField::Country, u"Country"},
};

const std::pair<SmartOperator, const char16_t *> kOperators[] = {
    {SmartOperator::Equals, u"is"},         {SmartOperator::NotEquals, u"is not"},
    {SmartOperator::Contains, u"contains"}, {SmartOperator::NotContains, u"doesn't contain"},
    {SmartOperator::GreaterThan, u">"},     {SmartOperator::LessThan, u"<"},
    {SmartOperator::Between, u"between"},   {SmartOperator::IsTrue, u"yes"},
    {SmartOperator::IsFalse, u"no"},
};

} // namespace

namespace SmartFields {

QString rawValue(SmartField field)
{
    return nameOf(kFields, field);
}

std::optional<SmartField> fromRawValue(const QString &raw)
{
    return caseNamed(kFields, raw);
}

const QList<SmartField> &allCases()
{
    static const QList<SmartField> cases = casesOf(kFields);
    return cases;
}

bool isNumeric(SmartField field)
{
    return field == SmartField::Year || field == SmartField::DR || field == SmartField::PlayCount ||
           field == SmartField::Rating;
}

const QList<SmartOperator> &operators(SmartField field)
{
    // The first entry of each list is what withField falls back to: contains for text fields and
    // is for numeric ones; yes and no appear in neither list.
    static const QList<SmartOperator> text{SmartOperator::Contains, SmartOperator::NotContains,
                                           SmartOperator::Equals, SmartOperator::NotEquals};
    static const QList<SmartOperator> number{SmartOperator::Equals, SmartOperator::GreaterThan,
                                             SmartOperator::LessThan, SmartOperator::Between};
    return isNumeric(field) ? number : text;
}

} // namespace SmartFields

namespace SmartOperators {

QString rawValue(SmartOperator op)
{
    return nameOf(kOperators, op);
}

std::optional<SmartOperator> fromRawValue(const QString &raw)
{
    return caseNamed(kOperators, raw);
}

const QList<SmartOperator> &allCases()
{
    static const QList<SmartOperator> cases = casesOf(kOperators);
    return cases;
}

} // namespace SmartOperators

SmartRule SmartRule::make()
{
    SmartRule rule;
    // Only the id is set here; every other member keeps the default that SmartRule declares.
    rule.id = QUuid::createUuid();
    return rule;
}

SmartRule SmartRule::withField(SmartField newField) const
{
    SmartRule rule = *this;
    rule.field = newField;
    const QList<SmartOperator> &offered = SmartFields::operators(newField);
    // For example, Artist with contains switched to Year gets is, while Year with is switched to
    // Artist keeps is, since both lists offer it.
    if (!offered.contains(op))
        rule.op = offered.first();
    return rule;
}
