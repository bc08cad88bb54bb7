#pragma once

// A benchmark runs in a home of its own, so it neither reads nor writes the user's settings, caches or
// play history: a temporary folder (removed at exit) stands as HOME and as the XDG config, cache, data
// and runtime folders (the last so that a program it launches never meets a Quenlark already running for
// the user and hands itself over to it). Make it before the application object, which reads those paths.
// Views draw offscreen unless the caller chose a platform.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace bench {

class PrivateHome {
public:
    PrivateHome()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(filePath(QStringLiteral(".config"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(filePath(QStringLiteral(".cache"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(filePath(QStringLiteral(".local/share"))));
        const QString runtime = filePath(QStringLiteral("runtime"));
        if (QDir().mkdir(runtime))
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }

    QString path() const { return m_home.path(); }
    QString filePath(const QString &name) const { return m_home.filePath(name); }

private:
    QTemporaryDir m_home;
};

} // namespace bench
