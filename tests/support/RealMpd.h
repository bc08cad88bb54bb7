#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace test {

// A real MPD server for tests: `mpd --no-daemon <config>` as a child process on a free 127.0.0.1 port (or on
// the addresses and the port its options give), with a
// configuration, database, state, sticker file and FIFO of its own in a temporary folder. Outputs: "Null"
// (type null, enabled) and "FIFO" (type fifo, format 44100:16:2, at fifoPath()). No mixer, so "status" has
// no volume line.
//
// The constructor returns once MPD greets and has finished its first database update (it scans the music
// folder by itself because the database file is missing); isRunning() tells whether that worked, and
// startError() why not. The destructor stops MPD with SIGTERM to its pid and waits for it.
// One server per test executable is the usual pattern (make it in initTestCase()).
class RealMpd {
public:
    struct Options {
        QString musicDirectory; // empty: the generated test library (test::musicLibrary())
        QString password; // non-empty: MPD requires it (all permissions); without it, nothing is allowed
        int outputBufferKiB = 0; // above 0: MPD's max_output_buffer_size, so tests can outgrow it cheaply
        QStringList addresses{}; // MPD's bind_to_address lines; empty: 127.0.0.1
        quint16 port = 0;        // 0: a free one
    };

    RealMpd();
    explicit RealMpd(const Options &options);
    ~RealMpd();
    RealMpd(const RealMpd &) = delete;
    RealMpd &operator=(const RealMpd &) = delete;

    bool isRunning() const;
    QString startError() const { return m_error; }

    // The first address it listens on.
    QString host() const { return m_addresses.constFirst(); }
    quint16 port() const { return m_port; }
    QString musicDirectory() const { return m_musicDirectory; }
    QString fifoPath() const;
    QString configPath() const;
    QString password() const { return m_password; }

    // Runs one command on a fresh blocking connection (logging in first when a password is set) and returns
    // the reply lines, the final "OK" or "ACK …" line included; empty when MPD does not answer in time.
    // For setting up and checking state in tests, not a client under test.
    QStringList command(const QString &line) const;
    // Appends the songs of the music folder to the queue, in listing order and over again, until the queue
    // holds at least `entries` entries; the files queued, in order (empty when MPD refused an "add").
    QStringList fillQueue(qsizetype entries) const;
    // Stops playback and empties the queue: what a test leaves for the next one.
    void stopAndClear() const;
    // The files of the queue, in queue order (empty when MPD does not answer).
    QStringList queuedFiles() const;
    // The value of a song's sticker; none when it has none or MPD does not answer.
    std::optional<QString> sticker(const QString &file, const QString &name) const;
    // Sets a song's sticker; true when MPD accepted it.
    bool setSticker(const QString &file, const QString &name, const QString &value) const;

    // Stops MPD (SIGTERM to its pid, then waits), as when the server goes away under a client.
    void stop();
    // Starts MPD again on the same port after stop(); true once it answers.
    bool restart();

private:
    bool start(bool samePort = false);
    void writeConfig() const;
    bool waitUntilReady();

    QTemporaryDir m_dir;
    QString m_musicDirectory;
    QString m_password;
    int m_outputBufferKiB = 0;
    QStringList m_addresses;
    quint16 m_port = 0;
    QProcess m_process;
    QString m_error;
};

} // namespace test
