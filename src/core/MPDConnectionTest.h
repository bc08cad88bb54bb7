#pragma once

#include <QCoroTask>
#include <QString>

class AppSettings;

// "Is MPD there?" for the setup wizard and the settings: one "status" on a fresh connection to the
// host and port the user typed, bounded by 3 s to connect and 5 s for each read.
//
// The stored MPD password goes only to the server it was stored for (AppSettings::mpdPasswordFor), never
// to a newly typed server.
//
// Outcomes: Connected when the reply holds a "state" field; UnexpectedResponse when MPD answered
// without one (an "ACK" refusal, an empty reply); CouldNotConnect when no reply came (refused,
// unreachable, silent past the bound, closed early).
class MPDConnectionTest {
public:
    enum class Outcome { Connected, UnexpectedResponse, CouldNotConnect };

    // The password the test sends to host:port given the stored settings (empty: none).
    static QString passwordFor(const QString &host, quint16 port, const AppSettings &settings);

    static QCoro::Task<Outcome> run(QString host, quint16 port, QString password);
    // run() with passwordFor(host, port, settings).
    static QCoro::Task<Outcome> run(QString host, quint16 port, const AppSettings &settings);

    // "Connected", "Unexpected response", "Could not connect".
    static QString text(Outcome outcome);
};
