/*
 * Builds a card describing one audio output device: a header with a transport-coloured symbol, the
 * name, the maker and two badges; an indented grid of format details; and, for USB devices when an
 * mpd.conf is given, a line saying whether MPD already has an output for the device or a button
 * that emits addRequested. The static helpers map the transport to an icon and a colour, turn the
 * device's formats into DetailRow entries, and match the device against MPD outputs by name or by
 * any ALSA spelling of its uid.
 */
#include "ui/settings/AudioDeviceCard.h"

#include "audio/AudioDevices.h"
#include "core/MPDConf.h"
#include "platform/Symbols.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/ChipLabel.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

const QString kUSB = QStringLiteral("USB");

// Every way of writing the ALSA name `uid` ("hw:CARD=<id>,DEV=<n>") that reaches the same device.
QStringList alsaForms(const QString &uid)
{
    // Built once and reused. For "hw:CARD=DAC,DEV=0" the forms are "hw:CARD=DAC,DEV=0",
    // "hw:CARD=DAC", "plughw:CARD=DAC,DEV=0" and "plughw:CARD=DAC"; with DEV=1 only the two full
    // forms are listed. A uid of any other shape gives an empty list, so only names are compared.
    static const QRegularExpression pattern(QStringLiteral("^hw:CARD=([^,]+),DEV=([0-9]+)$"));
    const QRegularExpressionMatch match = pattern.match(uid);
    if (!match.hasMatch())
        return {};
    const QString card = match.captured(1);
    const QString device = match.captured(2);
    QStringList forms;
    for (const QString &prefix : {QStringLiteral("hw:"), QStringLiteral("plughw:")}) {
        forms << prefix + QStringLiteral("CARD=") + card + QStringLiteral(",DEV=") + device;
        if (device == QLatin1String("0"))
            forms << prefix + QStringLiteral("CARD=") + card;
    }
    return forms;
}

// A small bold chip with a 15% fill of its colour, used for the transport and quality-tier badges.
ChipLabel *badge(const QString &text, SystemColor color, const QString &name)
{
    ChipLabel::Look look;
    look.font = TextStyles::font(TextStyle::Caption2, TextStyles::Bold);
    look.color = color;
    look.fillOpacity = 0.15;
    look.horizontalPadding = 6;
    look.verticalPadding = 2;
    look.cornerRadius = 4;
    auto *chip = new ChipLabel(text, look);
    chip->setObjectName(name);
    return chip;
}

// A widget that indents its content 36 from the card's leading edge, under the header's text.
QWidget *indented(QLayout *content)
{
    auto *box = new QWidget;
    // The margin goes on the given layout, and setLayout hands that layout to the new box.
    content->setContentsMargins(36, 0, 0, 0);
    box->setLayout(content);
    return box;
}

} // namespace

AudioDeviceCard::AudioDeviceCard(const AudioDeviceInfo &device, const std::optional<MPDConf> &conf,
                                 QWidget *parent)
    : RoundedPanel(SystemColor::Quaternary, 0.5, 8, parent)
{
    setObjectName(QStringLiteral("device-") + device.name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    layout->addWidget(header(device));
    layout->addWidget(details(device));
    // The configuration line appears only for USB devices and only when a configuration was
    // passed; other transports never get one.
    if (device.transport == kUSB && conf)
        layout->addWidget(configurationItem(device, *conf));
}

QString AudioDeviceCard::deviceIcon(const AudioDeviceInfo &device)
{
    const QString &transport = device.transport;
    // Transports are compared exactly and case-sensitively; an unrecognised one falls through to
    // the speaker symbol.
    if (transport == kUSB)
        return QStringLiteral("cable.connector");
    if (transport == QLatin1String("Built-in"))
        return QStringLiteral("laptopcomputer");
    if (transport == QLatin1String("Bluetooth") || transport == QLatin1String("Bluetooth LE"))
        return QStringLiteral("wave.3.right");
    if (transport == QLatin1String("HDMI"))
        return QStringLiteral("tv");
    if (transport == QLatin1String("Thunderbolt"))
        return QStringLiteral("bolt.fill");
    return QStringLiteral("hifispeaker");
}

SystemColor AudioDeviceCard::transportColor(const QString &transport)
{
    // Built-in devices have their own icon but no colour of their own, so they fall through to
    // Secondary like unknown transports.
    if (transport == kUSB)
        return SystemColor::Blue;
    if (transport == QLatin1String("Bluetooth") || transport == QLatin1String("Bluetooth LE"))
        return SystemColor::Cyan;
    if (transport == QLatin1String("HDMI"))
        return SystemColor::Purple;
    if (transport == QLatin1String("Thunderbolt"))
        return SystemColor::Orange;
    return SystemColor::Secondary;
}

QList<AudioDeviceCard::DetailRow> AudioDeviceCard::detailRows(const AudioDeviceInfo &device)
{
    using namespace TextStyles;
    const QString separator = QStringLiteral(" \u00b7 ");
    QList<DetailRow> rows;
    // Rows come in a fixed order: Active only when a current format is known, Channels always, Bit
    // depth only when depths are listed, then Max rate and Supported rates always, the latter as
    // an empty string when no rates are listed.
    if (!device.currentFormat.isEmpty())
        rows << DetailRow{QStringLiteral("Active"), device.currentFormat, TextStyle::Caption,
                          Monospaced | Bold, SystemColor::Secondary};
    rows << DetailRow{QStringLiteral("Channels"),
                      QString::number(device.outputChannels),
                      TextStyle::Caption,
                      {},
                      SystemColor::Secondary};
    if (!device.supportedBitDepths.isEmpty()) {
        QStringList depths;
        // For example, depths {16, 24} become "16bit · 24bit".
        for (int depth : device.supportedBitDepths)
            depths << QString::number(depth) + QStringLiteral("bit");
        rows << DetailRow{QStringLiteral("Bit depth"), depths.join(separator), TextStyle::Caption, Monospaced,
                          SystemColor::Secondary};
    }
    // A max rate of 0 or less falls back to the current sample rate.
    const double rate = device.maxSampleRate > 0 ? device.maxSampleRate : device.currentSampleRate;
    rows << DetailRow{QStringLiteral("Max rate"), AudioDevices::formatRate(rate), TextStyle::Caption,
                      Monospaced | Bold, SystemColor::Green};
    rows << DetailRow{QStringLiteral("Supported rates"), device.supportedSampleRates.join(separator),
                      TextStyle::Caption2, Monospaced, SystemColor::Secondary};
    return rows;
}

bool AudioDeviceCard::isConfigured(const AudioDeviceInfo &device, const QList<MPDOutput> &outputs)
{
    const QString name = device.name;
    // A device named "DAC" also matches an output called "DAC (Output)".
    const QString aggregate = name + QStringLiteral(" (Output)");
    const QStringList alsaNames = alsaForms(device.uid);
    for (const MPDOutput &output : outputs) {
        if (output.name == name || output.name == aggregate)
            return true;
        // Outputs without a device setting can only match by their name.
        if (!output.device)
            continue;
        if (*output.device == name || *output.device == aggregate || alsaNames.contains(*output.device))
            return true;
    }
    return false;
}

QWidget *AudioDeviceCard::header(const AudioDeviceInfo &device)
{
    auto *box = new QWidget;
    auto *row = bareRow(box, 8);
    const SystemColor color = transportColor(device.transport);
    auto *symbol = new SymbolLabel(deviceIcon(device), TextStyle::Title2);
    symbol->setObjectName(QStringLiteral("deviceSymbol"));
    symbol->setColor(color);
    row->addWidget(symbol, 0, Qt::AlignVCenter);

    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = new TextLabel(device.name, TextStyle::Callout, TextStyles::Bold);
    name->setObjectName(QStringLiteral("deviceName"));
    names->addWidget(name);
    // The maker is shown only when it is known and differs from the device name, so the same text
    // is not printed twice.
    if (!device.manufacturer.isEmpty() && device.manufacturer != device.name) {
        auto *maker = new TextLabel(device.manufacturer, TextStyle::Caption, {}, SystemColor::Secondary);
        maker->setObjectName(QStringLiteral("deviceMaker"));
        names->addWidget(maker);
    }
    row->addLayout(names);
    row->addStretch(1);
    row->addWidget(badge(device.transport, color, QStringLiteral("transportBadge")), 0, Qt::AlignVCenter);
    row->addWidget(badge(AudioDevices::qualityTier(device), SystemColor::Green, QStringLiteral("tierBadge")),
                   0, Qt::AlignVCenter);
    return box;
}

QWidget *AudioDeviceCard::details(const AudioDeviceInfo &device)
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(3);
    int line = 0;
    for (const DetailRow &row : detailRows(device)) {
        auto *label = new TextLabel(row.label, TextStyle::Caption, {}, SystemColor::Tertiary);
        // A fixed label width lines the value column up across cards.
        label->setFixedWidth(100);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(label, line, 0);
        auto *value = new TextLabel(row.value, row.style, row.options, row.color);
        // Each value is named after its label, for example "detail-Max rate".
        value->setObjectName(QStringLiteral("detail-") + row.label);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Only the supported-rates row uses Caption2 in detailRows, so the style picks out that
        // row.
        if (row.style == TextStyle::Caption2) {
            // The rate list wraps over at most two lines.
            value->setWordWrap(true);
            value->setMaximumHeight(2 * value->fontMetrics().lineSpacing());
        }
        grid->addWidget(value, line, 1);
        ++line;
    }
    // The value column takes the spare width, so long values do not widen the label column.
    grid->setColumnStretch(1, 1);
    return indented(grid);
}

QWidget *AudioDeviceCard::configurationItem(const AudioDeviceInfo &device, const MPDConf &conf)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    if (isConfigured(device, conf.outputs)) {
        auto *mark = new SymbolLabel(QStringLiteral("checkmark.circle.fill"), TextStyle::Caption);
        mark->setColor(SystemColor::Green);
        row->addWidget(mark);
        auto *text = new TextLabel(QStringLiteral("Configured in mpd.conf"), TextStyle::Caption, {},
                                   SystemColor::Secondary);
        text->setObjectName(QStringLiteral("configuredLabel"));
        row->addWidget(text);
    } else {
        auto *add = new QPushButton(QStringLiteral("Add to mpd.conf"));
        add->setObjectName(QStringLiteral("addToMpdConfButton"));
        add->setIcon(Symbols::icon(QStringLiteral("plus.circle")));
        add->setFont(TextStyles::font(TextStyle::Caption));
        // The click is forwarded as addRequested; writing the output into mpd.conf is left to
        // whoever listens.
        connect(add, &QPushButton::clicked, this, &AudioDeviceCard::addRequested);
        row->addWidget(add);
    }
    row->addStretch(1);
    return indented(row);
}
