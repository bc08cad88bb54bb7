#pragma once

#include <QCoroTask>
#include <QWidget>

class ActivitySpinner;
class PlayerViewModel;
class ProminentButton;
class QPushButton;
class TextLabel;

// What the browse area shows while the library holds no album: a large house-and-note symbol and the
// "Load library" button, and under them what the user needs to know, following the player state:
// - while MPD cannot be reached: that it cannot, the host and port tried, and what to do (start MPD
//   there, or change the address in the settings, whose values are read at start-up), with a button that
//   opens the settings window. When that host is this machine and the user's own mpd.conf exists, a
//   "Start MPD" button starts MPD from that file as the setup wizard does (MpdService::startOwn) and
//   says how that went; the library then loads by itself, since the player keeps polling;
// - while a load runs: the button disabled, a spinner beside it, and the server it reads from;
// - after a load that read an empty library: that MPD's library at that address has no songs.
// Otherwise only the button. A failed load says so in the window's error line; the button is enabled
// again for another try.
class LibraryPlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit LibraryPlaceholder(PlayerViewModel *vm, QWidget *parent = nullptr);

    ProminentButton *loadButton() const { return m_load; }
    QPushButton *settingsButton() const { return m_settings; }
    QPushButton *startMpdButton() const { return m_startMpd; }
    // The headline and the explanation under the button; empty while there is nothing to say.
    QString headline() const;
    QString message() const;
    bool isLoading() const;

    // The file the settings are read from.
    static QString settingsFile();

Q_SIGNALS:
    void loadRequested();
    void settingsRequested();
    // After each start of MPD from the "Start MPD" button, with its outcome shown.
    void mpdStartFinished();

private:
    void follow();
    QCoro::Task<> startMpd();

    PlayerViewModel *m_vm;
    ProminentButton *m_load;
    ActivitySpinner *m_spinner;
    QPushButton *m_settings;
    QPushButton *m_startMpd;
    TextLabel *m_startOutcome;
    bool m_starting = false;
    TextLabel *m_headline;
    TextLabel *m_message;
};
