#pragma once

#include "core/PackedTexts.h"
#include "core/SharedText.h"

#include <QByteArrayView>
#include <QHashFunctions>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <QTypeInfo>

#include <utility>

// A song file's path, held as its directory and its name: the directory a SharedText, which the songs of a
// folder share, the name as UTF-8 that the path's copies share, in a block of its own or, for the paths a
// reader makes together, packed with their names in shared blocks (PackedTexts), so that the names of a
// library go with it. A path, which no other song has, so costs little more than its name's bytes.
//
// A path reads as its text (made on each read: keep it in a QString where it is read many times), compares
// with texts and with other paths (two paths compare by their parts), and hashes as its text.
class SongPath {
public:
    SongPath() = default;
    SongPath(const QString &path) : SongPath(QStringView(path)) {}
    explicit SongPath(QStringView path);
    // From the path's UTF-8 bytes, as MPD sends them.
    explicit SongPath(QByteArrayView utf8)
        : SongPath(utf8, [](QByteArrayView directory) { return SharedText(QString::fromUtf8(directory)); })
    {
    }
    // The same, the directory's text made by `directoryText` from its UTF-8 bytes: a reader that keeps the
    // texts it made hands out the one it has. The name goes to `names`' blocks when given.
    template <typename DirectoryText>
    SongPath(QByteArrayView utf8, DirectoryText directoryText, PackedTexts *names = nullptr)
    {
        // Bytes that are not UTF-8 read as the text QString::fromUtf8 makes of them, kept in that text's
        // form, so that equal texts are equal paths.
        if (!utf8.isValidUtf8()) {
            *this = SongPath(QStringView(QString::fromUtf8(utf8)));
            return;
        }
        const qsizetype slash = splitAt(utf8);
        m_directory = slash > 0 ? SharedText(directoryText(utf8.first(slash))) : SharedText();
        setName(utf8.sliced(slash + 1), names);
    }
    template <qsizetype N> SongPath(const char (&path)[N]) : SongPath(QByteArrayView(path, N - 1)) {}
    SongPath(const SongPath &other);
    SongPath(SongPath &&other) noexcept
        : m_name(std::exchange(other.m_name, nullptr)), m_directory(other.m_directory)
    {
    }
    SongPath &operator=(const SongPath &other);
    SongPath &operator=(SongPath &&other) noexcept;
    ~SongPath();

    QString text() const;
    operator QString() const { return text(); }
    bool isEmpty() const { return !m_name; }

    friend bool operator==(const SongPath &a, const SongPath &b);
    friend bool operator==(const SongPath &a, const QString &b) { return a.text() == b; }
    friend bool operator==(const SongPath &a, QStringView b) { return a.text() == b; }
    friend bool operator==(const SongPath &a, QLatin1StringView b) { return a.text() == b; }
    template <qsizetype N> friend bool operator==(const SongPath &a, const char (&b)[N])
    {
        return a == SongPath(b);
    }
    // As the text's own: a hash keyed by texts finds the entry of a path.
    friend size_t qHash(const SongPath &path, size_t seed = 0) { return qHash(path.text(), seed); }

    // Where the directory ends and the name begins: the last "/", when it is past the path's start (a path of
    // one name, or one that starts with its only "/", is all name); -1 when the path is all name.
    template <typename View> static qsizetype splitAt(View path)
    {
        const qsizetype slash = path.lastIndexOf(typename View::value_type('/'));
        return slash > 0 ? slash : -1;
    }

private:
    struct Name;
    void release();
    void setName(QByteArrayView utf8, PackedTexts *names = nullptr);

    Name *m_name = nullptr; // none for the empty path
    SharedText m_directory; // the text before the last "/"; empty when the path has no "/" past its start
};

// Every member moves by a plain copy of its bytes.
Q_DECLARE_TYPEINFO(SongPath, Q_RELOCATABLE_TYPE);
