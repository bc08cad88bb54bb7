#pragma once

#include "audio/AudioDeviceInfo.h"
#include "ui/kit/RoundedPanel.h"

#include <QList>
#include <QString>

#include <optional>

class QComboBox;
class SymbolLabel;
class TextLabel;

// The "Sample Rate Matching" box of the "Audio" settings tab, on a faint green panel: what the feature
// does, the "Target DAC" picker bound to AppSettings::sampleRateDeviceUID (the empty UID meaning off;
// choosing an entry stores it at once), and for a stored UID that a listed device has, a check line with
// that device's name and current format and a reminder about MPD's mixer. It follows the setting when it
// changes elsewhere; the devices come from the tab (setDevices).
class SampleRateMatchingBox : public RoundedPanel {
    Q_OBJECT

public:
    // One entry of the picker: the text shown and the UID stored.
    struct Choice {
        QString name;
        QString uid;
        bool operator==(const Choice &) const = default;
    };

    explicit SampleRateMatchingBox(QWidget *parent = nullptr);

    void setDevices(const QList<AudioDeviceInfo> &devices);

    // "Disabled" (the empty UID), then every USB device, in list order.
    static QList<Choice> targetChoices(const QList<AudioDeviceInfo> &devices);
    // "<name> — <current format>" of the first device, of any transport, whose UID is uid; none for the
    // empty UID or one no listed device has.
    static std::optional<QString> checkLine(const QList<AudioDeviceInfo> &devices, const QString &uid);

private:
    void choose(int index);
    void updateView();

    QList<AudioDeviceInfo> m_devices;
    QList<Choice> m_choices;
    SymbolLabel *m_symbol = nullptr;
    QComboBox *m_picker = nullptr;
    QWidget *m_check = nullptr;
    TextLabel *m_checkText = nullptr;
};
