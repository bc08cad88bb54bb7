#pragma once

#include "core/MPDClient.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// MPD's outputs as the settings window shows them, with their switches, without a widget.
//
// - MPD is reached on a connection of its own per command, at the host, port and password the shared
//   settings hold when the command is sent (MPDClient::fromSettings); never through a player state.
// - Loads are numbered and only the newest one's answer is applied, so a slow earlier load never
//   replaces a later reading. A load that fails sets loadError() to "Cannot connect to MPD: <why>" and
//   keeps the last outputs; one that succeeds clears it. MPD's refusal reads as no outputs. isLoading()
//   is true until the first answer.
// - toggle() sends "toggleoutput <id>" and then loads again, whatever the answer was.
class MpdOutputList : public QObject {
    Q_OBJECT

public:
    explicit MpdOutputList(QObject *parent = nullptr);

    QList<MPDClient::AudioOutput> outputs() const { return m_outputs; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> loadError() const { return m_loadError; }

    QCoro::Task<> load();
    QCoro::Task<> toggle(qint64 id);

Q_SIGNALS:
    // The outputs, the loading flag or the error changed.
    void changed();
    // A load ended, whether or not its answer was the newest.
    void loadFinished();
    // A switch's command and the load after it have ended.
    void toggleFinished();

private:
    QList<MPDClient::AudioOutput> m_outputs;
    bool m_loading = true;
    std::optional<QString> m_loadError;
    int m_newestLoad = 0;
};
