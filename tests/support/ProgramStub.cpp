/*
 * Writes, reads and removes the stub scripts' argument records. Script and readers agree on the
 * file "$HOME/<name>.args", which the script fills through a ".part" file and then renames into
 * place.
 */
#include "support/ProgramStub.h"

#include <QDir>
#include <QFile>

namespace test {

namespace {

QString argumentsFile(const QString &name)
{
    return QDir::home().filePath(name + QStringLiteral(".args"));
}

} // namespace

QString installProgramStub(const QString &folder, const QString &name, bool executable)
{
    if (!QDir().mkpath(folder))
        return {};
    const QString path = folder + QLatin1Char('/') + name;
    QFile stub(path);
    if (!stub.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    // The opening quote is left open: each use appends its suffix and the closing quote, e.g.
    // "$HOME/foo.part", so a home path with spaces stays one word.
    const QByteArray out = "\"$HOME/" + name.toUtf8();
    stub.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > " + out + ".part\"\nmv " + out + ".part\" " + out +
               ".args\"\n");
    stub.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    if (!stub.setPermissions(permissions))
        return {};
    return path;
}

QStringList programStubArguments(const QString &name)
{
    QFile file(argumentsFile(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void clearProgramStubArguments(const QString &name)
{
    QFile::remove(argumentsFile(name));
}

} // namespace test
