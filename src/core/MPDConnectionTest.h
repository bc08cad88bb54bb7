#pragma once

#include <QCoroTask>
#include <QString>

class AppSettings;

// "Is MPD there?" for the setup wizard and the settings: one "status" on a fresh connection to the
// host and port the user typed, bounded by 3 s to connect and 5 s for each read. It logs in as the player
// will, with the password stored for that server, and judges MPD's refusal of access as the player does
// (MPDAccess), so a test that passes is a connection the player gets.
//
// The stored MPD password goes only to the server it was stored for (AppSettings::mpdPasswordFor), never
// to a newly typed server.
//
// Outcomes: AccessRefused when MPD refused the password, or "status" for want of one; Connected when the
// reply holds a "state" field; UnexpectedResponse when MPD answered without one (another "ACK" refusal,
// an empty reply); CouldNotConnect when no reply came (refused, unreachable, silent past the bound,
// closed early).
class MPDConnectionTest {
public:
    enum class Outcome { Connected, UnexpectedResponse, CouldNotConnect, AccessRefused };

    struct Report {
        Outcome outcome = Outcome::CouldNotConnect;
        // "Connected", "Unexpected response", "Could not connect", or MPD's refusal with what to do.
        QString text;
        bool connected() const { return outcome == Outcome::Connected; }
    };

    // The password the test sends to host:port given the stored settings (empty: none).
    static QString passwordFor(const QString &host, quint16 port, const AppSettings &settings);

    static QCoro::Task<Report> run(QString host, quint16 port, QString password);
    // run() with passwordFor(host, port, settings).
    static QCoro::Task<Report> run(QString host, quint16 port, const AppSettings &settings);
};
