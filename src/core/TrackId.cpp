#include "core/TrackId.h"

#include <limits>

TrackId::TrackId(const QString &text)
{
    // An id that reads as a folder, "-" and an index (digits, no leading zero, that fit) is held as those, as
    // the library's ids are; so its text always has one form, and equal texts have equal parts.
    const qsizetype dash = text.lastIndexOf(QLatin1Char('-'));
    const QStringView digits = dash < 0 ? QStringView() : QStringView(text).sliced(dash + 1);
    bool isIndex = !digits.isEmpty() && digits.size() <= 10 && (digits.size() == 1 || digits.front() != u'0');
    for (const QChar c : digits)
        isIndex = isIndex && c >= u'0' && c <= u'9';
    const qint64 index = isIndex ? digits.toLongLong() : -1;
    if (isIndex && index <= std::numeric_limits<qint32>::max()) {
        m_text = SharedText(QStringView(text).first(dash));
        m_index = qint32(index);
    } else {
        m_text = SharedText(text);
    }
}

TrackId::TrackId(SharedText folder, qsizetype index) : m_text(folder), m_index(qint32(index))
{
    Q_ASSERT(index >= 0 && index <= std::numeric_limits<qint32>::max());
}

QString TrackId::text() const
{
    if (m_index < 0)
        return m_text.text();
    return m_text.text() + QLatin1Char('-') + QString::number(m_index);
}
