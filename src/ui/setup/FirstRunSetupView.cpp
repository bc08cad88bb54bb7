/*
 * Shows the first-run setup page: a header, a scrolling form of four numbered sections
 * (prerequisites, MPD configuration, connection, music sources) and a footer of actions, all
 * driven by the FirstRunSetup object it owns. Fields and buttons pass edits and clicks to
 * FirstRunSetup. Its changed signal runs updateView, which sets the visibility, text and enabled
 * state of every control from the setup's current state. sourcesChanged and dependenciesChanged
 * rebuild only the source and dependency rows. The music folder row is a single widget that
 * updateView moves between sections 2 and 3, and the Start button calls the completion callback
 * only after FirstRunSetup::complete succeeds.
 */
#include "ui/setup/FirstRunSetupView.h"

#include "core/MPDConfFile.h"
#include "core/MusicSources.h"
#include "core/PortNumber.h"
#include "core/ProgramFinder.h"
#include "core/SettingsFile.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/OutcomeLine.h"
#include "ui/kit/ProminentButton.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"
#include "ui/setup/FolderChooser.h"
#include "ui/setup/InstallHint.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace {

// The page's width and height both; sizeHint and buildLayout's maximum size use it.
constexpr int pageSide = 560;

// The object name is set only when one is given, so unnamed captions keep the default.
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
    // A null trailing widget leaves the row ending in the stretch, as the "mpd.conf not found" row
    // does.
    if (trailing)
        layout->addWidget(trailing, 0, Qt::AlignRight);
    return row;
}

// A section of the grouped form: its title over a framed box of rows.
QWidget *section(const QString &title, const QString &name, QVBoxLayout **rows)
{
    // The row layout is handed back through rows, and the box is returned unplaced; the caller
    // decides which column it goes into.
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

// The label shows the text while there is one.
void showOptional(TextLabel *label, const std::optional<QString> &text)
{
    // The visibility follows the optional, so an engaged but empty string still shows the label,
    // with no text.
    label->setVisible(text.has_value());
    label->setText(text.value_or(QString()));
}

void clearLayout(QLayout *layout)
{
    // Each item is taken from the front until the layout is empty, and its widget is deleted along
    // with it. An item with no widget gives a null pointer, and deleting that does nothing.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

// m_setup is parented to the view, so it is destroyed with it.
FirstRunSetupView::FirstRunSetupView(std::function<void()> onComplete, QWidget *parent)
    : QWidget(parent), m_onComplete(std::move(onComplete)), m_setup(new FirstRunSetup(this))
{
    setObjectName(QStringLiteral("firstRunSetup"));
    // The layout must exist before updateView, which touches every member widget; the signals are
    // connected only after this first pass.
    buildLayout();
    updateView();
    connect(m_setup, &FirstRunSetup::changed, this, &FirstRunSetupView::updateView);
    connect(m_setup, &FirstRunSetup::sourcesChanged, this, &FirstRunSetupView::rebuildSourceRows);
    connect(m_setup, &FirstRunSetup::dependenciesChanged, this, &FirstRunSetupView::rebuildDependencyRows);
    connect(m_setup, &FirstRunSetup::testFinished, this, &FirstRunSetupView::testFinished);
    connect(m_setup, &FirstRunSetup::mpdStartFinished, this, &FirstRunSetupView::mpdStartFinished);
    connect(m_setup, &FirstRunSetup::dependenciesChecked, this, &FirstRunSetupView::dependenciesChecked);
}

QSize FirstRunSetupView::sizeHint() const
{
    return {pageSide, pageSide};
}

// The sources are read again every time the page appears, not only when it is built.
void FirstRunSetupView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs after the base handler, so the page is already shown when the sources are refreshed.
    m_setup->refreshSources();
}

// Layout

void FirstRunSetupView::buildLayout()
{
    // The form scrolls, so the page may be smaller on a screen that has no room for all of it.
    setMaximumSize(pageSide, pageSide);
    // With these limits the page can shrink down to 360 x 320 on a small screen, and the form
    // scrolls.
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
    // The stretch takes the spare height, so the sections stay at the top of the scroll area.
    formLayout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("setupForm"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(form);
    // A stretch factor of 1 gives the scroll area all the height the header and footer leave.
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
    // The preferences file was passed over at start (the window's notice says why): what is set up here is
    // not saved.
    if (SettingsFile::keptForThisRunOnly()) {
        auto *runOnly =
            caption(QStringLiteral("These settings apply to this run only: they cannot be saved."),
                    SystemColor::Orange, QStringLiteral("setupRunOnly"));
        // Centred to match the title above it.
        runOnly->setAlignment(Qt::AlignHCenter);
        layout->addWidget(runOnly);
    }
    return header;
}

QWidget *FirstRunSetupView::dependenciesSection()
{
    QVBoxLayout *rows = nullptr;
    QWidget *box = section(QStringLiteral("1. Prerequisites"), QStringLiteral("prerequisitesSection"), &rows);
    // A nested layout of its own, so that rebuildDependencyRows can clear just the program rows
    // and leave the install hint below them untouched.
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
    // The command can be selected with the mouse, so it can be copied into a terminal.
    m_installCommand->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_installCommand->setContentsMargins(8, 8, 8, 8);
    m_installCommand->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 204); border-radius: 6px;"));
    hint->addWidget(m_installCommand);
    m_verifyButton = new QPushButton(QStringLiteral("Verify again"));
    m_verifyButton->setObjectName(QStringLiteral("verifyAgainButton"));
    // m_setup is the context object, so the connection ends if the setup is destroyed.
    connect(m_verifyButton, &QPushButton::clicked, m_setup, [this] { m_setup->verifyAgain(); });
    hint->addWidget(m_verifyButton, 0, Qt::AlignLeft);
    rows->addWidget(m_installHint);
    // Fills the program rows at build time; m_setup already exists from the constructor's
    // initializer list.
    rebuildDependencyRows();
    return box;
}

QWidget *FirstRunSetupView::depRow(const QString &name, const std::optional<QString> &path)
{
    QWidget *trailing = nullptr;
    // A path means the program was found. The path is shown on one line as plain text, so
    // characters in it are never read as markup.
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
    // The object name is built from the program name, for example "dep-mpd".
    row->setObjectName(QStringLiteral("dep-") + name);
    return row;
}

void FirstRunSetupView::rebuildDependencyRows()
{
    // The old rows are cleared first, so a repeated dependenciesChanged never stacks duplicates.
    clearLayout(m_depRows);
    const ProgramFinder::DependencyStatus deps = m_setup->dependencies();
    m_depRows->addWidget(depRow(QStringLiteral("mpd"), deps.mpd));
    m_depRows->addWidget(depRow(QStringLiteral("ffmpeg"), deps.ffmpeg));
    m_depRows->addWidget(depRow(QStringLiteral("ffprobe"), deps.ffprobe));
    // The warning needs only one of the two to be missing. For example, ffmpeg found with ffprobe
    // missing still shows it.
    if (!deps.ffmpeg || !deps.ffprobe)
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

    // The text stays empty here and is filled by updateView.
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

    // The music row's place while the row belongs in section 2.
    m_musicRowSlot2 = new QVBoxLayout;
    rows->addLayout(m_musicRowSlot2);

    m_generateRows = new QWidget;
    auto *generate = bareColumn(m_generateRows);
    auto *buttonRow = new QHBoxLayout;
    m_generateButton = new QPushButton(QStringLiteral("Generate mpd.conf"));
    m_generateButton->setObjectName(QStringLiteral("generateButton"));
    connect(m_generateButton, &QPushButton::clicked, m_setup, &FirstRunSetup::generateConf);
    buttonRow->addWidget(m_generateButton);
    // Sits beside the button and is shown only once the setup reports a generated file.
    m_confCreated = new QWidget;
    auto *created = bareRow(m_confCreated);
    created->addWidget(symbol(QStringLiteral("checkmark.circle.fill"), SystemColor::Green));
    m_confCreatedLabel = caption({}, SystemColor::Green, QStringLiteral("confCreatedLabel"));
    created->addWidget(m_confCreatedLabel, 1);
    buttonRow->addWidget(m_confCreated, 1);
    generate->addLayout(buttonRow);
    m_confErrorLabel = caption({}, SystemColor::Red, QStringLiteral("confErrorLabel"));
    generate->addWidget(m_confErrorLabel);
    // The install path is read once, when the page is built.
    generate->addWidget(caption(QStringLiteral("Generates a basic bitperfect configuration at %1")
                                    .arg(MPDConfFile::installedMPDConfPath()),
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
    // The field starts from the setup's path. textEdited fires only on typing, so setText calls in
    // updateView never loop back into setMusicPath.
    m_musicField = new QLineEdit(m_setup->musicPath());
    m_musicField->setObjectName(QStringLiteral("musicPathField"));
    m_musicField->setPlaceholderText(QStringLiteral("music_directory"));
    connect(m_musicField, &QLineEdit::textEdited, m_setup, &FirstRunSetup::setMusicPath);
    fieldRow->addWidget(m_musicField, 1);
    auto *choose = new QPushButton(QStringLiteral("Choose..."));
    choose->setObjectName(QStringLiteral("chooseFolderButton"));
    connect(choose, &QPushButton::clicked, this, &FirstRunSetupView::chooseFolder);
    fieldRow->addWidget(choose);
    music->addLayout(fieldRow);
    m_pathError = caption(QStringLiteral("The music folder must be an absolute path (\"~/\" may start it)."),
                          SystemColor::Red, QStringLiteral("pathErrorLabel"));
    music->addWidget(m_pathError);
    // The music row starts in section 2; updateView moves it into slot 3 when needed.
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
        // The buddy ties each label to its field, so the label's mnemonic moves the focus to that
        // field.
        label->setBuddy(field);
        return label;
    };
    m_hostField = new QLineEdit(m_setup->mpdHost());
    m_hostField->setObjectName(QStringLiteral("hostField"));
    m_hostField->setPlaceholderText(QStringLiteral("Host"));
    m_hostField->setMaximumWidth(200);
    connect(m_hostField, &QLineEdit::textEdited, m_setup, &FirstRunSetup::setMpdHost);
    // The port is taken and returned as text; the setup decides whether it is valid, and
    // updateView shows m_portError when it is not.
    m_portField = new QLineEdit(m_setup->mpdPort());
    m_portField->setObjectName(QStringLiteral("portField"));
    m_portField->setPlaceholderText(QStringLiteral("Port"));
    m_portField->setMaximumWidth(80);
    connect(m_portField, &QLineEdit::textEdited, m_setup, &FirstRunSetup::setMpdPort);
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
    // The rule's wording comes from PortNumber, so the message matches what it accepts.
    m_portError = caption(PortNumber::rangeMessage(), SystemColor::Red, QStringLiteral("portErrorLabel"));
    rows->addWidget(m_portError);
    m_mpdMissingNote =
        caption(QStringLiteral("mpd is not installed here: type the host of the machine where MPD "
                               "runs, or install mpd."),
                SystemColor::Orange, QStringLiteral("mpdMissingNote"));
    rows->addWidget(m_mpdMissingNote);
    // The music row's place when section 2 does not hold it.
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
    // A nested layout, so rebuildSourceRows can clear the source rows without touching the button
    // and labels around them.
    m_sourceRows = new QVBoxLayout;
    m_sourceRows->setSpacing(6);
    rows->addLayout(m_sourceRows);
    m_addSourceButton = new QPushButton(QStringLiteral("Add source..."));
    m_addSourceButton->setObjectName(QStringLiteral("addSourceButton"));
    // Goes through the view, because a folder must be chosen before the setup is told anything.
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
    // Rebuilt from scratch in the setup's order, one name-and-target stack per source.
    clearLayout(m_sourceRows);
    for (const MusicSource &source : m_setup->sources()) {
        auto *row = new QWidget;
        // The object name is built from the source's id, for example "source-" followed by that
        // id.
        row->setObjectName(QStringLiteral("source-") + source.id);
        auto *stack = bareColumn(row, 1);
        auto *name = new TextLabel(source.name, TextStyle::Callout, TextStyles::Medium);
        // Plain text, so a name that looks like markup is shown literally.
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
    // A stretch factor of 4 against the single stretch after "Start MPD" gives the outcome most of
    // the spare width.
    layout->addWidget(m_outcome, 4);
    m_startMpdButton = new QPushButton(QStringLiteral("Start MPD"));
    m_startMpdButton->setObjectName(QStringLiteral("startMpdButton"));
    connect(m_startMpdButton, &QPushButton::clicked, m_setup, [this] { m_setup->startMpd(); });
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
    connect(m_testButton, &QPushButton::clicked, m_setup, &FirstRunSetup::testConnection);
    layout->addWidget(m_testButton);
    m_startButton = new ProminentButton(QStringLiteral("Start"));
    m_startButton->setObjectName(QStringLiteral("startButton"));
    // This goes through the view rather than straight to m_setup, so the completion callback can
    // run after a successful complete().
    connect(m_startButton, &QAbstractButton::clicked, this, &FirstRunSetupView::saveAndComplete);
    layout->addWidget(m_startButton);
    return footer;
}

// Following the state

void FirstRunSetupView::updateView()
{
    const FirstRunSetup &setup = *m_setup;
    const QStringList missing = setup.dependencies().missing();
    m_installHint->setVisible(!missing.isEmpty());
    // The command text is set even while the hint is hidden, so it is already current when the
    // hint appears.
    m_installCommand->setText(InstallHint::command(missing));
    m_verifyButton->setEnabled(!setup.isVerifying());

    // Section 2 is about MPD on this machine.
    const bool userConf = setup.userConfDetected();
    const std::optional<QString> systemConf = setup.systemConf();
    const std::optional<QString> systemPortNote = setup.systemPortNote();
    // Section 2 disappears entirely when mpd is not found on this machine.
    m_mpdConfSection->setVisible(setup.mpdFound());
    // Of the detected, system-wide and missing rows, exactly one is visible: detected when a user
    // file exists, otherwise system-wide or missing depending on systemConf.
    m_confDetectedRow->setVisible(userConf);
    m_confDetectedPath->setText(setup.detectedConf().value_or(QString()));
    m_systemConfRow->setVisible(!userConf && systemConf.has_value());
    m_systemConfPath->setText(systemConf.value_or(QString()));
    // The port note depends only on there being no user file and a note to show, not on the
    // system-wide row.
    m_systemPortLabel->setVisible(!userConf && systemPortNote.has_value());
    m_systemPortLabel->setText(systemPortNote.value_or(QString()));
    m_confMissingRow->setVisible(!userConf && !systemConf.has_value());
    m_confCreated->setVisible(setup.confGenerated());
    // The text is set every time, but it is visible only through m_confCreated.
    m_confCreatedLabel->setText(QStringLiteral("Created at %1").arg(MPDConfFile::installedMPDConfPath()));
    showOptional(m_confErrorLabel, setup.confError());
    showOptional(m_backupLabel, setup.backupNote());
    showOptional(m_mpdStartLabel, setup.mpdStartText());
    m_mpdStartLabel->setColor(setup.mpdStartFailed() ? SystemColor::Red : SystemColor::Secondary);

    // The music folder is edited in section 2 until a file of the user's exists, then in section 3.
    QVBoxLayout *musicSlot = userConf || !setup.mpdFound() ? m_musicRowSlot3 : m_musicRowSlot2;
    // The row is added only when it is not already in the chosen slot. For example, with mpd found
    // and no user file it goes to slot 2, and once a user file exists it goes to slot 3.
    if (musicSlot->indexOf(m_musicRow) < 0)
        musicSlot->addWidget(m_musicRow);
    // setText runs only when the text differs, so text that already matches what the user typed is
    // left alone, cursor included.
    if (m_musicField->text() != setup.musicPath())
        m_musicField->setText(setup.musicPath());
    const bool pathUsable = setup.musicPathUsable();
    m_pathError->setVisible(!pathUsable);
    // Generating is blocked while the path is unusable or MPD is being started.
    m_generateButton->setEnabled(pathUsable && !setup.isStartingMpd());

    // When blocked, the sources section and the Test and Start buttons are all hidden.
    const bool blocked = setup.blockedByMissingMpd();
    // A port that does not parse leaves port() empty, and the range message is shown.
    m_portError->setVisible(!setup.port().has_value());
    m_mpdMissingNote->setVisible(!setup.mpdFound());

    const bool noSources = setup.sources().isEmpty();
    m_sourcesSection->setVisible(!blocked);
    m_noSources->setVisible(noSources);
    m_addSourceButton->setEnabled(pathUsable);
    showOptional(m_sourceErrorLabel, setup.sourceError());

    const std::optional<FirstRunSetup::TestResult> result = setup.testResult();
    // A success shows "Connected", a failure shows the setup's message, and no result hides the
    // line.
    if (result)
        m_outcome->showOutcome(result->success,
                               result->success ? QStringLiteral("Connected") : result->message);
    else
        m_outcome->hide();
    m_startMpdButton->setVisible(setup.offersMpdStart());
    m_startMpdButton->setEnabled(!setup.isStartingMpd());
    // Shown only when nothing blocks the page, no sources exist and a user file is present.
    m_noSourcesNote->setVisible(!blocked && noSources && userConf);
    m_testButton->setVisible(!blocked);
    m_testButton->setEnabled(!setup.isTesting());
    m_startButton->setVisible(!blocked);
    // The button is visible whenever the page is not blocked, but clickable only when the setup
    // says it can complete.
    m_startButton->setEnabled(setup.canComplete());
}

// Actions

void FirstRunSetupView::chooseFolder()
{
    // The chooser opens at the current music path with "~/" expanded.
    const std::optional<QString> chosen =
        FolderChooser::choose(this, QStringLiteral("Select"), {}, m_setup->expandedMusicPath());
    // A cancelled dialog returns nothing, and the path stays as it was.
    if (chosen)
        m_setup->setMusicPath(*chosen);
}

void FirstRunSetupView::addSource()
{
    const std::optional<QString> chosen = FolderChooser::choose(this, QStringLiteral("Add source"),
                                                                QStringLiteral("Select a folder with music"));
    if (chosen)
        m_setup->addSource(*chosen);
}

void FirstRunSetupView::saveAndComplete()
{
    // The callback runs only when complete() succeeds and a callback was given; otherwise the page
    // stays as it is.
    if (m_setup->complete() && m_onComplete)
        m_onComplete();
}
