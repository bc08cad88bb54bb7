#include "ui/settings/GeneralTab.h"

#include "core/MPDConfSyntax.h"
#include "core/MPDConnectionTest.h"
#include "core/PortNumber.h"
#include "platform/WebLink.h"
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
    TextLabel *label = SettingsForm::caption({}, SystemColor::Tertiary, name);
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("Get at <a href=\"%1\">%1</a> \u2014 %2")
                       .arg(url.toHtmlEscaped(), what.toHtmlEscaped()));
    QObject::connect(label, &QLabel::linkActivated, label,
                     [](const QString &link) { WebLink::open(QUrl(link)); });
    return label;
}

} // namespace

GeneralTab::GeneralTab(QWidget *parent) : SettingsForm(parent)
{
    buildLibrarySection();
    buildConnectionSection();
    buildApiSection();
    buildMaintenanceSections();
    updateView();
}

bool GeneralTab::isRemote(const QString &host)
{
    const QString lower = host.toLower();
    if (lower.isEmpty())
        return false;
    return lower != QLatin1String("localhost") && lower != QLatin1String("127.0.0.1") &&
           lower != QLatin1String("::1");
}

QString GeneralTab::libraryCaption(bool remote, const std::optional<QString> &detectedConf)
{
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
    connect(m_hostField, &QLineEdit::textEdited, this, [this](const QString &text) {
        AppSettings::shared()->setMpdHost(text);
        updateView();
    });
    form->addRow(QStringLiteral("Host"), m_hostField);
    m_portField = field(QStringLiteral("portField"), QString::number(settings->mpdPort()));
    connect(m_portField, &QLineEdit::textEdited, this, [](const QString &text) {
        if (const std::optional<quint16> port = PortNumber::parse(text))
            AppSettings::shared()->setMpdPort(*port);
    });
    form->addRow(QStringLiteral("Port"), m_portField);
    QLineEdit *password = field(QStringLiteral("passwordField"), settings->mpdPassword());
    password->setEchoMode(QLineEdit::Password);
    connect(password, &QLineEdit::textEdited, this,
            [](const QString &text) { AppSettings::shared()->setMpdPassword(text); });
    form->addRow(QStringLiteral("Password (optional)"), password);
    rows->addLayout(form);

    auto *testRow = new QHBoxLayout;
    auto *test = new QPushButton(QStringLiteral("Test connection"));
    test->setObjectName(QStringLiteral("testConnectionButton"));
    connect(test, &QPushButton::clicked, this, &GeneralTab::testConnection);
    testRow->addWidget(test);
    m_testOutcome = new OutcomeLine(
        {.failureSymbol = QStringLiteral("xmark.circle.fill"), .failureColor = SystemColor::Red},
        QStringLiteral("testResultLabel"));
    m_testOutcome->setObjectName(QStringLiteral("testOutcome"));
    testRow->addWidget(m_testOutcome, 1);
    rows->addLayout(testRow);

    m_remoteNote = new QWidget;
    m_remoteNote->setObjectName(QStringLiteral("remoteNote"));
    auto *note = new QHBoxLayout(m_remoteNote);
    note->setContentsMargins(0, 0, 0, 0);
    note->setSpacing(6);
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
    title->setFixedWidth(120);
    title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(title);
    QLineEdit *edit = field(name, value, placeholder);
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
    connect(lastfm, &QLineEdit::textEdited, this,
            [](const QString &text) { AppSettings::shared()->setLastfmApiKey(text); });
    rows->addWidget(
        linkCaption(kLastfmPage, QStringLiteral("enriches artist data"), QStringLiteral("lastfmCaption")));
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    rows->addWidget(divider);
    QLineEdit *key = addCredentialRow(rows, QStringLiteral("Discogs Key"), QStringLiteral("Consumer Key"),
                                      QStringLiteral("discogsKeyField"), settings->discogsKey());
    connect(key, &QLineEdit::textEdited, this,
            [](const QString &text) { AppSettings::shared()->setDiscogsKey(text); });
    QLineEdit *secret =
        addCredentialRow(rows, QStringLiteral("Discogs Secret"), QStringLiteral("Consumer Secret"),
                         QStringLiteral("discogsSecretField"), settings->discogsSecret());
    connect(secret, &QLineEdit::textEdited, this,
            [](const QString &text) { AppSettings::shared()->setDiscogsSecret(text); });
    rows->addWidget(
        linkCaption(kDiscogsPage, QStringLiteral("physical edition data"), QStringLiteral("discogsCaption")));
}

void GeneralTab::buildMaintenanceSections()
{
    QVBoxLayout *conf = addSection(QStringLiteral("mpd.conf"), QStringLiteral("mpdConfSection"));
    m_mpdConfSection = new MpdConfSection;
    conf->addWidget(m_mpdConfSection);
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
    const std::optional<QString> chosen = FolderChooser::choose(this, QStringLiteral("Select"));
    if (!chosen)
        return;
    m_musicField->setText(*chosen);
    storeMusicPath(*chosen);
}

void GeneralTab::showEvent(QShowEvent *event)
{
    SettingsForm::showEvent(event);
    const AppSettings::MPDConf conf = AppSettings::detectFromMPDConf();
    m_detectedConf = conf.confPath;
    m_mpdConf = conf;
    m_mpdConfSection->setConf(conf);
    m_maintenance->refreshPlan();
    updateView();
}

void GeneralTab::updateView()
{
    const bool remote = isRemote(m_hostField->text());
    m_libraryCaption->setText(libraryCaption(remote, m_detectedConf));
    m_libraryCaption->setColor(remote ? SystemColor::Secondary
                                      : (m_detectedConf ? SystemColor::Green : SystemColor::Tertiary));
    m_remoteNote->setVisible(remote);
    m_mpdConfBox->setVisible(m_mpdConf.has_value());
    if (m_testResult)
        m_testOutcome->showOutcome(m_testResult->success, m_testResult->message);
    else
        m_testOutcome->hide();
}

void GeneralTab::testConnection()
{
    m_testResult.reset();
    const int number = ++m_newestTest;
    const std::optional<quint16> port = PortNumber::parse(m_portField->text());
    if (!port) {
        m_testResult = TestResult{false, PortNumber::rangeMessage()};
        updateView();
        Q_EMIT testFinished();
        return;
    }
    updateView();
    runTest(m_hostField->text(), *port, number);
}

QCoro::Task<> GeneralTab::runTest(QString host, quint16 port, int number)
{
    QPointer<GeneralTab> self(this);
    // The password field stores what the user typed, so the stored password is the one on screen.
    const QString password = AppSettings::shared()->mpdPassword();
    const MPDConnectionTest::Outcome outcome = co_await MPDConnectionTest::run(host, port, password);
    if (!self)
        co_return;
    if (number == self->m_newestTest) {
        self->m_testResult =
            TestResult{outcome == MPDConnectionTest::Outcome::Connected, MPDConnectionTest::text(outcome)};
        self->updateView();
    }
    Q_EMIT self->testFinished();
}
