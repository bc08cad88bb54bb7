#pragma once

#include <QList>
#include <QString>

#include <optional>

// One "audio_output" block of MPD's configuration.
struct MPDOutput {
    QString name; // never empty in a parsed output
    QString type; // the output plugin; empty when the block names none
    std::optional<QString> device;
    std::optional<QString> mixerType;
    std::optional<QString> path; // where a "fifo" output writes, "~" expanded
    bool operator==(const MPDOutput &) const = default;
};

// What Quenlark reads of one MPD configuration file (MPDConfFile reads it). Paths have a leading "~"
// expanded. A detection that found no usable file gives the empty description.
struct MPDConf {
    std::optional<QString> musicDir;
    std::optional<QString> host;
    std::optional<qint64> port;
    std::optional<QString> confPath; // the file that was read
    std::optional<QString> stickerFile;
    bool followOutsideSymlinks = false;
    bool followInsideSymlinks = false;
    std::optional<QString> replaygain;
    bool autoUpdate = false;
    std::optional<QString> dbFile;
    std::optional<QString> pidFile;
    QList<MPDOutput> outputs; // in file order
    bool operator==(const MPDConf &) const = default;
};
