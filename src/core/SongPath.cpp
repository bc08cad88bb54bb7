#include "core/SongPath.h"

#include <cstring>
#include <new>

// The name's bytes follow its head in a block of PackedTexts, whose references count the paths that share
// any name of the block.
struct SongPath::Name {
    quint32 size;
    quint32 fromBlock; // bytes from the block's start to this head

    const char *bytes() const { return reinterpret_cast<const char *>(this + 1); }
    QByteArrayView view() const { return {bytes(), qsizetype(size)}; }
    PackedTexts::Block *block()
    {
        return reinterpret_cast<PackedTexts::Block *>(reinterpret_cast<char *>(this) - fromBlock);
    }
};

SongPath::SongPath(QStringView path)
{
    const qsizetype slash = splitAt(path);
    if (slash > 0)
        m_directory = SharedText(path.first(slash));
    setName(path.sliced(slash + 1).toUtf8());
}

SongPath::SongPath(const SongPath &other) : m_name(other.m_name), m_directory(other.m_directory)
{
    if (m_name)
        m_name->block()->ref();
}

SongPath &SongPath::operator=(const SongPath &other)
{
    if (this != &other) {
        SongPath copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SongPath &SongPath::operator=(SongPath &&other) noexcept
{
    if (this != &other) {
        release();
        m_name = std::exchange(other.m_name, nullptr);
        m_directory = other.m_directory;
    }
    return *this;
}

SongPath::~SongPath()
{
    release();
}

void SongPath::release()
{
    if (m_name)
        PackedTexts::release(m_name->block());
    m_name = nullptr;
}

void SongPath::setName(QByteArrayView utf8, PackedTexts *names)
{
    if (utf8.isEmpty() && m_directory.isEmpty())
        return; // the empty path
    const qsizetype characters = qsizetype(sizeof(Name) + size_t(utf8.size()) + 1) / 2;
    const PackedTexts::Room room =
        names ? names->take(characters, alignof(Name)) : PackedTexts::takeAlone(characters);
    const auto fromBlock =
        quint32(reinterpret_cast<char *>(room.start) - reinterpret_cast<char *>(room.block));
    m_name = new (room.start) Name{quint32(utf8.size()), fromBlock};
    if (!utf8.isEmpty())
        std::memcpy(reinterpret_cast<char *>(m_name + 1), utf8.data(), size_t(utf8.size()));
}

QString SongPath::text() const
{
    if (!m_name)
        return QString();
    const QByteArrayView name = m_name->view();
    if (m_directory.isEmpty())
        return QString::fromUtf8(name);
    // Written into a text of its own, sized to the path: the directory's text lies among others in a shared
    // block, and a copy of it grown by appending would keep room for all that lies before it there (a block's
    // worth for every path read).
    const QString &directory = m_directory.text();
    QString path;
    path.reserve(directory.size() + 1 + name.size()); // a name has no more characters than bytes
    path.append(directory.constData(), directory.size());
    path.append(QLatin1Char('/'));
    path.append(QString::fromUtf8(name));
    return path;
}

bool operator==(const SongPath &a, const SongPath &b)
{
    if (a.m_directory != b.m_directory)
        return false;
    if (a.m_name == b.m_name)
        return true;
    return a.m_name && b.m_name && a.m_name->view() == b.m_name->view();
}
