/*
 * Builds the General tab's sections and keeps their fields in step with AppSettings: the music
 * library path, the MPD connection, the external API keys, mpd.conf and maintenance. The music
 * path and the host are stored on every keystroke. The port, the password and the API keys go
 * through storeWhenFinished, which stores an edited field when editing finishes, when the tab
 * hides, before a test and on destruction. updateView derives every caption, note and outcome from
 * the fields, the detected configuration, the credential storage and the last test result.
 * Connection tests are numbered through m_newestTest, so only the newest test that no edit has
 * superseded shows its outcome.
 */
#include "ui/settings/GeneralTab.h"

#include "core/AppSettings.h"
#include "core/MPDConfFile.h"
#include "core/MPDConfSyntax.h"
#include "core/MPDConnectionTest.h"
#include "core/MpdHost.h"
#include "core/PortNumber.h"
#include "platform/WebLink.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/OutcomeLine.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"
#include "ui/settings/MaintenanceSection.h"
#include "ui/settings/MpdConfSection.h"
#include "ui/setup/FolderChooser.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kLastfmPage = QStringLiteral("https://www.last.fm/api/account/create");
const QString kDiscogsPage = QStringLiteral("https://www.discogs.com/settings/developers");

QLineEdit *field(const QString &name, const QString &value, const QString &placeholder = {})
{
    auto *edit = new QLineEdit(value);
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    return edit;
}

// "Get at <link> — <what>", the link opened by the web link opener.
TextLabel *linkCaption(const QString &url, const QString &what, const QString &name)
{
    // The label is built empty so that its format can be switched to rich text before the link
    // markup is set.
    TextLabel *label = SettingsForm::caption({}, SystemColor::Tertiary, name);
    label->setTextFormat(Qt::RichText);
    // The URL fills %1 twice, once as the link target and once as the visible text, and both
    // arguments are escaped for HTML.
    label->setText(QStringLiteral("Get at <a href=\"%1\">%1</a> \u2014 %2")
                       .arg(url.toHtmlEscaped(), what.toHtmlEscaped()));
    // The label is the connection's context, so the connection ends with the label.
    QObject::connect(label, &QLabel::linkActivated, label,
                     [](const QString &link) { WebLink::open(QUrl(link)); });
    return label;
}

} // namespace

// Sections are added in the order they appear, and updateView comes last because it reads widgets
// from every section.
GeneralTab::GeneralTab(QWidget *parent) : SettingsForm(parent)
{
    buildLibrarySection();
    buildConnectionSection();
    buildApiSection();
    buildMaintenanceSections();
    updateView();
}

QString GeneralTab::libraryCaption(bool remote, const std::optional<QString> &detectedConf)
{
    // A remote host takes precedence over a detected file; for a local host, a detected
    // "/etc/mpd.conf" gives "Auto-detected from /etc/mpd.conf".
    if (remote)
        return QStringLiteral(
            "Local path to the same music library that MPD uses on the remote server. Mount it via "
            "NFS or SMB for cover art, DR analysis and waveforms.");
    if (detectedConf)
        return QStringLiteral("Auto-detected from ") + *detectedConf;
    return QStringLiteral("music_directory from mpd.conf");
}

void GeneralTab::buildLibrarySection()
{
    QVBoxLayout *rows = addSection(QStringLiteral("Music library"), QStringLiteral("librarySection"));
    auto *row = new QHBoxLayout;
    m_musicField = field(QStringLiteral("musicPathField"), AppSettings::shared()->musicLibraryPath(),
                         QStringLiteral("Local music path"));
    // The path is stored on every keystroke with its tilde expanded, while the field keeps what
    // was typed.
    connect(m_musicField, &QLineEdit::textEdited, this, &GeneralTab::storeMusicPath);
    row->addWidget(m_musicField, 1);
    auto *choose = new QPushButton(QStringLiteral("Choose..."));
    choose->setObjectName(QStringLiteral("chooseFolderButton"));
    connect(choose, &QPushButton::clicked, this, &GeneralTab::chooseFolder);
    row->addWidget(choose);
    rows->addLayout(row);
    m_libraryCaption = caption({}, SystemColor::Secondary, QStringLiteral("libraryCaption"));
    rows->addWidget(m_libraryCaption);
}

void GeneralTab::buildConnectionSection()
{
    AppSettings *settings = AppSettings::shared();
    QVBoxLayout *rows = addSection(QStringLiteral("MPD Connection"), QStringLiteral("connectionSection"));
    auto *form = new QFormLayout;
    m_hostField = field(QStringLiteral("hostField"), settings->mpdHost());
    // The host is stored on every keystroke, and a test result that was asked of the old host is
    // dropped.
    connect(m_hostField, &QLineEdit::textEdited, this, [this](const QString &text) {
        AppSettings::shared()->setMpdHost(text);
        forgetTestResult();
    });
    form->addRow(QStringLiteral("Host"), m_hostField);
    m_portField = field(QStringLiteral("portField"), QString::number(settings->mpdPort()));
    connect(m_portField, &QLineEdit::textEdited, this, [this](const QString &text) {
        // The range rule shows while the text doesn't parse as a port, e.g. "abc" or an
        // out-of-range number.
        m_portRule->setVisible(!PortNumber::parse(text));
        forgetTestResult();
    });
    // An unparsable port is never stored, so the setting keeps its last valid value when editing
    // finishes.
    storeWhenFinished(m_portField, [](const QString &text) {
        if (const std::optional<quint16> port = PortNumber::parse(text))
            AppSettings::shared()->setMpdPort(*port);
    });
    m_portRule = caption(PortNumber::rangeMessage(), SystemColor::Red, QStringLiteral("portRuleLabel"));
    m_portRule->hide();
    auto *port = new QVBoxLayout;
    port->setSpacing(2);
    port->addWidget(m_portField);
    port->addWidget(m_portRule);
    form->addRow(QStringLiteral("Port"), port);
    m_passwordField = field(QStringLiteral("passwordField"), settings->mpdPassword());
    m_passwordField->setEchoMode(QLineEdit::Password);
    connect(m_passwordField, &QLineEdit::textEdited, this, &GeneralTab::forgetTestResult);
    storeWhenFinished(m_passwordField,
                      [](const QString &text) { AppSettings::shared()->setMpdPassword(text); });
    form->addRow(QStringLiteral("Password (optional)"), m_passwordField);
    // A password belongs to its server: another host or port shows (and uses) that server's.
    connect(settings, &AppSettings::mpdHostChanged, this, &GeneralTab::showPasswordOfServer);
    connect(settings, &AppSettings::mpdPortChanged, this, &GeneralTab::showPasswordOfServer);
    rows->addLayout(form);
    m_passwordNote = runOnlyNote(QStringLiteral("passwordRunOnlyNote"));
    rows->addWidget(m_passwordNote);

    auto *testRow = new QHBoxLayout;
    auto *test = new QPushButton(QStringLiteral("Test connection"));
    test->setObjectName(QStringLiteral("testConnectionButton"));
    connect(test, &QPushButton::clicked, this, &GeneralTab::testConnection);
    // The button keeps its size and place whether an outcome shows beside it or not, so a second press
    // lands where the first did.
    test->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    testRow->addWidget(test);
    // Only the failure look is given, as a red cross-mark symbol.
    m_testOutcome = new OutcomeLine(
        {.failureSymbol = QStringLiteral("xmark.circle.fill"), .failureColor = SystemColor::Red},
        QStringLiteral("testResultLabel"));
    m_testOutcome->setObjectName(QStringLiteral("testOutcome"));
    testRow->addWidget(m_testOutcome, 1);
    testRow->addStretch();
    rows->addLayout(testRow);

    m_remoteNote = new QWidget;
    m_remoteNote->setObjectName(QStringLiteral("remoteNote"));
    auto *note = bareRow(m_remoteNote, 6);
    auto *info = new SymbolLabel(QStringLiteral("info.circle"), TextStyle::Caption);
    info->setColor(SystemColor::Blue);
    note->addWidget(info);
    note->addWidget(
        caption(QStringLiteral("Remote MPD: playback and queue control work over the network. For cover "
                               "art, DR analysis and waveforms, mount the music library locally (NFS/SMB) "
                               "and set the path above."),
                SystemColor::Secondary),
        1);
    rows->addWidget(m_remoteNote);
}

QLineEdit *GeneralTab::addCredentialRow(QVBoxLayout *rows, const QString &label, const QString &placeholder,
                                        const QString &name, const QString &value)
{
    auto *row = new QHBoxLayout;
    auto *title = new TextLabel(label);
    // A fixed label width lines up the fields of all three credential rows.
    title->setFixedWidth(120);
    title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(title);
    QLineEdit *edit = field(name, value, placeholder);
    // Keys and secrets are masked like the password.
    edit->setEchoMode(QLineEdit::Password);
    row->addWidget(edit, 1);
    rows->addLayout(row);
    return edit;
}

void GeneralTab::buildApiSection()
{
    AppSettings *settings = AppSettings::shared();
    QVBoxLayout *rows = addSection(QStringLiteral("External APIs"), QStringLiteral("apiSection"));
    QLineEdit *lastfm = addCredentialRow(rows, QStringLiteral("Last.fm API Key"), QStringLiteral("API Key"),
                                         QStringLiteral("lastfmKeyField"), settings->lastfmApiKey());
    storeWhenFinished(lastfm, [](const QString &text) { AppSettings::shared()->setLastfmApiKey(text); });
    rows->addWidget(
        linkCaption(kLastfmPage, QStringLiteral("enriches artist data"), QStringLiteral("lastfmCaption")));
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    rows->addWidget(divider);
    QLineEdit *key = addCredentialRow(rows, QStringLiteral("Discogs Key"), QStringLiteral("Consumer Key"),
                                      QStringLiteral("discogsKeyField"), settings->discogsKey());
    storeWhenFinished(key, [](const QString &text) { AppSettings::shared()->setDiscogsKey(text); });
    QLineEdit *secret =
        addCredentialRow(rows, QStringLiteral("Discogs Secret"), QStringLiteral("Consumer Secret"),
                         QStringLiteral("discogsSecretField"), settings->discogsSecret());
    storeWhenFinished(secret, [](const QString &text) { AppSettings::shared()->setDiscogsSecret(text); });
    rows->addWidget(
        linkCaption(kDiscogsPage, QStringLiteral("physical edition data"), QStringLiteral("discogsCaption")));
    m_keysNote = runOnlyNote(QStringLiteral("keysRunOnlyNote"));
    rows->addWidget(m_keysNote);
    // A change in credential storage can show or hide both run-only notes, so the view is
    // recomputed.
    connect(settings, &AppSettings::credentialStorageChanged, this, &GeneralTab::updateView);
}

TextLabel *GeneralTab::runOnlyNote(const QString &name)
{
    return caption(QStringLiteral("No secret service is available: what you enter here is kept for this run "
                                  "only and must be entered again after a restart."),
                   SystemColor::Orange, name);
}

void GeneralTab::storeWhenFinished(QLineEdit *edit, std::function<void(const QString &)> store)
{
    // The lambdas look the entry up by index when they run, instead of holding a reference that
    // later push_back calls could invalidate.
    const std::size_t index = m_finishedFields.size();
    m_finishedFields.push_back({edit, std::move(store)});
    // textEdited fires only for user typing, not for setText, so text shown by
    // showPasswordOfServer never marks the field as edited.
    connect(edit, &QLineEdit::textEdited, this, [this, index] { m_finishedFields[index].edited = true; });
    connect(edit, &QLineEdit::editingFinished, this, [this, index] { storeFinishedEdit(index); });
}

void GeneralTab::storeFinishedEdit(std::size_t index)
{
    FinishedField &field = m_finishedFields[index];
    if (!field.edited)
        return;
    // The flag is cleared before storing, so a hide followed by destruction stores each edit only
    // once.
    field.edited = false;
    field.store(field.edit->text());
    updateView();
}

void GeneralTab::storeFinishedEdits()
{
    for (std::size_t index = 0; index < m_finishedFields.size(); ++index)
        storeFinishedEdit(index);
}

void GeneralTab::showPasswordOfServer()
{
    // While the password field has focus, it is left alone so that text being typed is not
    // replaced.
    if (!m_passwordField || m_passwordField->hasFocus())
        return;
    const QString password = AppSettings::shared()->mpdPassword();
    // Setting the text only on a difference leaves an unchanged field's cursor and undo history
    // intact.
    if (m_passwordField->text() != password)
        m_passwordField->setText(password);
}

void GeneralTab::buildMaintenanceSections()
{
    QVBoxLayout *conf = addSection(QStringLiteral("mpd.conf"), QStringLiteral("mpdConfSection"));
    m_mpdConfSection = new MpdConfSection;
    conf->addWidget(m_mpdConfSection);
    // The section's box is found by the name given to addSection, so updateView can hide it while
    // no configuration is known.
    m_mpdConfBox = findChild<QWidget *>(QStringLiteral("mpdConfSection"));
    QVBoxLayout *maintenance =
        addSection(QStringLiteral("Maintenance"), QStringLiteral("maintenanceSection"));
    m_maintenance = new MaintenanceSection;
    maintenance->addWidget(m_maintenance);
}

void GeneralTab::storeMusicPath(const QString &text)
{
    AppSettings::shared()->setMusicLibraryPath(MPDConfSyntax::expandTilde(text));
}

void GeneralTab::chooseFolder()
{
    const std::optional<QString> chosen = FolderChooser::choose(
        this, QStringLiteral("Select"), {}, MPDConfSyntax::expandTilde(m_musicField->text()));
    if (!chosen)
        return;
    // setText does not emit textEdited, so the chosen path is stored explicitly.
    m_musicField->setText(*chosen);
    storeMusicPath(*chosen);
}

GeneralTab::~GeneralTab()
{
    // Edits still pending when the tab is destroyed are stored rather than lost.
    storeFinishedEdits();
}

void GeneralTab::hideEvent(QHideEvent *event)
{
    // Pending edits are stored before the base class handles the hide.
    storeFinishedEdits();
    SettingsForm::hideEvent(event);
}

void GeneralTab::showEvent(QShowEvent *event)
{
    SettingsForm::showEvent(event);
    // The configuration is detected again on each show, so the library caption and the mpd.conf
    // section follow changes to the file.
    const MPDConf conf = MPDConfFile::detectFromMPDConf();
    m_detectedConf = conf.confPath;
    m_mpdConf = conf;
    m_mpdConfSection->setConf(conf);
    m_maintenance->refreshPlan();
    updateView();
}

void GeneralTab::updateView()
{
    // Remoteness is judged from the host field as typed, which is also the host already stored.
    const bool remote = MpdHost::isRemote(m_hostField->text());
    m_libraryCaption->setText(libraryCaption(remote, m_detectedConf));
    m_libraryCaption->setColor(remote ? SystemColor::Secondary
                                      : (m_detectedConf ? SystemColor::Green : SystemColor::Tertiary));
    m_remoteNote->setVisible(remote);
    m_mpdConfBox->setVisible(m_mpdConf.has_value());
    const bool runOnly = AppSettings::credentialsKeptForThisRunOnly();
    m_passwordNote->setVisible(runOnly);
    m_keysNote->setVisible(runOnly);
    if (m_testResult)
        m_testOutcome->showOutcome(m_testResult->success, m_testResult->message);
    else
        m_testOutcome->hide();
}

void GeneralTab::testConnection()
{
    // A test is run with what the fields show, so what was typed is stored first.
    storeFinishedEdits();
    m_testResult.reset();
    // The number is taken before the port is checked, so even an invalid port supersedes a test
    // still running.
    const int number = ++m_newestTest;
    const std::optional<quint16> port = PortNumber::parse(m_portField->text());
    if (!port) {
        // An invalid port fails at once without contacting a server, and testFinished still fires
        // so that a waiter sees the test end.
        m_testResult = TestResult{false, PortNumber::rangeMessage()};
        updateView();
        Q_EMIT testFinished();
        return;
    }
    updateView();
    runTest(m_hostField->text(), *port, number);
}

void GeneralTab::forgetTestResult()
{
    // A test still under way was asked of the fields as they were: its outcome is dropped too.
    ++m_newestTest;
    m_testResult.reset();
    updateView();
}

QCoro::Task<> GeneralTab::runTest(QString host, quint16 port, int number)
{
    QPointer<GeneralTab> self(this);
    // The stored password goes only to the server it was stored for.
    const MPDConnectionTest::Report report =
        co_await MPDConnectionTest::run(host, port, *AppSettings::shared());
    if (!self)
        co_return;
    // Only the newest test updates the view, but testFinished fires for every test that ends while
    // the tab exists.
    if (number == self->m_newestTest) {
        self->m_testResult = TestResult{report.connected(), report.text};
        self->updateView();
    }
    Q_EMIT self->testFinished();
}
