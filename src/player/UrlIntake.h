#pragma once

#include "platform/SingleInstance.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The "quenlark:" links that reach the program: the pressing scanner answers an identify hand-off with
//
//   quenlark://identify?album=<album folder's full path>&discogsId=<Discogs release id>
//
// which certifies that album's pressing from Discogs (PressingStore::certify). The desktop entry
// registers the program for the scheme, so the link arrives as a command-line argument; a launch
// while Quenlark already runs hands its links to the running process (SingleInstance) and ends.
//
// A link is taken only when its scheme is exactly "quenlark", its host exactly "identify", its first
// "album" value is not empty and its first "discogsId" value is a decimal number of at least 1; and
// the album, once every link in its path is resolved, must be an existing folder inside the music
// library (the music folder or a music source's folder) that is an album folder of the library: MPD
// lists a song directly inside it. A folder that merely lies under a music source (a source at the
// home folder reaches every folder of it) is not enough. Anything else is ignored with one
// diagnostic line, and nothing is written.
class UrlIntake : public QObject {
    Q_OBJECT

public:
    enum class Launch {
        Primary,   // this process runs Quenlark; links among the arguments have been taken
        Forwarded, // a running Quenlark took the arguments: end this process
        Refused,   // a running Quenlark could not take them (see SingleInstance): end with a failure status
    };

    struct IdentifyRequest {
        QString album;
        qint64 discogsId = 0;
        bool operator==(const IdentifyRequest &) const = default;
    };

    explicit UrlIntake(QString socketPath = SingleInstance::defaultSocketPath(), QObject *parent = nullptr);

    // The one call of the application's start: hands `arguments` (the process's, the program name
    // first) to a running Quenlark, or else becomes the running one and takes the links among them.
    Launch start(const QStringList &arguments);

    // What an identify link asks for, before the album is checked; none for any other text.
    static std::optional<IdentifyRequest> parseIdentify(const QString &url);
    // Takes one link: certifies its album when the link and the album pass the checks above (asking
    // the MPD of the settings about the folder). Gives whether it did.
    static QCoro::Task<bool> handle(QString url);

Q_SIGNALS:
    // Another launch of Quenlark handed over; the running window should come to the front.
    void activationRequested();

private:
    void take(const QStringList &arguments);

    SingleInstance m_instance;
};
