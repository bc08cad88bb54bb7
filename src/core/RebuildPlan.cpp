/*
 * Turns gathered facts into a rebuild plan: ownWay decides whether the server is this user's own
 * and how it can be stopped, then make() refuses when the stickers live in the database file,
 * keeps a rescan with a note when the database path is a link or not a regular file, and otherwise
 * plans to stop MPD and delete the file. Any plan returned unchanged from its default is a rescan.
 * confirmationText words the chosen plan for the user.
 */
#include "core/RebuildPlan.h"

#include <QDir>

namespace {

bool inside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString root = QDir::cleanPath(folder);
    // Appending '/' keeps "/home/al" from matching "/home/alice"; the root "/" already ends in
    // one, and cleanPath resolves ".." segments before comparing.
    return QDir::cleanPath(path).startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/'));
}

bool samePath(const std::optional<QString> &a, const std::optional<QString> &b)
{
    // Both must be present: two absent paths do not count as the same.
    return a && b && QDir::cleanPath(*a) == QDir::cleanPath(*b);
}

// Whether the server at the settings' host and port is the one the detected file describes, and how
// it can be stopped through that file.
std::optional<RebuildPlan::Way> ownWay(const RebuildPlan::Facts &facts)
{
    if (facts.remote || !facts.confPath || !inside(*facts.confPath, facts.home))
        return std::nullopt;
    // A different port means the server the settings reach may not be the one this file describes.
    if (facts.confPort != facts.storedPort)
        return std::nullopt;
    // With the socket unit active, systemd would start MPD again at the first connection.
    if (facts.unitActive && !facts.socketActive && samePath(facts.unitConf, facts.confPath))
        return RebuildPlan::Way::UserUnit;
    // Without a usable unit, stopping directly needs the pid file to name the running MPD.
    if (facts.pidFileRunning)
        return RebuildPlan::Way::Direct;
    return std::nullopt;
}

} // namespace

RebuildPlan RebuildPlan::make(const Facts &facts)
{
    RebuildPlan plan;
    const std::optional<Way> own = ownWay(facts);
    // Not this user's own server, or no database file: the default plan, a rescan with no note.
    if (!own || !facts.dbFile)
        return plan;
    // Checked before the file's kind, so a shared sticker and database file is refused even when
    // it is a link.
    if (samePath(facts.dbFile, facts.stickerFile)) {
        plan.way = Way::Refused;
        plan.note = QStringLiteral("MPD keeps its stickers in its database file (%1): deleting it would lose "
                                   "ratings, play counts and preferred versions.")
                        .arg(*facts.dbFile);
        return plan;
    }
    switch (facts.dbKind) {
    case FileKind::Missing:
    case FileKind::Regular:
        break;
    case FileKind::Link:
        plan.note =
            QStringLiteral("The database %1 is a link and is not deleted; MPD re-reads every file instead.")
                .arg(*facts.dbFile);
        return plan;
    case FileKind::Folder:
    case FileKind::Other:
        plan.note = QStringLiteral(
                        "The database %1 is not a file and is not deleted; MPD re-reads every file instead.")
                        .arg(*facts.dbFile);
        return plan;
    }
    // Only this path fills the stopping fields, so confPath and removeFile are set only for
    // UserUnit and Direct.
    plan.way = *own;
    plan.confPath = facts.confPath;
    plan.removeFile = facts.dbFile;
    plan.keepsStickers = facts.stickerFile.has_value();
    return plan;
}

QString RebuildPlan::confirmationText() const
{
    const QString stickers = QStringLiteral(" Favorites and preferred versions (stickers) are preserved.");
    switch (way) {
    case Way::UserUnit:
    case Way::Direct:
        return QStringLiteral(
                   "This will stop MPD, delete its database (%1) and start it again. The library will "
                   "be re-scanned from scratch.")
                   .arg(removeFile.value_or(QString())) +
               (keepsStickers ? stickers : QString());
    // The sticker sentence is always added here, since a rescan touches no sticker; the stopping
    // ways add it only when keepsStickers holds.
    case Way::Rescan:
        return (note.isEmpty() ? QString() : note + QLatin1Char(' ')) +
               QStringLiteral("MPD will read every file of its music folder again; the library will be "
                              "re-scanned from scratch.") +
               stickers;
    case Way::Refused:
        break;
    }
    // A refused plan shows only its note.
    return note;
}
