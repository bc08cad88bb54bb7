#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace test {

// A stand-in for an outside program: a shell script named `name` in `folder` that writes the arguments it
// was started with, one a line, to "$HOME/<name>.args" (written under another name and then renamed, so a
// reader never sees half of them). Returns the script's path, or empty when it could not be written. With
// `executable` false the file is made without its execute permission.
QString installProgramStub(const QString &folder, const QString &name, bool executable = true);

// The arguments a stub last recorded (empty until it has run), and forgetting them.
QStringList programStubArguments(const QString &name);
void clearProgramStubArguments(const QString &name);

// Records the URLs handed to it; install it with QDesktopServices::setUrlHandler(scheme, &recorder, "open").
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace test
