#include "core/SettingsFile.h"

#include "core/AtomicFile.h"

#include <QLockFile>
#include <QSettings>

namespace SettingsFile {

void removeInterruptedWrites()
{
    const QString path = QSettings().fileName();
    // The lock QSettings holds while it writes the file (a lock left by a killed writer is stale and
    // taken over).
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(1000))
        return;
    AtomicFile::removeSaveFileRemnants(path);
}

} // namespace SettingsFile
