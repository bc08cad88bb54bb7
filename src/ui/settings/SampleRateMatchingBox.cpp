/*
 * Builds the settings panel where the user picks which USB audio device gets sample-rate matching,
 * and keeps the picker in step with AppSettings::sampleRateDeviceUID. setDevices rebuilds the
 * picker and m_choices from one device list, in the same order, so a combo index maps straight
 * into m_choices. choose writes the picked entry's UID to the setting. updateView reads the
 * setting back to reselect the entry and to show or hide the check line; it runs after every
 * rebuild and whenever the setting reports a change.
 */
#include "ui/settings/SampleRateMatchingBox.h"

#include "core/AppSettings.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"
#include "ui/settings/SettingsForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

SampleRateMatchingBox::SampleRateMatchingBox(QWidget *parent)
    : RoundedPanel(SystemColor::Green, 0.05, 8, parent)
{
    setObjectName(QStringLiteral("sampleRateMatching"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(new TextLabel(QStringLiteral("Sample Rate Matching"), TextStyle::Headline));
    layout->addWidget(SettingsForm::caption(
        QStringLiteral(
            "Automatically switches the DAC sample rate to match each track. On rate changes, the MPD "
            "output is briefly cycled so the device reopens at the correct rate \u2014 no resampling "
            "by the sound server."),
        SystemColor::Secondary));

    auto *pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(12);
    m_symbol = new SymbolLabel(QStringLiteral("waveform.badge.magnifyingglass"), TextStyle::Title2);
    m_symbol->setObjectName(QStringLiteral("rateMatchingSymbol"));
    pickerRow->addWidget(m_symbol, 0, Qt::AlignVCenter);
    m_picker = new QComboBox;
    m_picker->setObjectName(QStringLiteral("targetDacPicker"));
    m_picker->setAccessibleName(QStringLiteral("Target DAC"));
    // activated is emitted only for the user's own picks, so the setCurrentIndex calls in
    // updateView never write the setting back.
    connect(m_picker, &QComboBox::activated, this, &SampleRateMatchingBox::choose);
    pickerRow->addWidget(m_picker, 1);
    layout->addLayout(pickerRow);

    m_check = new QWidget;
    m_check->setObjectName(QStringLiteral("rateMatchingCheck"));
    auto *check = bareColumn(m_check, 4);
    auto *deviceLine = new QHBoxLayout;
    deviceLine->setSpacing(4);
    auto *mark = new SymbolLabel(QStringLiteral("checkmark.circle.fill"), TextStyle::Caption);
    mark->setColor(SystemColor::Green);
    deviceLine->addWidget(mark);
    m_checkText = SettingsForm::caption({}, SystemColor::Secondary, QStringLiteral("rateMatchingDevice"));
    deviceLine->addWidget(m_checkText, 1);
    check->addLayout(deviceLine);
    check->addWidget(SettingsForm::caption(
        QStringLiteral(
            "Make sure this device has a matching audio_output in mpd.conf with mixer_type \"none\"."),
        SystemColor::Orange, QStringLiteral("rateMatchingReminder")));
    layout->addWidget(m_check);

    connect(AppSettings::shared(), &AppSettings::sampleRateDeviceUIDChanged, this,
            &SampleRateMatchingBox::updateView);
    // Starting from an empty list leaves only "Disabled" in the picker and keeps the check line
    // hidden until the tab supplies devices, while still showing the stored setting.
    setDevices({});
}

QList<SampleRateMatchingBox::Choice>
SampleRateMatchingBox::targetChoices(const QList<AudioDeviceInfo> &devices)
{
    // "Disabled" is always index 0 with the empty UID; updateView relies on this and selects index
    // 0 when no UID is stored.
    QList<Choice> choices{Choice{QStringLiteral("Disabled"), QString()}};
    for (const AudioDeviceInfo &device : devices) {
        // Only an exact "USB" transport is offered. For example, [HDMI "TV", USB "DAC A"] gives
        // [Disabled, DAC A].
        if (device.transport == QLatin1String("USB"))
            choices << Choice{device.name, device.uid};
    }
    return choices;
}

std::optional<QString> SampleRateMatchingBox::checkLine(const QList<AudioDeviceInfo> &devices,
                                                        const QString &uid)
{
    if (uid.isEmpty())
        return std::nullopt;
    for (const AudioDeviceInfo &device : devices) {
        // The first device with that UID wins.
        if (device.uid == uid)
            return device.name + QStringLiteral(" \u2014 ") + device.currentFormat;
    }
    return std::nullopt;
}

void SampleRateMatchingBox::setDevices(const QList<AudioDeviceInfo> &devices)
{
    // The full list is kept, every transport included, for checkLine. A stored UID of a non-USB
    // device therefore selects nothing in the picker, yet it still shows a check line.
    m_devices = devices;
    m_choices = targetChoices(devices);
    // Keeps the picker's own signals quiet while its entries are cleared and re-added.
    const QSignalBlocker blocker(m_picker);
    m_picker->clear();
    for (const Choice &choice : std::as_const(m_choices))
        m_picker->addItem(choice.name, choice.uid);
    updateView();
}

void SampleRateMatchingBox::choose(int index)
{
    // An index of -1 or one past the choices is ignored, which leaves the setting unchanged.
    if (index < 0 || index >= m_choices.size())
        return;
    AppSettings::shared()->setSampleRateDeviceUID(m_choices.at(index).uid);
}

void SampleRateMatchingBox::updateView()
{
    const QString uid = AppSettings::shared()->sampleRateDeviceUID();
    {
        // A stored UID that no entry carries (a device no longer attached) selects nothing.
        const QSignalBlocker blocker(m_picker);
        m_picker->setCurrentIndex(uid.isEmpty() ? 0 : m_picker->findData(uid));
    }
    // Turns green whenever any UID is stored, even one that no listed device has.
    m_symbol->setColor(uid.isEmpty() ? SystemColor::Secondary : SystemColor::Green);
    const std::optional<QString> line = checkLine(m_devices, uid);
    // The reminder sits in the same container, so it is hidden together with the device line.
    m_check->setVisible(line.has_value());
    m_checkText->setText(line.value_or(QString()));
}
