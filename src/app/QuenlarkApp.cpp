#include "app/QuenlarkApp.h"

#include "platform/SystemColors.h"
#include "ui/window/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>

QuenlarkApp::QuenlarkApp(QObject *parent)
    : QObject(parent)
    , m_newWindow(new QAction(tr("New Window"), this))
    , m_settings(new QAction(tr("Settings…"), this))
    , m_about(new QAction(tr("About Quenlark"), this))
    , m_quit(new QAction(tr("Quit"), this))
{
    m_newWindow->setShortcut(QKeySequence::New);
    m_settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_settings->setMenuRole(QAction::PreferencesRole);
    m_about->setMenuRole(QAction::AboutRole);
    m_quit->setShortcut(QKeySequence::Quit);
    m_quit->setMenuRole(QAction::QuitRole);
    connect(m_newWindow, &QAction::triggered, this, [this] { newMainWindow(); });
    connect(m_settings, &QAction::triggered, this, [this] { showSettings(); });
    connect(m_about, &QAction::triggered, this, [this] { showAbout(); });
    connect(m_quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);
}

QuenlarkApp::~QuenlarkApp()
{
    for (const QPointer<MainWindow> &window : std::as_const(m_windows))
        delete window.data();
    delete m_settingsWindow.data();
}

void QuenlarkApp::configure(QApplication &application)
{
    application.setOrganizationName(QStringLiteral("Quenlark"));
    application.setApplicationName(QStringLiteral("Quenlark"));
    application.setApplicationDisplayName(QStringLiteral("Quenlark"));
    application.setApplicationVersion(QStringLiteral(QUENLARK_VERSION));
    application.setDesktopFileName(QStringLiteral("quenlark"));
}

void QuenlarkApp::launch()
{
    newMainWindow();
}

MainWindow *QuenlarkApp::newMainWindow()
{
    auto *window = new MainWindow(this);
    m_windows.removeAll(nullptr);
    m_windows.append(window);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QList<MainWindow *> QuenlarkApp::mainWindows() const
{
    QList<MainWindow *> windows;
    for (const QPointer<MainWindow> &window : m_windows) {
        if (window)
            windows.append(window);
    }
    return windows;
}

QWidget *QuenlarkApp::showSettings()
{
    if (!m_settingsWindow) {
        // The settings window: one for the whole application, kept until the application ends.
        m_settingsWindow = new QWidget(nullptr, Qt::Window);
        m_settingsWindow->setObjectName(QStringLiteral("settingsWindow"));
        m_settingsWindow->setWindowTitle(tr("Settings"));
        m_settingsWindow->resize(600, 450);
    }
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
    return m_settingsWindow;
}

QuenlarkApp::AboutOptions QuenlarkApp::aboutOptions()
{
    const QString version = QCoreApplication::applicationVersion();
    return {
        QStringLiteral("Quenlark"),
        version.isEmpty() ? QStringLiteral("Unknown") : version,
        QStringLiteral("1"),
        QStringLiteral("A music player for people who care about editions.\n"
                       "\n"
                       "Bitperfect MPD playback with collector-grade metadata.\n"
                       "Browse by label, producer, engineer, edition and format.\n"
                       "\n"
                       "Built with Qt, MPD, MusicBrainz, Discogs, Last.fm and Wikipedia.\n"
                       "\n"
                       "https://quenlark.app"),
    };
}

QMessageBox *QuenlarkApp::showAbout()
{
    const AboutOptions options = aboutOptions();
    auto *box = new QMessageBox;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("aboutBox"));
    box->setWindowTitle(tr("About %1").arg(options.applicationName));
    box->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    box->setTextFormat(Qt::RichText);
    const QString secondary = SystemColors::color(SystemColor::Secondary).name(QColor::HexArgb);
    box->setText(QStringLiteral("<h3>%1</h3><p>Version %2 (%3)</p>")
                     .arg(options.applicationName.toHtmlEscaped(), options.applicationVersion.toHtmlEscaped(),
                          options.version.toHtmlEscaped()));
    box->setInformativeText(QStringLiteral("<p style=\"font-size:11px; color:%1\">%2</p>")
                                .arg(secondary, options.credits.toHtmlEscaped().replace(
                                                    QLatin1Char('\n'), QStringLiteral("<br>"))));
    box->setStandardButtons(QMessageBox::Close);
    box->setModal(false);
    box->show();
    return box;
}

void QuenlarkApp::openUrl(const QUrl &url)
{
    Q_EMIT urlReceived(url);
}
