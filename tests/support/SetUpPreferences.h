#pragma once

#include "support/FreePort.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace test {

// Writes Quenlark.conf in `folder` as a user's who has finished the first-run set-up, with MPD at a loopback
// port that nothing listens on: the program starts straight into its main window and finds no server. Gives
// the text written, or nothing when it could not be written.
inline QByteArray writeSetUpPreferences(const QString &folder)
{
    const QByteArray preferences =
        "[General]\nhasCompletedSetup=true\nmpdHost=127.0.0.1\nmpdPort=" + QByteArray::number(freePort()) +
        '\n';
    QFile file(folder + QStringLiteral("/Quenlark.conf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(preferences) != preferences.size())
        return {};
    return preferences;
}

} // namespace test
