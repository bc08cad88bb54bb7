#include "ui/setup/FirstRunSetupView.h"
#include "core/WorkPool.h"
#include "ui/kit/BareLayouts.h"

#include "core/MPDClient.h"
#include "core/MPDConfSyntax.h"
#include "core/PortNumber.h"
#include "platform/MpdService.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/OutcomeLine.h"
#include "ui/kit/ProminentButton.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"
#include "ui/setup/FolderChooser.h"
#include "ui/setup/InstallHint.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QtConcurrent>

namespace {

constexpr int pageSide = 560;

QString systemPortText(quint16 port)
{
    return QStringLiteral("The system-wide MPD is running and holds port %1; give yours another port.")
        .arg(port);
}

TextLabel *caption(const QString &text, SystemColor color, const QString &name = {})
{
    auto *label = new TextLabel(text, TextStyle::Caption, {}, color);
    label->setWordWrap(true);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

SymbolLabel *symbol(const QString &name, SystemColor color)
{
    auto *label = new SymbolLabel(name);
    label->setColor(color);
    return label;
}

// A row: symbol, medium-weight title, flexible space, then `trailing`.
QWidget *statusRow(SymbolLabel *mark, const QString &title, QWidget *trailing)
{
    auto *row = new QWidget;
    auto *layout = bareRow(row);
    layout->addWidget(mark);
    layout->addWidget(new TextLabel(title, TextStyle::Body, TextStyles::Medium));
    layout->addStretch(1);
    if (trailing)
        layout->addWidget(trailing, 0, Qt::AlignRight);
    return row;
}

// A section of the grouped form: its title over a framed box of rows.
QWidget *section(const QString &title, const QString &name, QVBoxLayout **rows)
{
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *outer = bareColumn(box, 4);
    outer->addWidget(new TextLabel(title, TextStyle::Headline, {}, SystemColor::Secondary));
    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    *rows = new QVBoxLayout(frame);
    (*rows)->setSpacing(8);
    outer->addWidget(frame);
    return box;
}

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

FirstRunSetupView::FirstRunSetupView(std::function<void()> onComplete, QWidget *parent)
    : QWidget(parent), m_onComplete(std::move(onComplete))
{
    setObjectName(QStringLiteral("firstRunSetup"));
    const AppSettings::MPDConf detected = AppSettings::detectFromMPDConf();
    AppSettings *settings = AppSettings::shared();
    const QString home = QDir::homePath() + u'/';
    const bool systemWide = detected.confPath && !detected.confPath->startsWith(home);
    if (systemWide) {
        // The system instance's folder belongs to its own user; the user's music starts at their own.
        m_systemConf = detected.confPath;
        m_musicPath = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    } else {
        m_detectedConf = detected.confPath;
        m_musicPath = detected.musicDir.value_or(settings->musicLibraryPath());
    }
    m_mpdHost = detected.host.value_or(settings->mpdHost());
    m_mpdPort = QString::number(detected.port.value_or(settings->mpdPort()));
    readDependencies();
    buildLayout();
    updateView();
    if (systemWide) {
        const QString host = detected.host.value_or(QStringLiteral("localhost"));
        const auto systemPort = static_cast<quint16>(detected.port.value_or(6600));
        checkSystemInstance(host, systemPort);
    }
}

bool FirstRunSetupView::isLocalHost(const QString &host)
{
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") ||
           host == QLatin1String("::1") || host.startsWith(u'/') || host.startsWith(u'@');
}

QSize FirstRunSetupView::sizeHint() const
{
    return {pageSide, pageSide};
}

void FirstRunSetupView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshSources();
}

// State facts

QString FirstRunSetupView::expandedMusicPath() const
{
    return MPDConfSyntax::expandTilde(m_musicPath);
}

bool FirstRunSetupView::musicPathUsable() const
{
    return QDir::isAbsolutePath(expandedMusicPath());
}

std::optional<quint16> FirstRunSetupView::port() const
{
    return PortNumber::parse(m_mpdPort);
}

bool FirstRunSetupView::blockedByMissingMpd() const
{
    return !mpdFound() && isLocalHost(m_mpdHost);
}

bool FirstRunSetupView::userConfDetected() const
{
    return m_detectedConf.has_value();
}

void FirstRunSetupView::readDependencies()
{
    m_deps = {AppSettings::mpdPath(), AppSettings::ffmpegPath(), AppSettings::ffprobePath(),
              AppSettings::detectFromMPDConf().confPath};
}

// Layout

void FirstRunSetupView::buildLayout()
{
    // The form scrolls, so the page may be smaller on a screen that has no room for all of it.
    setMaximumSize(pageSide, pageSide);
    setMinimumSize(360, 320);
    resize(pageSide, pageSide);
    auto *page = bareColumn(this, 0);
    page->addWidget(buildHeader());

    auto *form = new QWidget;
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setSpacing(16);
    formLayout->addWidget(dependenciesSection());
    formLayout->addWidget(mpdConfSection());
    formLayout->addWidget(connectionSection());
    formLayout->addWidget(sourcesSection());
    formLayout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("setupForm"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(form);
    page->addWidget(scroll, 1);

    page->addWidget(buildFooter());
}

QWidget *FirstRunSetupView::buildHeader()
{
    auto *header = new QWidget;
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 20, 0, 12);
    layout->setSpacing(8);
    auto *mark = new SymbolLabel(QStringLiteral("music.note.house"));
    mark->setPointSize(48);
    mark->setColor(SystemColor::Secondary);
    layout->addWidget(mark, 0, Qt::AlignHCenter);
    auto *title = new TextLabel(QStringLiteral("Configure Quenlark"), TextStyle::Title, TextStyles::Bold);
    title->setObjectName(QStringLiteral("setupTitle"));
    layout->addWidget(title, 0, Qt::AlignHCenter);
    return header;
}

QWidget *FirstRunSetupView::dependenciesSection()
{
    QVBoxLayout *rows = nullptr;
    QWidget *box = section(QStringLiteral("1. Prerequisites"), QStringLiteral("prerequisitesSection"), &rows);
    m_depRows = new QVBoxLayout;
    m_depRows->setSpacing(6);
    rows->addLayout(m_depRows);

    m_installHint = new QWidget;
    m_installHint->setObjectName(QStringLiteral("installHint"));
    auto *hint = bareColumn(m_installHint, 6);
    hint->addWidget(
        caption(QStringLiteral("Install the missing programs with apt:"), SystemColor::Secondary));
    m_installCommand = new TextLabel({}, TextStyle::Caption, TextStyles::Monospaced, SystemColor::Green);
    m_installCommand->setObjectName(QStringLiteral("installCommand"));
    m_installCommand->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_installCommand->setContentsMargins(8, 8, 8, 8);
    m_installCommand->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 204); border-radius: 6px;"));
    hint->addWidget(m_installCommand);
    m_verifyButton = new QPushButton(QStringLiteral("Verify again"));
    m_verifyButton->setObjectName(QStringLiteral("verifyAgainButton"));
    connect(m_verifyButton, &QPushButton::clicked, this, [this] { verifyAgain(); });
    hint->addWidget(m_verifyButton, 0, Qt::AlignLeft);
    rows->addWidget(m_installHint);
    rebuildDependencyRows();
    return box;
}

QWidget *FirstRunSetupView::depRow(const QString &name, const std::optional<QString> &path)
{
    QWidget *trailing = nullptr;
    if (path) {
        auto *shown = new OneLineLabel(*path, TextStyle::Caption, {}, SystemColor::Secondary);
        shown->setTextFormat(Qt::PlainText);
        trailing = shown;
    } else {
        trailing = caption(QStringLiteral("not found"), SystemColor::Red);
    }
    QWidget *row =
        statusRow(symbol(path ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"),
                         path ? SystemColor::Green : SystemColor::Red),
                  name, trailing);
    row->setObjectName(QStringLiteral("dep-") + name);
    return row;
}

void FirstRunSetupView::rebuildDependencyRows()
{
    clearLayout(m_depRows);
    m_depRows->addWidget(depRow(QStringLiteral("mpd"), m_deps.mpd));
    m_depRows->addWidget(depRow(QStringLiteral("ffmpeg"), m_deps.ffmpeg));
    m_depRows->addWidget(depRow(QStringLiteral("ffprobe"), m_deps.ffprobe));
    if (!m_deps.ffmpeg || !m_deps.ffprobe)
        m_depRows->addWidget(
            caption(QStringLiteral("Without ffmpeg and ffprobe, DR analysis, waveforms and the file "
                                   "probe are not available."),
                    SystemColor::Orange, QStringLiteral("analysisWarning")));
}

QWidget *FirstRunSetupView::mpdConfSection()
{
    QVBoxLayout *rows = nullptr;
    m_mpdConfSection =
        section(QStringLiteral("2. MPD Configuration"), QStringLiteral("mpdConfSection"), &rows);

    m_confDetectedPath = caption({}, SystemColor::Secondary);
    m_confDetectedRow = statusRow(symbol(QStringLiteral("checkmark.circle.fill"), SystemColor::Green),
                                  QStringLiteral("mpd.conf detected"), m_confDetectedPath);
    m_confDetectedRow->setObjectName(QStringLiteral("confDetectedRow"));
    rows->addWidget(m_confDetectedRow);

    m_systemConfPath = caption({}, SystemColor::Secondary);
    m_systemConfRow = statusRow(symbol(QStringLiteral("info.circle"), SystemColor::Secondary),
                                QStringLiteral("System-wide MPD"), m_systemConfPath);
    m_systemConfRow->setObjectName(QStringLiteral("systemConfRow"));
    rows->addWidget(m_systemConfRow);
    m_systemPortLabel = caption({}, SystemColor::Orange, QStringLiteral("systemPortLabel"));
    rows->addWidget(m_systemPortLabel);

    m_confMissingRow = statusRow(symbol(QStringLiteral("exclamationmark.triangle.fill"), SystemColor::Orange),
                                 QStringLiteral("mpd.conf not found"), nullptr);
    m_confMissingRow->setObjectName(QStringLiteral("confMissingRow"));
    rows->addWidget(m_confMissingRow);

    m_musicRowSlot2 = new QVBoxLayout;
    rows->addLayout(m_musicRowSlot2);

    m_generateRows = new QWidget;
    auto *generate = bareColumn(m_generateRows);
    auto *buttonRow = new QHBoxLayout;
    m_generateButton = new QPushButton(QStringLiteral("Generate mpd.conf"));
    m_generateButton->setObjectName(QStringLiteral("generateButton"));
    connect(m_generateButton, &QPushButton::clicked, this, &FirstRunSetupView::generateConf);
    buttonRow->addWidget(m_generateButton);
    m_confCreated = new QWidget;
    auto *created = bareRow(m_confCreated);
    created->addWidget(symbol(QStringLiteral("checkmark.circle.fill"), SystemColor::Green));
    m_confCreatedLabel = caption({}, SystemColor::Green, QStringLiteral("confCreatedLabel"));
    created->addWidget(m_confCreatedLabel, 1);
    buttonRow->addWidget(m_confCreated, 1);
    generate->addLayout(buttonRow);
    m_confErrorLabel = caption({}, SystemColor::Red, QStringLiteral("confErrorLabel"));
    generate->addWidget(m_confErrorLabel);
    generate->addWidget(caption(QStringLiteral("Generates a basic bitperfect configuration at %1")
                                    .arg(AppSettings::installedMPDConfPath()),
                                SystemColor::Tertiary));
    rows->addWidget(m_generateRows);

    m_backupLabel = caption({}, SystemColor::Secondary, QStringLiteral("backupLabel"));
    rows->addWidget(m_backupLabel);
    m_mpdStartLabel = caption({}, SystemColor::Secondary, QStringLiteral("mpdStartLabel"));
    rows->addWidget(m_mpdStartLabel);

    // The music folder's row, placed in this section or the next by updateView().
    m_musicRow = new QWidget;
    auto *music = bareColumn(m_musicRow);
    auto *fieldRow = new QHBoxLayout;
    m_musicField = new QLineEdit(m_musicPath);
    m_musicField->setObjectName(QStringLiteral("musicPathField"));
    m_musicField->setPlaceholderText(QStringLiteral("music_directory"));
    connect(m_musicField, &QLineEdit::textEdited, this, &FirstRunSetupView::setMusicPath);
    fieldRow->addWidget(m_musicField, 1);
    auto *choose = new QPushButton(QStringLiteral("Choose..."));
    choose->setObjectName(QStringLiteral("chooseFolderButton"));
    connect(choose, &QPushButton::clicked, this, &FirstRunSetupView::chooseFolder);
    fieldRow->addWidget(choose);
    music->addLayout(fieldRow);
    m_pathError = caption(QStringLiteral("The music folder must be an absolute path (\"~/\" may start it)."),
                          SystemColor::Red, QStringLiteral("pathErrorLabel"));
    music->addWidget(m_pathError);
    m_musicRowSlot2->addWidget(m_musicRow);
    return m_mpdConfSection;
}

QWidget *FirstRunSetupView::connectionSection()
{
    QVBoxLayout *rows = nullptr;
    m_connectionSection =
        section(QStringLiteral("3. Connection"), QStringLiteral("connectionSection"), &rows);
    auto *fields = new QHBoxLayout;
    const auto fieldLabel = [](const QString &text, QLineEdit *field) {
        auto *label = new TextLabel(text, TextStyle::Body);
        label->setBuddy(field);
        return label;
    };
    m_hostField = new QLineEdit(m_mpdHost);
    m_hostField->setObjectName(QStringLiteral("hostField"));
    m_hostField->setPlaceholderText(QStringLiteral("Host"));
    m_hostField->setMaximumWidth(200);
    connect(m_hostField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_mpdHost = text;
        updateView();
    });
    m_portField = new QLineEdit(m_mpdPort);
    m_portField->setObjectName(QStringLiteral("portField"));
    m_portField->setPlaceholderText(QStringLiteral("Port"));
    m_portField->setMaximumWidth(80);
    connect(m_portField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_mpdPort = text;
        updateView();
    });
    QLabel *hostLabel = fieldLabel(QStringLiteral("Host"), m_hostField);
    hostLabel->setObjectName(QStringLiteral("hostLabel"));
    QLabel *portLabel = fieldLabel(QStringLiteral("Port"), m_portField);
    portLabel->setObjectName(QStringLiteral("portLabel"));
    fields->addWidget(hostLabel);
    fields->addWidget(m_hostField);
    fields->addSpacing(8);
    fields->addWidget(portLabel);
    fields->addWidget(m_portField);
    fields->addStretch(1);
    rows->addLayout(fields);
    m_portError = caption(PortNumber::rangeMessage(), SystemColor::Red, QStringLiteral("portErrorLabel"));
    rows->addWidget(m_portError);
    m_mpdMissingNote =
        caption(QStringLiteral("mpd is not installed here: type the host of the machine where MPD "
                               "runs, or install mpd."),
                SystemColor::Orange, QStringLiteral("mpdMissingNote"));
    rows->addWidget(m_mpdMissingNote);
    m_musicRowSlot3 = new QVBoxLayout;
    rows->addLayout(m_musicRowSlot3);
    return m_connectionSection;
}

QWidget *FirstRunSetupView::sourcesSection()
{
    QVBoxLayout *rows = nullptr;
    m_sourcesSection = section(QStringLiteral("4. Music sources"), QStringLiteral("sourcesSection"), &rows);
    m_noSources = caption(QStringLiteral("No sources. You can add them now or later in Settings."),
                          SystemColor::Secondary, QStringLiteral("noSourcesLabel"));
    rows->addWidget(m_noSources);
    m_sourceRows = new QVBoxLayout;
    m_sourceRows->setSpacing(6);
    rows->addLayout(m_sourceRows);
    m_addSourceButton = new QPushButton(QStringLiteral("Add source..."));
    m_addSourceButton->setObjectName(QStringLiteral("addSourceButton"));
    connect(m_addSourceButton, &QPushButton::clicked, this, &FirstRunSetupView::addSource);
    rows->addWidget(m_addSourceButton, 0, Qt::AlignLeft);
    m_sourceErrorLabel = caption({}, SystemColor::Red, QStringLiteral("sourceErrorLabel"));
    rows->addWidget(m_sourceErrorLabel);
    rows->addWidget(
        caption(QStringLiteral("Creates symlinks in music_directory pointing to your music folders"),
                SystemColor::Tertiary));
    return m_sourcesSection;
}

void FirstRunSetupView::rebuildSourceRows()
{
    clearLayout(m_sourceRows);
    for (const AppSettings::MusicSource &source : std::as_const(m_sources)) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("source-") + source.id);
        auto *stack = bareColumn(row, 1);
        auto *name = new TextLabel(source.name, TextStyle::Callout, TextStyles::Medium);
        name->setTextFormat(Qt::PlainText);
        stack->addWidget(name);
        auto *target = new OneLineLabel(source.target, TextStyle::Caption, {}, SystemColor::Secondary);
        target->setTextFormat(Qt::PlainText);
        stack->addWidget(target);
        m_sourceRows->addWidget(row);
    }
}

QWidget *FirstRunSetupView::buildFooter()
{
    auto *footer = new QWidget;
    footer->setObjectName(QStringLiteral("setupFooter"));
    auto *layout = new QHBoxLayout(footer);
    layout->setSpacing(12);
    // A long outcome (the port rule) wraps beside the buttons rather than being cut.
    m_outcome = new OutcomeLine({.failureSymbol = QStringLiteral("xmark.circle.fill"),
                                 .failureColor = SystemColor::Red,
                                 .spacing = layout->spacing(),
                                 .markStyle = TextStyle::Body},
                                QStringLiteral("testOutcomeLabel"));
    layout->addWidget(m_outcome, 4);
    m_startMpdButton = new QPushButton(QStringLiteral("Start MPD"));
    m_startMpdButton->setObjectName(QStringLiteral("startMpdButton"));
    connect(m_startMpdButton, &QPushButton::clicked, this, [this] { startMpd(); });
    layout->addWidget(m_startMpdButton);
    layout->addStretch(1);
    m_noSourcesNote = new QWidget;
    m_noSourcesNote->setObjectName(QStringLiteral("noSourcesNote"));
    auto *note = bareRow(m_noSourcesNote);
    note->addWidget(symbol(QStringLiteral("exclamationmark.triangle.fill"), SystemColor::Orange));
    note->addWidget(
        new TextLabel(QStringLiteral("No music sources added"), TextStyle::Caption, {}, SystemColor::Orange));
    layout->addWidget(m_noSourcesNote);
    m_testButton = new QPushButton(QStringLiteral("Test connection"));
    m_testButton->setObjectName(QStringLiteral("testConnectionButton"));
    connect(m_testButton, &QPushButton::clicked, this, &FirstRunSetupView::testConnection);
    layout->addWidget(m_testButton);
    m_startButton = new ProminentButton(QStringLiteral("Start"));
    m_startButton->setObjectName(QStringLiteral("startButton"));
    connect(m_startButton, &QAbstractButton::clicked, this, &FirstRunSetupView::saveAndComplete);
    layout->addWidget(m_startButton);
    return footer;
}

// Following the state

void FirstRunSetupView::updateView()
{
    const bool missingAny = !m_deps.missing().isEmpty();
    m_installHint->setVisible(missingAny);
    m_installCommand->setText(InstallHint::command(m_deps.missing()));
    m_verifyButton->setEnabled(!m_verifying);

    // Section 2 is about MPD on this machine.
    const bool userConf = userConfDetected();
    m_mpdConfSection->setVisible(mpdFound());
    m_confDetectedRow->setVisible(userConf);
    m_confDetectedPath->setText(m_detectedConf.value_or(QString()));
    m_systemConfRow->setVisible(!userConf && m_systemConf.has_value());
    m_systemConfPath->setText(m_systemConf.value_or(QString()));
    m_systemPortLabel->setVisible(!userConf && m_systemPortNote.has_value());
    m_systemPortLabel->setText(m_systemPortNote.value_or(QString()));
    m_confMissingRow->setVisible(!userConf && !m_systemConf.has_value());
    m_confCreated->setVisible(m_confGenerated);
    m_confCreatedLabel->setText(QStringLiteral("Created at %1").arg(AppSettings::installedMPDConfPath()));
    m_confErrorLabel->setVisible(m_confError.has_value());
    m_confErrorLabel->setText(m_confError.value_or(QString()));
    m_backupLabel->setVisible(m_backupNote.has_value());
    m_backupLabel->setText(m_backupNote.value_or(QString()));
    m_mpdStartLabel->setVisible(m_mpdStartText.has_value());
    m_mpdStartLabel->setText(m_mpdStartText.value_or(QString()));
    m_mpdStartLabel->setColor(m_mpdStartFailed ? SystemColor::Red : SystemColor::Secondary);

    // The music folder is edited in section 2 until a file of the user's exists, then in section 3.
    QVBoxLayout *musicSlot = userConf || !mpdFound() ? m_musicRowSlot3 : m_musicRowSlot2;
    if (musicSlot->indexOf(m_musicRow) < 0)
        musicSlot->addWidget(m_musicRow);
    if (m_musicField->text() != m_musicPath)
        m_musicField->setText(m_musicPath);
    const bool pathUsable = musicPathUsable();
    m_pathError->setVisible(!pathUsable);
    m_generateButton->setEnabled(pathUsable && !m_startingMpd);

    const bool blocked = blockedByMissingMpd();
    const bool portValid = port().has_value();
    m_portError->setVisible(!portValid);
    m_mpdMissingNote->setVisible(!mpdFound());

    m_sourcesSection->setVisible(!blocked);
    m_noSources->setVisible(m_sources.isEmpty());
    m_addSourceButton->setEnabled(pathUsable);
    m_sourceErrorLabel->setVisible(m_sourceError.has_value());
    m_sourceErrorLabel->setText(m_sourceError.value_or(QString()));

    if (m_testResult)
        m_outcome->showOutcome(m_testResult->success,
                               m_testResult->success ? QStringLiteral("Connected") : m_testResult->message);
    else
        m_outcome->hide();
    const bool couldNotConnect =
        m_testResult && m_testResult->outcome == MPDConnectionTest::Outcome::CouldNotConnect;
    m_startMpdButton->setVisible(!blocked && couldNotConnect && isLocalHost(m_mpdHost) && userConf);
    m_startMpdButton->setEnabled(!m_startingMpd);
    m_noSourcesNote->setVisible(!blocked && m_sources.isEmpty() && userConf);
    m_testButton->setVisible(!blocked);
    m_testButton->setEnabled(!m_testing);
    m_startButton->setVisible(!blocked);
    m_startButton->setEnabled(!m_musicPath.isEmpty() && pathUsable && portValid);
}

// Actions

void FirstRunSetupView::setMusicPath(const QString &path)
{
    m_musicPath = path;
    refreshSources();
}

void FirstRunSetupView::chooseFolder()
{
    const std::optional<QString> chosen =
        FolderChooser::choose(this, QStringLiteral("Select"), {}, expandedMusicPath());
    if (!chosen)
        return;
    setMusicPath(*chosen);
}

void FirstRunSetupView::refreshSources()
{
    m_sources = musicPathUsable() ? AppSettings::listMusicFolder(expandedMusicPath())
                                  : QList<AppSettings::MusicSource>{};
    rebuildSourceRows();
    updateView();
}

void FirstRunSetupView::generateConf()
{
    m_confError.reset();
    m_confGenerated = false;
    m_backupNote.reset();
    m_mpdStartText.reset();
    const std::optional<quint16> typedPort = port();
    if (!typedPort) {
        m_confError = PortNumber::rangeMessage();
        updateView();
        return;
    }
    const auto installed = AppSettings::installMPDConf(expandedMusicPath(), m_mpdHost, *typedPort);
    if (!installed) {
        m_confError = installed.error();
        updateView();
        return;
    }
    m_confGenerated = true;
    if (installed.value().backupPath)
        m_backupNote = QStringLiteral("The earlier file was kept as %1").arg(*installed.value().backupPath);
    const std::optional<QString> found = AppSettings::detectFromMPDConf().confPath;
    const QString home = QDir::homePath() + u'/';
    if (found && found->startsWith(home))
        m_detectedConf = found;
    refreshSources();
    startMpd();
}

QCoro::Task<> FirstRunSetupView::startMpd()
{
    const std::optional<quint16> typedPort = port();
    if (!typedPort || !m_detectedConf || m_startingMpd)
        co_return;
    QPointer<FirstRunSetupView> self(this);
    m_startingMpd = true;
    m_mpdStartFailed = false;
    m_mpdStartText = QStringLiteral("Starting MPD…");
    updateView();
    const MpdService::OwnStart outcome =
        co_await MpdService::startOwn(*m_detectedConf, m_mpdHost, *typedPort);
    if (!self)
        co_return;
    self->m_startingMpd = false;
    self->m_mpdStartFailed = !outcome.started();
    self->m_mpdStartText = outcome.text;
    self->updateView();
    // An earlier test's "Could not connect" no longer holds: the connection is tested again.
    if (outcome.started())
        self->testConnection();
    Q_EMIT self->mpdStartFinished();
}

void FirstRunSetupView::testConnection()
{
    m_testResult.reset();
    const std::optional<quint16> typedPort = port();
    if (!typedPort) {
        m_testResult = TestResult{false, PortNumber::rangeMessage(), std::nullopt};
        updateView();
        Q_EMIT testFinished();
        return;
    }
    runConnectionTest(m_mpdHost, *typedPort);
}

QCoro::Task<> FirstRunSetupView::runConnectionTest(QString host, quint16 port)
{
    QPointer<FirstRunSetupView> self(this);
    m_testing = true;
    updateView();
    const MPDConnectionTest::Outcome outcome =
        co_await MPDConnectionTest::run(host, port, *AppSettings::shared());
    if (!self)
        co_return;
    self->m_testing = false;
    const bool success = outcome == MPDConnectionTest::Outcome::Connected;
    self->m_testResult = TestResult{success, MPDConnectionTest::text(outcome), outcome};
    self->updateView();
    Q_EMIT self->testFinished();
}

void FirstRunSetupView::addSource()
{
    const std::optional<QString> chosen = FolderChooser::choose(this, QStringLiteral("Add source"),
                                                                QStringLiteral("Select a folder with music"));
    if (!chosen)
        return;
    const QFileInfo folder(*chosen);
    const Result<void> linked =
        AppSettings::linkMusicSource(expandedMusicPath(), folder.fileName(), folder.absoluteFilePath());
    m_sourceError = linked ? std::nullopt : std::optional<QString>(linked.error());
    refreshSources();
}

void FirstRunSetupView::saveAndComplete()
{
    const std::optional<quint16> typedPort = port();
    if (m_musicPath.isEmpty() || !musicPathUsable() || !typedPort)
        return;
    AppSettings *settings = AppSettings::shared();
    // The stored password belongs to the server it was stored for, so it is chosen before the new
    // host and port replace the stored ones.
    const QString password = MPDConnectionTest::passwordFor(m_mpdHost, *typedPort, *settings);
    settings->setMusicLibraryPath(expandedMusicPath());
    settings->setMpdHost(m_mpdHost);
    settings->setMpdPort(*typedPort);
    settings->setHasCompletedSetup(true);
    if (!m_sources.isEmpty()) {
        const MPDClient client(m_mpdHost, *typedPort, [password] { return password; });
        [](MPDClient client) -> QCoro::Task<> {
            const QString command = QStringLiteral("update");
            co_await client.send(command);
        }(client);
    }
    if (m_onComplete)
        m_onComplete();
}

QCoro::Task<> FirstRunSetupView::verifyAgain()
{
    QPointer<FirstRunSetupView> self(this);
    m_verifying = true;
    updateView();
    QFuture<void> lookUp = QtConcurrent::run(workPool(), [] { AppSettings::refreshToolPaths(); });
    co_await lookUp;
    if (!self)
        co_return;
    self->m_verifying = false;
    self->readDependencies();
    self->rebuildDependencyRows();
    self->updateView();
    Q_EMIT self->dependenciesChecked();
}

QCoro::Task<> FirstRunSetupView::checkSystemInstance(QString host, quint16 port)
{
    QPointer<FirstRunSetupView> self(this);
    const bool running = co_await MpdService::answers(host, port);
    if (!self || !running)
        co_return;
    self->m_systemPortNote = systemPortText(port);
    self->updateView();
}
