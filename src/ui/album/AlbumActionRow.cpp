/*
 * Builds the album's action row: a column with a horizontal row of buttons on top and a hidden,
 * red, line-limited failure caption below it. The buttons pass clicks to QueueRequests or to the
 * page state. The "More" menu passes its items to ApplicationLauncher and AlbumMaintenance. A
 * launcher call that returns a failed Result goes to showFailure, which shows the caption and
 * restarts a single-shot timer that hides it again. updateMenu runs again whenever the
 * maintenance's busy state or the analysis application setting changes, so the menu items'
 * visibility, text and enabled state stay current.
 */
#include "ui/album/AlbumActionRow.h"

#include "core/AppSettings.h"
#include "platform/ApplicationLauncher.h"
#include "platform/Symbols.h"
#include "ui/album/AlbumMaintenance.h"
#include "ui/album/AlbumPageState.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/LineLimitedLabel.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/ProminentButton.h"
#include "ui/kit/QueueRequests.h"
#include "ui/kit/TextLabel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Long enough to be read, short enough not to stay as a stale complaint.
constexpr auto messageShownFor = 6s;
// A message longer than this ends with "…"; its tooltip and accessible text hold the whole of it.
constexpr int kMessageLines = 3;

} // namespace

// Order matters here. m_buttons must exist before addSymbolButton adds to it. buildMenu must run
// before the "More" button is given m_menu, and before updateMenu, which uses m_analysis,
// m_refreshTags and m_retryCover.
AlbumActionRow::AlbumActionRow(const Album &album, AlbumPageState *state, AlbumMaintenance *maintenance,
                               QWidget *parent)
    : QWidget(parent), m_album(album), m_state(state), m_maintenance(maintenance)
{
    auto *column = bareColumn(this, 4);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(6);
    column->addLayout(m_buttons);

    auto *play = new ProminentButton(QString(), QStringLiteral("play.fill"), this);
    play->setObjectName(QStringLiteral("playAlbum"));
    play->setToolTip(QStringLiteral("Play album"));
    play->setAccessibleName(play->toolTip());
    // The lambda reads m_album when the button is clicked, so a later setAlbum changes what is
    // played without reconnecting.
    connect(play, &QAbstractButton::clicked, this, [this] { QueueRequests::playAlbum(this, m_album); });
    m_buttons->addWidget(play, 0, Qt::AlignVCenter);

    connect(addSymbolButton(QStringLiteral("text.badge.plus"), QStringLiteral("Add to queue")),
            &QAbstractButton::clicked, this, [this] { QueueRequests::enqueueAlbum(this, m_album); });
    connect(addSymbolButton(QStringLiteral("antenna.radiowaves.left.and.right"),
                            QStringLiteral("Generate playlist based on this album")),
            &QAbstractButton::clicked, this, [this] { QueueRequests::startRadio(this, m_album); });
    QToolButton *compare =
        addSymbolButton(QStringLiteral("arrow.triangle.swap"), QStringLiteral("Compare editions"));
    // Only sets the state flag; the page that owns the state decides what to show.
    connect(compare, &QAbstractButton::clicked, this, [this] { m_state->setShowEditionComparison(true); });

    buildMenu();
    auto *more = new QToolButton(this);
    more->setObjectName(QStringLiteral("more"));
    more->setIcon(Symbols::icon(QStringLiteral("ellipsis.circle"), SystemColor::Primary));
    more->setToolTip(QStringLiteral("More"));
    more->setAccessibleName(more->toolTip());
    more->setAutoRaise(true);
    // InstantPopup opens the menu on any press of the button, not only on a separate arrow part.
    more->setPopupMode(QToolButton::InstantPopup);
    more->setMenu(m_menu);
    PointingHand::apply(more);
    m_buttons->addWidget(more, 0, Qt::AlignVCenter);
    m_buttons->addStretch(1);

    m_message =
        new LineLimitedLabel(QString(), kMessageLines, TextStyle::Caption, {}, SystemColor::Red, this);
    m_message->setObjectName(QStringLiteral("launchFailure"));
    // The message wraps within the width the column has and never widens it, so the cover beside the
    // column keeps its size however long the message is.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    m_message->setSizePolicy(policy);
    m_message->hide();
    column->addWidget(m_message);
    // start() on a running single-shot timer restarts it. A second failure two seconds after the
    // first therefore stays up for the full six seconds from its own start.
    m_messageTimer = new QTimer(this);
    m_messageTimer->setSingleShot(true);
    m_messageTimer->setInterval(messageShownFor);
    connect(m_messageTimer, &QTimer::timeout, m_message, &QWidget::hide);

    // Both signals rerun the whole of updateMenu; it is cheap and sets every changing item at
    // once.
    connect(m_maintenance, &AlbumMaintenance::busyChanged, this, &AlbumActionRow::updateMenu);
    connect(AppSettings::shared(), &AppSettings::analysisApplicationChanged, this,
            &AlbumActionRow::updateMenu);
    // Sets the first state from the current settings and maintenance, before any signal has
    // arrived.
    updateMenu();
}

QToolButton *AlbumActionRow::addSymbolButton(const QString &symbol, const QString &help)
{
    auto *button = new QToolButton(this);
    button->setIcon(Symbols::icon(symbol, SystemColor::Primary));
    button->setToolTip(help);
    button->setAccessibleName(help);
    // The symbol name doubles as the object name, so each button can be found by its symbol, for
    // example "text.badge.plus".
    button->setObjectName(symbol);
    PointingHand::apply(button);
    m_buttons->addWidget(button, 0, Qt::AlignVCenter);
    return button;
}

void AlbumActionRow::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("moreMenu"));
    // Only a failed Result produces text. A success leaves the caption as it is, still counting
    // down if it is shown.
    auto report = [this](const Result<void> &result) {
        if (!result)
            showFailure(result.error());
    };
    m_menu->addAction(Symbols::icon(QStringLiteral("tag")), QStringLiteral("Open in Picard"), this,
                      [this, report] { report(ApplicationLauncher::openInPicard(albumFolderPath())); });
    // Starts with no text; updateMenu supplies "Open in …" from the setting.
    m_analysis = m_menu->addAction(Symbols::icon(QStringLiteral("waveform.badge.magnifyingglass")), QString(),
                                   this, [this] { openInAnalysisApplication({albumFolderPath()}); });
    m_refreshTags =
        m_menu->addAction(Symbols::icon(QStringLiteral("arrow.trianglehead.clockwise")),
                          QStringLiteral("Refresh tags"), this, [this] { m_maintenance->refreshTags(); });
    m_retryCover =
        m_menu->addAction(Symbols::icon(QStringLiteral("photo")), QStringLiteral("Retry cover art"), this,
                          [this] { m_maintenance->retryCoverArt(); });
    m_menu->addSeparator();
    m_menu->addAction(Symbols::icon(QStringLiteral("folder")), QStringLiteral("Show in File Manager"), this,
                      [this, report] { report(ApplicationLauncher::showInFileManager(albumFolderPath())); });
}

void AlbumActionRow::updateMenu()
{
    const QString program = AppSettings::shared()->analysisApplication();
    // With no program set, the item is hidden rather than disabled.
    m_analysis->setVisible(!program.isEmpty());
    m_analysis->setText(QStringLiteral("Open in %1").arg(ApplicationLauncher::programName(program)));
    m_refreshTags->setEnabled(!m_maintenance->refreshingTags());
    m_retryCover->setEnabled(!m_maintenance->retryingCover());
}

// Searches only the menu's top-level actions, matching the whole text exactly and
// case-sensitively; the first match wins. The analysis item's text includes the program name, so a
// look-up must use the full "Open in …" text.
QAction *AlbumActionRow::menuAction(const QString &text) const
{
    for (QAction *action : m_menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

void AlbumActionRow::openInAnalysisApplication(const QStringList &paths)
{
    // Reads the setting at call time, so a changed program applies to the next call without any
    // signal.
    const QString program = AppSettings::shared()->analysisApplication();
    const Result<void> started = ApplicationLauncher::openInAnalysisApplication(program, paths);
    if (!started)
        showFailure(started.error());
}

QString AlbumActionRow::albumFolderPath() const
{
    return folderPathOf(m_album);
}

QString AlbumActionRow::folderPathOf(const Album &album)
{
    // Example: library "/music", folder "Artist/Album" gives "/music/Artist/Album".
    // canonicalFilePath is empty when the path does not exist, so a missing folder still yields
    // the joined path.
    const QString joined = AppSettings::shared()->musicLibraryPath() + QLatin1Char('/') + album.folder;
    const QString resolved = QFileInfo(joined).canonicalFilePath();
    return resolved.isEmpty() ? joined : resolved;
}

void AlbumActionRow::showFailure(const QString &message)
{
    m_message->setText(message);
    // The accessible name carries the whole message, while the label may cut it off after three
    // lines.
    m_message->setAccessibleName(message);
    m_message->show();
    m_messageTimer->start();
}
