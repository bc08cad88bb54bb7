/*
 * Fills the library area with whichever applies: a loading note, a message that the server does
 * not answer with Start MPD and Settings buttons, or a message that the library has no songs.
 * follow recomputes every label and button from the connection and library state. It runs on each
 * change of connected, error, loading and loaded, and also before and after a start. startMpd is a
 * coroutine that starts the user's own MPD and leaves its outcome below the buttons.
 */
#include "ui/window/LibraryPlaceholder.h"

#include "core/MpdHost.h"
#include "core/SettingsFile.h"
#include "platform/MpdService.h"
#include "player/PlayerViewModel.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/ProminentButton.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each label starts hidden; follow shows it only when it has text.
TextLabel *centredLabel(TextStyle style, TextStyles::FontOptions options, SystemColor color, QWidget *parent)
{
    auto *label = new TextLabel({}, style, options, color, parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->hide();
    return label;
}

} // namespace

LibraryPlaceholder::LibraryPlaceholder(PlayerViewModel *vm, QWidget *parent) : QWidget(parent), m_vm(vm)
{
    setObjectName(QStringLiteral("libraryPlaceholder"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 12, 24, 12);
    column->setSpacing(12);
    column->addStretch(1);

    auto *symbol = new SymbolLabel(QStringLiteral("music.note.house"), TextStyle::Body, this);
    symbol->setPointSize(48);
    symbol->setColor(SystemColor::Tertiary);
    column->addWidget(symbol, 0, Qt::AlignHCenter);

    // The spinner sits beside the button without moving it off the centre: a blank of its width on
    // the other side balances it.
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(8);
    auto *balance = new QWidget(this);
    m_spinner = new ActivitySpinner(this);
    m_spinner->setObjectName(QStringLiteral("loadingSpinner"));
    // The blank matches the spinner's size hint, and the spinner keeps its room while hidden, so
    // the load button stays put when loading starts or ends.
    balance->setFixedSize(m_spinner->sizeHint());
    m_load = new ProminentButton(tr("Load library"), QStringLiteral("arrow.down.circle"), this);
    connect(m_load, &QAbstractButton::clicked, this, &LibraryPlaceholder::loadRequested);
    buttonRow->addStretch(1);
    buttonRow->addWidget(balance);
    buttonRow->addWidget(m_load);
    buttonRow->addWidget(m_spinner);
    buttonRow->addStretch(1);
    QSizePolicy keepSpace = m_spinner->sizePolicy();
    keepSpace.setRetainSizeWhenHidden(true);
    m_spinner->setSizePolicy(keepSpace);
    column->addLayout(buttonRow);

    m_headline = centredLabel(TextStyle::Headline, {}, SystemColor::Primary, this);
    m_headline->setObjectName(QStringLiteral("placeholderHeadline"));
    m_message = centredLabel(TextStyle::Callout, {}, SystemColor::Secondary, this);
    m_message->setObjectName(QStringLiteral("placeholderMessage"));
    column->addWidget(m_headline);
    column->addWidget(m_message);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_startMpd = new QPushButton(tr("Start MPD"), this);
    m_startMpd->setObjectName(QStringLiteral("placeholderStartMpdButton"));
    connect(m_startMpd, &QAbstractButton::clicked, this, [this] { startMpd(); });
    actions->addWidget(m_startMpd);
    m_settings = new QPushButton(tr("Settings\u2026"), this);
    m_settings->setObjectName(QStringLiteral("placeholderSettingsButton"));
    connect(m_settings, &QAbstractButton::clicked, this, &LibraryPlaceholder::settingsRequested);
    actions->addWidget(m_settings);
    actions->addStretch(1);
    column->addLayout(actions);
    m_startOutcome = centredLabel(TextStyle::Caption, {}, SystemColor::Secondary, this);
    m_startOutcome->setObjectName(QStringLiteral("placeholderStartOutcome"));
    column->addWidget(m_startOutcome);
    column->addStretch(1);

    // Each of these signals only reruns follow, which reads all state afresh, so the order in
    // which they arrive does not matter.
    for (auto changed : {&PlayerConnection::connectedChanged, &PlayerConnection::errorChanged})
        connect(m_vm->connection(), changed, this, &LibraryPlaceholder::follow);
    for (auto changed : {&LibraryStore::libraryLoadingChanged, &LibraryStore::libraryLoadedChanged})
        connect(m_vm->library(), changed, this, &LibraryPlaceholder::follow);
    follow();
}

QString LibraryPlaceholder::headline() const
{
    // isVisibleTo checks the label relative to the placeholder, so the text is reported even while
    // the placeholder itself is off screen.
    return m_headline->isVisibleTo(this) ? m_headline->text() : QString();
}

QString LibraryPlaceholder::message() const
{
    return m_message->isVisibleTo(this) ? m_message->text() : QString();
}

bool LibraryPlaceholder::isLoading() const
{
    // follow disables the load button exactly while the library loads, so its enabled state stands
    // for loading.
    return !m_load->isEnabled();
}

QString LibraryPlaceholder::settingsFile()
{
    return SettingsFile::fileName();
}

void LibraryPlaceholder::follow()
{
    const QString server = QStringLiteral("%1:%2").arg(m_vm->mpd().host()).arg(m_vm->mpd().port());
    const bool loading = m_vm->library()->libraryLoading();
    // The server counts as unreachable only when the error text equals the view model's
    // no-connection text; any other error leaves it counted as reachable.
    const bool unreachable = !m_vm->connection()->connected() &&
                             m_vm->connection()->error() == PlayerViewModel::noConnectionText();
    m_load->setEnabled(!loading);
    m_spinner->setVisible(loading);

    QString headline;
    QString message;
    // MPD of this machine, from the user's own file, is this program's to start.
    const bool startable = unreachable && !loading && MpdHost::isThisMachine(m_vm->mpd().host()) &&
                           MpdService::usersOwnConf().has_value();
    // Loading takes priority over unreachable. The no-songs text shows only when the library
    // reports loaded and neither of the other two applies. Otherwise both texts stay empty and
    // both labels hide.
    if (loading) {
        message = tr("Reading the library from MPD at %1…").arg(server);
    } else if (unreachable) {
        headline = tr("MPD does not answer at %1").arg(server);
        // The same sentence says "here" when this program can start MPD and "there" otherwise.
        message =
            tr("Start MPD %1: the library loads by itself as soon as MPD answers. To use another server, "
               "set its host and port in Settings (kept in %2) and start Quenlark again.")
                .arg(startable ? tr("here") : tr("there"), settingsFile());
    } else if (m_vm->library()->libraryLoaded()) {
        headline = tr("MPD's library at %1 has no songs").arg(server);
        message =
            tr("Add music to MPD's music folder and have MPD update its database: the library follows.");
    }
    m_headline->setText(headline);
    m_headline->setVisible(!headline.isEmpty());
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    m_settings->setVisible(unreachable && !loading);
    m_startMpd->setVisible(startable);
    // Disabled while a start runs, so a second click cannot launch another.
    m_startMpd->setEnabled(!m_starting);
    // The last start's outcome stays in the label and shows again whenever the server is
    // unreachable and nothing is loading. It is hidden while loading or connected.
    m_startOutcome->setVisible(unreachable && !loading && !m_startOutcome->text().isEmpty());
}

QCoro::Task<> LibraryPlaceholder::startMpd()
{
    const std::optional<QString> conf = MpdService::usersOwnConf();
    // Returns at once with no configuration of the user's own, or while a start is already
    // running.
    if (!conf || m_starting)
        co_return;
    // The placeholder may be destroyed during the await. The guarded pointer is then null, and
    // after the await every member is reached through it.
    QPointer<LibraryPlaceholder> self(this);
    m_starting = true;
    m_startOutcome->setText(tr("Starting MPD…"));
    m_startOutcome->setColor(SystemColor::Secondary);
    // Runs before the await, so the button is disabled and "Starting MPD…" shows while MPD starts.
    follow();
    const MpdService::OwnStart outcome =
        co_await MpdService::startOwn(*conf, m_vm->mpd().host(), m_vm->mpd().port());
    if (!self)
        co_return;
    self->m_starting = false;
    self->m_startOutcome->setText(outcome.text);
    self->m_startOutcome->setColor(outcome.started() ? SystemColor::Secondary : SystemColor::Red);
    self->follow();
    // Emitted only if the placeholder still exists, after the outcome is on screen.
    Q_EMIT self->mpdStartFinished();
}
