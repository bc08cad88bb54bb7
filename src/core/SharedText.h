#pragma once

#include <QHashFunctions>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <QTypeInfo>

// A song's text (an artist, an album, a genre, a date, a title, a path) held as the number of one copy in a
// table kept for the whole run of the program. Equal texts are one entry, whichever thread made them, so a
// library keeps each of the names its songs repeat once, and a song's text costs four bytes of the song.
//
// Entries stay until the program ends: a library holds few distinct texts for its songs, and loading it again
// finds them in the table. The table keeps a copy of each text's characters of its own, packed with those of
// its other texts. Reading a text takes no lock; making one locks one of several parts of the table.
//
// A shared text reads as the QString it holds wherever a `const QString &` or a QStringView is taken, and
// compares with texts and with other shared texts (two shared texts compare by their numbers).
class SharedText {
public:
    SharedText() = default; // the empty text
    SharedText(const QString &text) : m_number(numberOf(text)) {}
    explicit SharedText(QStringView text) : m_number(numberOf(text)) {}
    explicit SharedText(QLatin1StringView text) : SharedText(QString(text)) {}
    template <qsizetype N> SharedText(const char (&text)[N]) : SharedText(QString::fromUtf8(text, N - 1)) {}

    const QString &text() const;
    operator const QString &() const { return text(); }
    operator QStringView() const { return text(); }
    bool isEmpty() const { return m_number == 0; }

    friend bool operator==(SharedText a, SharedText b) { return a.m_number == b.m_number; }
    friend bool operator==(const SharedText &a, const QString &b) { return a.text() == b; }
    friend bool operator==(const SharedText &a, QStringView b) { return a.text() == b; }
    friend bool operator==(const SharedText &a, QLatin1StringView b) { return a.text() == b; }
    template <qsizetype N> friend bool operator==(const SharedText &a, const char (&b)[N])
    {
        return a.text() == QString::fromUtf8(b, N - 1);
    }
    // As the text's own: a hash keyed by texts finds the entry of a shared text.
    friend size_t qHash(const SharedText &text, size_t seed = 0) { return qHash(text.text(), seed); }

private:
    // The number of the entry equal to `text`, made when the table has none: the table keeps a copy of the
    // characters of its own.
    static quint32 numberOf(QStringView text);

    quint32 m_number = 0; // 0 for the empty text, else the entry's place in the table plus 1
};

Q_DECLARE_TYPEINFO(SharedText, Q_PRIMITIVE_TYPE);
