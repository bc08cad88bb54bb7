#pragma once

#include "core/SharedText.h"

#include <QHashFunctions>
#include <QString>
#include <QTypeInfo>

// A track's id in eight bytes. A library track's id, its album's folder, "-" and its index in the album, is
// held as the folder's SharedText (which the album's tracks share) and the index, so that it costs its song
// nothing of its own; any other id is one SharedText.
//
// An id reads as its text (made on each read), compares with texts and with other ids (two ids compare by
// their parts: equal texts always have equal parts), and hashes as its text.
class TrackId {
public:
    TrackId() = default;
    TrackId(const QString &text);
    template <qsizetype N> TrackId(const char (&text)[N]) : TrackId(QString::fromUtf8(text, N - 1)) {}
    // folder + "-" + index.
    TrackId(SharedText folder, qsizetype index);

    QString text() const;
    operator QString() const { return text(); }
    bool isEmpty() const { return m_index < 0 && m_text.isEmpty(); }

    friend bool operator==(TrackId a, TrackId b) { return a.m_text == b.m_text && a.m_index == b.m_index; }
    friend bool operator==(const TrackId &a, const QString &b) { return a.text() == b; }
    template <qsizetype N> friend bool operator==(const TrackId &a, const char (&b)[N])
    {
        return a == TrackId(b);
    }
    // As the text's own: a hash keyed by texts finds the entry of an id.
    friend size_t qHash(const TrackId &id, size_t seed = 0) { return qHash(id.text(), seed); }

private:
    SharedText m_text; // the folder when m_index is an index, else the whole id
    qint32 m_index = -1;
};

Q_DECLARE_TYPEINFO(TrackId, Q_PRIMITIVE_TYPE);
