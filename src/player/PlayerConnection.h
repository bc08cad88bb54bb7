#pragma once

#include "core/MPDClient.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The MPD server of one player state: the client every MPD command of the player state and its parts goes
// through, whether MPD answered the last poll (`connected`, with the error text that says why not), and
// MPD's outputs as last read (`audioOutputs`).
//
// Owned by the player state, which replaces the client when the settings change (reconnect); the parts of
// the player state reach MPD through it, so they always use the newest client. GUI thread only. Each field
// has a change signal emitted only when its value really changes.
class PlayerConnection : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    Q_PROPERTY(std::optional<QString> error READ error NOTIFY errorChanged)
    Q_PROPERTY(QList<MPDClient::AudioOutput> audioOutputs READ audioOutputs NOTIFY audioOutputsChanged)

public:
    // The error text of a poll that could not reach MPD.
    static QString noConnectionText() { return QStringLiteral("Sin conexion a MPD"); }

    explicit PlayerConnection(MPDClient client, QObject *parent = nullptr);

    MPDClient client() const { return m_client; }
    void setClient(const MPDClient &client) { m_client = client; }
    // The client for the readings the poll repeats every second or every few seconds (status, current song,
    // queue, outputs, database stamp): they take turns on one connection kept open (MPDClient::keeping)
    // instead of opening one each time.
    MPDClient readingClient() const { return m_client.keeping(m_readings); }

    bool connected() const { return m_connected; }
    std::optional<QString> error() const { return m_error; }
    void setConnected(bool connected);
    void setError(const std::optional<QString> &error);

    QList<MPDClient::AudioOutput> audioOutputs() const { return m_audioOutputs; }
    // Reads MPD's outputs into audioOutputs; a failed read keeps the list last read. A read still running
    // when this object goes away writes nothing.
    QCoro::Task<> refreshOutputs();
    // Publishes the lines of an "outputs" reply that came with another reading.
    void takeOutputs(const QStringList &outputsLines);

Q_SIGNALS:
    void connectedChanged();
    void errorChanged();
    void audioOutputsChanged();

private:
    MPDClient m_client;
    std::shared_ptr<MPDClient::KeptConnection> m_readings = MPDClient::keptConnection();
    bool m_connected = false;
    std::optional<QString> m_error;
    QList<MPDClient::AudioOutput> m_audioOutputs;
};
