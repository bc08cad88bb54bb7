#include "core/Text.h"

#include <QCollator>

#include <cmath>
#include <limits>

namespace Text {

QString lower(const QString &text)
{
    return text.toLower();
}

QString foldDiacritics(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    return out.normalized(QString::NormalizationForm_C);
}

QString foldKey(const QString &text)
{
    return foldDiacritics(lower(text));
}

QString nfc(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

bool codePointLess(const QString &a, const QString &b)
{
    // UTF-16 order differs from code-point order only for surrogates against U+E000..U+FFFF.
    auto ia = a.cbegin();
    auto ib = b.cbegin();
    while (ia != a.cend() && ib != b.cend()) {
        char32_t ca = ia->unicode();
        char32_t cb = ib->unicode();
        if (ia->isHighSurrogate() && ia + 1 != a.cend() && (ia + 1)->isLowSurrogate()) {
            ca = QChar::surrogateToUcs4(*ia, *(ia + 1));
            ++ia;
        }
        if (ib->isHighSurrogate() && ib + 1 != b.cend() && (ib + 1)->isLowSurrogate()) {
            cb = QChar::surrogateToUcs4(*ib, *(ib + 1));
            ++ib;
        }
        if (ca != cb)
            return ca < cb;
        ++ia;
        ++ib;
    }
    return ia == a.cend() && ib != b.cend();
}

static QCollator &collator()
{
    // QCollator is not thread-safe; each thread keeps its own.
    static thread_local QCollator c = [] {
        QCollator made;
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setNumericMode(false);
        return made;
    }();
    return c;
}

int localizedCaseInsensitiveCompare(const QString &a, const QString &b)
{
    return collator().compare(a, b);
}

bool localizedCaseInsensitiveLess(const QString &a, const QString &b)
{
    return collator().compare(a, b) < 0;
}

QString durationText(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    const double capped = std::min(seconds, double(std::numeric_limits<int>::max()));
    const int total = int(capped);
    return QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
}

std::optional<qint64> toInt64(QStringView text)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+')))
        text = text.mid(1);
    if (text.isEmpty())
        return std::nullopt;
    // Accumulated as a negative number, whose range reaches one further than the positive one.
    qint64 value = 0;
    const qint64 lowest = std::numeric_limits<qint64>::min();
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative && value == lowest)
        return std::nullopt;
    return negative ? value : -value;
}

} // namespace Text
