/*
 * Compares metadata with a default value to test emptiness, and looks tags up by exact key before
 * a case-insensitive scan.
 */
#include "audio/TrackMetadata.h"

bool TrackMetadata::isEmpty() const
{
    return *this == TrackMetadata();
}

QString TrackMetadata::tag(const QString &key) const
{
    const auto exact = tags.constFind(key);
    if (exact != tags.cend())
        return *exact;
    for (auto it = tags.cbegin(); it != tags.cend(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return *it;
    }
    return {};
}
