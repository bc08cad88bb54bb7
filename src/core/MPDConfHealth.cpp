/*
 * Turns a parsed MPDConf into the settings window's list of checks, each with a label, a pass flag
 * and a one-line detail. Small helpers build the kinds of check: a path check passes when the path
 * is set, a flag check when the flag is true, and replaygain has its own rule. checks() only
 * orders them.
 */
#include "core/MPDConfHealth.h"

#include "core/MPDConf.h"

namespace {

MPDConfHealth::Check pathCheck(const char *label, const std::optional<QString> &path, const QString &missing)
{
    // For example, an unset db_file gives {"db_file", false, "not set"}. When it is set, the
    // detail is the path itself.
    return {QLatin1String(label), path.has_value(), path.value_or(missing)};
}

MPDConfHealth::Check flagCheck(const char *label, bool on, const QString &off)
{
    return {QLatin1String(label), on, on ? QStringLiteral("yes") : off};
}

MPDConfHealth::Check replaygainCheck(const std::optional<QString> &replaygain)
{
    const QString label = QStringLiteral("replaygain");
    if (!replaygain)
        return {label, true, QStringLiteral("not set (bitperfect)")};
    // The comparison is exact, so "OFF" or "album" fails and shows its own value as the detail.
    return {label, *replaygain == QLatin1String("off"), *replaygain};
}

} // namespace

QList<MPDConfHealth::Check> MPDConfHealth::checks(const MPDConf &conf)
{
    return {
        pathCheck("sticker_file", conf.stickerFile,
                  QStringLiteral("missing \u2014 preferred versions won't persist")),
        flagCheck("follow_outside_symlinks", conf.followOutsideSymlinks,
                  QStringLiteral("no \u2014 music sources via symlinks won't work")),
        flagCheck("follow_inside_symlinks", conf.followInsideSymlinks,
                  QStringLiteral("no \u2014 nested symlinks won't resolve")),
        replaygainCheck(conf.replaygain),
        {QStringLiteral("auto_update"), true,
         conf.autoUpdate ? QStringLiteral("yes")
                         : QStringLiteral("no \u2014 run `mpc update` manually after adding music")},
        pathCheck("db_file", conf.dbFile, QStringLiteral("not set")),
    };
}
