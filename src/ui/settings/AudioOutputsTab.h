#pragma once

#include "audio/AudioDeviceInfo.h"
#include "core/MPDClient.h"
#include "core/MPDConfFile.h"
#include "platform/MpdService.h"
#include "player/MpdOutputList.h"
#include "ui/settings/SettingsForm.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QProgressBar;
class QVBoxLayout;
class SampleRateMatchingBox;
class TextLabel;

// The "Audio" tab of the settings window, on one scrolling page: the machine's output devices as cards,
// the sample-rate matching box, and MPD's outputs, each with a switch.
//
// - Every time the tab is shown it lists the devices again (on a worker thread, since ALSA opens each
//   device briefly), reads MPD's configuration again and reloads MPD's outputs.
// - MPD's outputs and their switches are an MpdOutputList, which talks to MPD; the tab shows it: a failed
//   load's error in place of the list, and the progress bar only until the first answer.
// - "Add to mpd.conf" on a USB card appends an ALSA output for the device (its name, and its ALSA name as
//   the device) to the detected configuration file; on success the configuration is read again and a note
//   tells how to restart MPD as it runs here; on failure the reason shows in red.
class AudioOutputsTab : public SettingsForm {
    Q_OBJECT

public:
    // `confCandidates`: the files where MPD's configuration is looked for, and appended to.
    explicit AudioOutputsTab(QStringList confCandidates = MPDConfFile::mpdConfCandidates(),
                             QWidget *parent = nullptr);

    QList<MPDClient::AudioOutput> outputs() const { return m_outputList->outputs(); }
    QList<AudioDeviceInfo> devices() const { return m_devices; }
    bool isLoading() const { return m_outputList->isLoading(); }
    std::optional<QString> loadError() const { return m_outputList->loadError(); }
    std::optional<QString> addError() const { return m_addError; }
    bool needsRestart() const { return m_needsRestart; }
    // The configuration read when the tab was last shown or an output was added; none before that.
    std::optional<MPDConf> mpdConf() const { return m_mpdConf; }

    // "Restart MPD to apply changes: " and the command for the way MPD runs here, as rich text with the
    // commands in code style and the file quoted for a shell where it needs it.
    static QString restartNote(MpdService::Way way, const QString &confPath);

    QCoro::Task<> loadOutputs();
    void toggleOutput(qint64 id);
    void addDeviceToMPD(const AudioDeviceInfo &device);

Q_SIGNALS:
    void devicesListed();
    // A load of MPD's outputs ended, whether or not its answer was the newest.
    void outputsLoadFinished();
    // A switch's command and the reload after it have ended.
    void toggleFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildDevicesSection();
    void buildOutputsSection();
    QCoro::Task<> listDevices();
    QCoro::Task<> explainRestart();
    void updateDevices();
    void updateOutputs();

    const QStringList m_confCandidates;
    MpdOutputList *m_outputList = nullptr;
    QList<AudioDeviceInfo> m_devices;
    std::optional<MPDConf> m_mpdConf;
    std::optional<QString> m_addError;
    bool m_needsRestart = false;
    int m_newestListing = 0;

    QVBoxLayout *m_cards = nullptr;
    TextLabel *m_noDevices = nullptr;
    SampleRateMatchingBox *m_rateMatching = nullptr;
    QProgressBar *m_progress = nullptr;
    TextLabel *m_loadErrorLabel = nullptr;
    QVBoxLayout *m_rows = nullptr;
    TextLabel *m_noOutputs = nullptr;
    QWidget *m_restartNote = nullptr;
    TextLabel *m_restartText = nullptr;
    TextLabel *m_addErrorLabel = nullptr;
};
