#pragma once

#include "audio/DR14Analyzer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace test {

// Leaves a file's DR in the analyser's cache, as its measurement would: a scan then answers from there.
inline bool storeMeasured(const QString &absolutePath, int dr)
{
    const QString resolved = QFileInfo(absolutePath).canonicalFilePath();
    if (resolved.isEmpty())
        return false;
    const QString entry = DR14Analyzer::cacheFilePath(resolved);
    QFile file(entry);
    return QDir().mkpath(QFileInfo(entry).path()) && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(DR14Analyzer::formatCacheEntry({dr, -0.5f, -13.0f})) > 0;
}

} // namespace test
