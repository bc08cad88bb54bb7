#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

#include <optional>

class LibraryStore;
class PlayerConnection;
class PlayerPoll;

// Keeps one player state's library in step with MPD's database, led by the player state's polls while
// polling runs (between its start() and stop()), reading whether MPD answered from its connection.
//
// - A library that no load has read yet is loaded when a poll reaches MPD after one that did not (so a
//   window opened before MPD was started fills itself once MPD answers). While MPD stays reachable no
//   further first load is tried: a load that failed with MPD answering is the user's to retry.
// - Once the library has been read, MPD's database stamp (see LibraryStore) is compared with the one
//   the albums were read at: on the first poll after a reconnection, and every checkInterval() polls
//   while connected. A different stamp re-reads the library, without a rescan; one change gives one
//   re-read, since the re-read notes the new stamp.
// - Nothing is checked while a load runs, and checks never overlap.
// - A poll that will be followed by a check reads the stamp with its status (stampWantedWithNextPoll,
//   takeReading), so most checks cost no exchange with MPD of their own.
//
// GUI thread only. Each poll's check runs from the event loop after the poll's signal, so the load that
// the code awaiting the poll starts (the player state's start and reconnect) is already running and no
// second one is started beside it.
class LibraryFreshness : public QObject {
    Q_OBJECT

public:
    LibraryFreshness(const PlayerConnection &connection, PlayerPoll &poll, LibraryStore &store);

    // Connected polls between two looks at the stamp.
    static constexpr int checkInterval() { return 5; }

    // The commands whose replies the next poll should read for the check that may follow it.
    QStringList stampWantedWithNextPoll() const;
    // The further readings a successful poll made (see PlayerPoll::Reading::alsoRead), for the check that
    // follows it.
    void takeReading(const QHash<QString, QStringList> &alsoRead);

private:
    void followPoll();
    void check();
    void compareStamp();
    void compareWith(const QStringList &statsLines);
    // Whether the stamp is looked at after a poll: at once after connecting, else once `pollsSinceCheck`
    // reached the interval.
    static constexpr bool checkDue(int pollsSinceCheck, bool justConnected)
    {
        return justConnected || pollsSinceCheck >= checkInterval();
    }

    const PlayerConnection &m_connection;
    const PlayerPoll &m_poll;
    LibraryStore &m_store;
    bool m_connected = false;
    bool m_justConnected = false;
    bool m_checking = false;
    int m_pollsSinceCheck = 0;
    std::optional<QStringList> m_statsRead; // "stats" as the last poll read it
};
