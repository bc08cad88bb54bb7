#pragma once

#include "core/MPDConfFile.h"

#include <QString>

#include <optional>
#include <utility>

// The machine's audio outputs as MPD's configuration needs them: whether an output's name is shared
// with another device, and making an output-only device of one when it is. The settings hold none of
// their own; the program hands them one (MPDConfFile::setOutputDevices), and without one no name is
// taken for shared.
class OutputDevices {
public:
    virtual ~OutputDevices() = default;

    // True when more than one device, of any direction, carries exactly this name.
    virtual bool hasNameConflict(const QString &name) = 0;
    // An output-only device made of the named one, as (name, id); none when none was made.
    virtual std::optional<std::pair<QString, quint32>> createOutputAggregate(const QString &deviceName) = 0;
};
