#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// Keeps one Quenlark running per user. The first process listens on a local socket; a later one
// hands its arguments to it over that socket and ends, so two processes never poll MPD side by side.
//
// The socket is "$XDG_RUNTIME_DIR/quenlark.socket" (a folder only the user can enter), else
// "<temporary folder>/quenlark-<uid>.socket"; it accepts the user's own processes only, and a process
// forwards only to a listener run by the same user (both ends check the peer's credentials).
//
// Wire format, one exchange per connection: "quenlark-forward 1\n", each argument on a line of its
// own (UTF-8; arguments with line breaks are not sent), an empty line; the listener answers "OK\n"
// and closes. A message may be at most 64 KiB and must arrive within 5 s.
//
// A launch that finds a running instance (its socket takes the connection) never runs as a second one:
// when its message is too long, or the instance does not answer in time, it says so and ends. Only a
// socket that nobody listens on is taken over.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        Primary,   // this process is the running instance (or could not coordinate and runs alone)
        Forwarded, // a running instance took the arguments: this process should end
        Refused,   // an instance runs but could not take the arguments (too long, or no answer in time):
                   // this process should end with a failure status
    };

    static QString defaultSocketPath();

    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Forwards `arguments` to a running instance, or else starts listening. Blocks for at most a few
    // seconds; call it before the event loop starts.
    Role start(const QStringList &arguments);

    QString socketPath() const { return m_socketPath; }

    static constexpr qsizetype kMaxMessage = 64 * 1024;
    static constexpr int kMessageTimeLimitMs = 5'000;

Q_SIGNALS:
    // Another launch handed over its arguments (possibly none).
    void messageReceived(const QStringList &arguments);

private:
    enum class Delivery { Delivered, NoListener, NoAnswer, TooLong, OtherUser };
    Delivery forward(const QStringList &arguments) const;
    bool listen();
    void accept();
    void readMessage(QLocalSocket *socket);

    QString m_socketPath;
    QLocalServer *m_server = nullptr;
};
