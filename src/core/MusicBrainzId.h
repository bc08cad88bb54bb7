#pragma once

#include "core/SharedText.h"

#include <QByteArrayView>
#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <QTypeInfo>

#include <array>

// A MusicBrainz id as a song's tag gives it, in 20 bytes. An id in MusicBrainz's own form (36 characters:
// lower-case hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by "-"; not all zeros) is held as its
// 16 bytes, since no other song shares a track's id; any other text is one SharedText, so that it reads back
// exactly as it came.
//
// An id reads as its text (made on each read), compares with texts and with other ids (two ids compare by
// their parts: a text has one form), and hashes as its text.
class MusicBrainzId {
public:
    MusicBrainzId() = default;
    explicit MusicBrainzId(QStringView text);
    MusicBrainzId(const QString &text) : MusicBrainzId(QStringView(text)) {}
    // From the text's UTF-8 bytes, as MPD sends them.
    explicit MusicBrainzId(QByteArrayView utf8);

    QString text() const;
    operator QString() const { return text(); }
    bool isEmpty() const { return !isBytes() && m_text.isEmpty(); }

    friend bool operator==(const MusicBrainzId &, const MusicBrainzId &) = default;
    friend bool operator==(const MusicBrainzId &a, const QString &b) { return a.text() == b; }
    friend size_t qHash(const MusicBrainzId &id, size_t seed = 0) { return qHash(id.text(), seed); }

private:
    // Sets m_bytes from an id in MusicBrainz's form, read from any view of characters; false for any other.
    template <typename View> bool readDigits(View text);
    bool isBytes() const { return m_bytes != std::array<quint8, 16>{}; }

    std::array<quint8, 16> m_bytes{}; // the id's digits, two to a byte; all zeros when the id is m_text
    SharedText m_text;
};

Q_DECLARE_TYPEINFO(MusicBrainzId, Q_PRIMITIVE_TYPE);
