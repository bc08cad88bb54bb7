#pragma once

#include "core/RadioEngine.h"

#include <QObject>

#include <optional>

// Whether radio is on (`enabled`) and its seed (`context`). One MPD server has one while windows play on
// it, which every window on that server shows and switches (PlayerStates hands it to their radios); a
// player state on no server keeps one of its own. Each change signal is emitted only when the value
// really changes. GUI thread only.
class RadioState : public QObject {
    Q_OBJECT
public:
    bool enabled() const { return m_enabled; }
    std::optional<RadioEngine::SeedContext> context() const { return m_context; }
    void setEnabled(bool enabled);
    void setContext(const std::optional<RadioEngine::SeedContext> &context);

Q_SIGNALS:
    void enabledChanged();
    void contextChanged();

private:
    bool m_enabled = false;
    std::optional<RadioEngine::SeedContext> m_context;
};
