#pragma once

#include "core/MPDClient.h"
#include "core/MPDConf.h"
#include "ui/kit/RoundedPanel.h"

#include <QList>
#include <QString>
#include <QStringList>

class SwitchToggle;

// One of MPD's outputs as a row of the "Audio" settings tab: its name, its plugin as a badge, its
// attributes as "key: value" texts in ascending key order, a "bitperfect" badge when the output plays
// without a mixer, and a switch that shows whether it is enabled. Turning the switch asks for the output
// to be flipped (toggleRequested); the row does not change by itself, as MPD's next report decides it.
class OutputRow : public RoundedPanel {
    Q_OBJECT

public:
    // `configured`: the outputs of MPD's configuration when MPD runs on this machine, else none; they
    // tell the mixer of an output that MPD does not report one for.
    OutputRow(const MPDClient::AudioOutput &output, const QList<MPDOutput> &configured,
              QWidget *parent = nullptr);

    // The attribute texts, "key: value", by ascending key.
    static QStringList attributeTexts(const MPDClient::AudioOutput &output);
    // True when the output's mixer is known to be "none": its "mixer_type" attribute, else that of the
    // configured output of the same name. An output that reports nothing is no proof.
    static bool isBitperfect(const MPDClient::AudioOutput &output, const QList<MPDOutput> &configured);

    SwitchToggle *toggle() const { return m_switch; }

Q_SIGNALS:
    void toggleRequested(qint64 id);

private:
    qint64 m_id = 0;
    SwitchToggle *m_switch = nullptr;
};
