/*
 * Builds the Audio tab's three sections in display order, then on every show re-reads MPD's
 * configuration, lists the devices on the work pool and reloads MPD's outputs. updateDevices
 * rebuilds the device cards from m_devices and m_mpdConf. updateOutputs rebuilds the output rows
 * and status labels from the MpdOutputList, which calls it back through its changed signal. Adding
 * a device appends to the configuration, re-reads it and redraws both lists; the first success
 * also starts explainRestart to fill the restart note. Both coroutines hold a QPointer, because
 * the tab may be destroyed before their awaits return.
 */
#include "ui/settings/AudioOutputsTab.h"

#include "audio/AudioDevices.h"
#include "audio/SignalPath.h"
#include "core/MPDConfFile.h"
#include "core/WorkPool.h"
#include "ui/kit/RoundedPanel.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"
#include "ui/settings/AudioDeviceCard.h"
#include "ui/settings/OutputRow.h"
#include "ui/settings/SampleRateMatchingBox.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

// Takes every widget out of the layout and deletes it once control returns to the event loop, so a
// row whose own switch started the change is not deleted under it.
void clearLayout(QVBoxLayout *layout)
{
    // takeAt(0) removes the first item each time and returns null once the layout is empty, which
    // ends the loop.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hiding makes the widget vanish now, and detaching it takes it off the tab, even
            // though the object lives on until deleteLater runs.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

// The text as one word of a POSIX shell: as it is when it holds only characters a shell leaves alone,
// else in single quotes.
QString shellWord(const QString &text)
{
    // Only non-empty text made of these characters stays bare, so "/etc/mpd.conf" is returned as
    // it is, while "My Music/mpd.conf" becomes 'My Music/mpd.conf'.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(text).hasMatch())
        return text;
    QString quoted = text;
    // Each single quote closes the quoted run, adds an escaped quote and reopens the run, so it's
    // becomes 'it'\''s' once wrapped.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Escapes the command for HTML, so a path holding < or & shows as written inside the rich-text
// note.
QString code(const QString &command)
{
    return QStringLiteral("<code>") + command.toHtmlEscaped() + QStringLiteral("</code>");
}

} // namespace

// The output list is created in the initializer list with the tab as parent, so the connections
// below can be made before any widget exists.
AudioOutputsTab::AudioOutputsTab(QStringList confCandidates, QWidget *parent)
    : SettingsForm(parent), m_confCandidates(std::move(confCandidates)), m_outputList(new MpdOutputList(this))
{
    // changed redraws the rows, while loadFinished and toggleFinished are passed on unchanged as
    // the tab's own signals.
    connect(m_outputList, &MpdOutputList::changed, this, &AudioOutputsTab::updateOutputs);
    connect(m_outputList, &MpdOutputList::loadFinished, this, &AudioOutputsTab::outputsLoadFinished);
    connect(m_outputList, &MpdOutputList::toggleFinished, this, &AudioOutputsTab::toggleFinished);
    buildDevicesSection();
    QVBoxLayout *matching = addSection({}, QStringLiteral("rateMatchingSection"));
    m_rateMatching = new SampleRateMatchingBox;
    matching->addWidget(m_rateMatching);
    buildOutputsSection();
    // Both update calls need every widget built above; with m_devices still empty, the first pass
    // shows the "No output devices" label until showEvent lists the devices.
    updateDevices();
    updateOutputs();
}

void AudioOutputsTab::buildDevicesSection()
{
    QVBoxLayout *section = addSection(QStringLiteral("Audio devices"), QStringLiteral("devicesSection"));
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(8);
    section->addLayout(m_cards);
    m_noDevices = caption(QStringLiteral("No output devices detected"), SystemColor::Secondary,
                          QStringLiteral("noDevicesLabel"));
    section->addWidget(m_noDevices);
}

void AudioOutputsTab::buildOutputsSection()
{
    QVBoxLayout *section = addSection(QStringLiteral("MPD outputs"), QStringLiteral("outputsSection"));
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("outputsProgress"));
    // A range of 0 to 0 turns the bar into a busy indicator with no percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    section->addWidget(m_progress);
    m_loadErrorLabel = caption({}, SystemColor::Red, QStringLiteral("loadErrorLabel"));
    section->addWidget(m_loadErrorLabel);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(8);
    section->addLayout(m_rows);
    m_noOutputs = caption(QStringLiteral("No audio outputs found in MPD"), SystemColor::Secondary,
                          QStringLiteral("noOutputsLabel"));
    section->addWidget(m_noOutputs);

    m_restartNote = new RoundedPanel(SystemColor::Orange, 0.1, 6);
    m_restartNote->setObjectName(QStringLiteral("restartNote"));
    auto *note = new QHBoxLayout(m_restartNote);
    note->setContentsMargins(8, 8, 8, 8);
    note->setSpacing(6);
    auto *warning = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), TextStyle::Caption);
    warning->setColor(SystemColor::Orange);
    note->addWidget(warning, 0, Qt::AlignTop);
    m_restartText = caption({}, SystemColor::Orange, QStringLiteral("restartText"));
    // Rich text renders the code tags from restartNote, and mouse selection lets the user copy the
    // command.
    m_restartText->setTextFormat(Qt::RichText);
    m_restartText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    note->addWidget(m_restartText, 1);
    section->addWidget(m_restartNote);

    m_addErrorLabel = caption({}, SystemColor::Red, QStringLiteral("addErrorLabel"));
    section->addWidget(m_addErrorLabel);
    section->addWidget(caption(
        QStringLiteral("Outputs are defined in mpd.conf. From here you can only enable or disable them."),
        SystemColor::Tertiary, QStringLiteral("outputsFooter")));
}

QString AudioOutputsTab::restartNote(MpdService::Way way, const QString &confPath)
{
    const QString lead = QStringLiteral("Restart MPD to apply changes: ");
    if (way == MpdService::Way::UserUnit)
        return lead + code(QStringLiteral("systemctl --user restart mpd"));
    const QString conf = shellWord(confPath);
    return lead + code(QStringLiteral("mpd --kill ") + conf) + QStringLiteral(", then ") +
           code(QStringLiteral("mpd ") + conf);
}

void AudioOutputsTab::showEvent(QShowEvent *event)
{
    SettingsForm::showEvent(event);
    // The configuration is read before updateDevices, so the cards of the previous listing show
    // the current state at once; listDevices and loadOutputs are started without being awaited.
    m_mpdConf = MPDConfFile::detectFromMPDConf(m_confCandidates);
    updateDevices();
    listDevices();
    loadOutputs();
}

QCoro::Task<> AudioOutputsTab::listDevices()
{
    QPointer<AudioOutputsTab> self(this);
    // Each listing takes a new number, and only the newest one's result is applied: if the tab is
    // shown twice and listing 1 ends after listing 2, listing 1 is dropped.
    const int number = ++m_newestListing;
    QFuture<QList<AudioDeviceInfo>> listing = QtConcurrent::run(workPool(), &AudioDevices::listOutputDevices);
    QList<AudioDeviceInfo> devices = co_await listing;
    // A null self means the tab was destroyed while the worker ran, so no member may be touched.
    if (!self || number != self->m_newestListing)
        co_return;
    self->m_devices = std::move(devices);
    self->updateDevices();
    Q_EMIT self->devicesListed();
}

QCoro::Task<> AudioOutputsTab::loadOutputs()
{
    return m_outputList->load();
}

void AudioOutputsTab::toggleOutput(qint64 id)
{
    m_outputList->toggle(id);
}

void AudioOutputsTab::addDeviceToMPD(const AudioDeviceInfo &device)
{
    m_addError.reset();
    const Result<QString> added = MPDConfFile::addAudioOutput(device.name, device.uid, m_confCandidates);
    // A failed append only records the reason; updateOutputs shows it in red, and the
    // configuration and the restart state stay as they were.
    if (!added) {
        m_addError = added.error();
        updateOutputs();
        return;
    }
    // Re-reading the configuration lets the card now show the device as having an output.
    m_mpdConf = MPDConfFile::detectFromMPDConf(m_confCandidates);
    // Only the first successful add starts explainRestart; later adds keep the note already
    // filled.
    const bool first = !m_needsRestart;
    m_needsRestart = true;
    updateDevices();
    updateOutputs();
    if (first)
        explainRestart();
}

QCoro::Task<> AudioOutputsTab::explainRestart()
{
    QPointer<AudioOutputsTab> self(this);
    MpdService::Setup setup;
    // Without a detected configuration or its path, the path passed on is empty.
    setup.confPath = m_mpdConf ? m_mpdConf->confPath.value_or(QString()) : QString();
    const MpdService service(setup);
    const MpdService::Way way = co_await service.way();
    if (!self)
        co_return;
    self->m_restartText->setText(restartNote(way, setup.confPath));
    // The note's text is now set, so updateOutputs can make the panel visible.
    self->updateOutputs();
}

void AudioOutputsTab::updateDevices()
{
    clearLayout(m_cards);
    for (const AudioDeviceInfo &device : std::as_const(m_devices)) {
        auto *card = new AudioDeviceCard(device, m_mpdConf);
        // The lambda keeps its own copy of the device, so the request still carries it after
        // m_devices is replaced.
        connect(card, &AudioDeviceCard::addRequested, this, [this, device] { addDeviceToMPD(device); });
        m_cards->addWidget(card);
    }
    m_noDevices->setVisible(m_devices.isEmpty());
    m_rateMatching->setDevices(m_devices);
}

void AudioOutputsTab::updateOutputs()
{
    const bool loading = m_outputList->isLoading();
    const std::optional<QString> loadError = m_outputList->loadError();
    const QList<MPDClient::AudioOutput> outputs = m_outputList->outputs();
    m_progress->setVisible(loading);
    // The error replaces the list only once loading has stopped.
    m_loadErrorLabel->setVisible(!loading && loadError);
    m_loadErrorLabel->setText(loadError.value_or(QString()));
    clearLayout(m_rows);
    // Rows are built only after a load that ended without error; while loading or after a failure
    // the rows stay empty and the "no outputs" label stays hidden.
    const bool listed = !loading && !loadError;
    if (listed) {
        // Each row receives the outputs from the configuration to compare with its own output.
        const QList<MPDOutput> configured = SignalPath::configuredOutputs();
        for (const MPDClient::AudioOutput &output : outputs) {
            auto *row = new OutputRow(output, configured);
            connect(row, &OutputRow::toggleRequested, this, &AudioOutputsTab::toggleOutput);
            m_rows->addWidget(row);
        }
    }
    m_noOutputs->setVisible(listed && outputs.isEmpty());
    // The note shows once it can name the command.
    m_restartNote->setVisible(m_needsRestart && !m_restartText->text().isEmpty());
    m_addErrorLabel->setVisible(m_addError.has_value());
    m_addErrorLabel->setText(m_addError.value_or(QString()));
}
