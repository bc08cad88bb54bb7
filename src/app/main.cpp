#include "app/CoreInterfaces.h"
#include "app/QuenlarkApp.h"
#include "app/StartupTrace.h"
#include "player/UrlIntake.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QUrl>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    StartupTrace::installIfAsked();
    QuenlarkApp::configure(application);
    CoreInterfaces::install();

    // The desktop hands "quenlark:" links over as arguments. A launch while Quenlark already runs
    // passes them to the running process and ends before it opens a window or polls MPD.
    UrlIntake intake;
    switch (intake.start(application.arguments())) {
    case UrlIntake::Launch::Forwarded:
        return 0;
    case UrlIntake::Launch::Refused:
        return 1;
    case UrlIntake::Launch::Primary:
        break;
    }

    QuenlarkApp app;
    QObject::connect(&app, &QuenlarkApp::urlReceived, &intake,
                     [](const QUrl &url) { UrlIntake::handle(url.toString(QUrl::FullyEncoded)); });
    QObject::connect(&intake, &UrlIntake::activationRequested, &app, [&app] {
        const QList<MainWindow *> windows = app.mainWindows();
        if (windows.isEmpty()) {
            app.newMainWindow();
            return;
        }
        windows.last()->show();
        windows.last()->raise();
        windows.last()->activateWindow();
    });
    app.launch();
    return application.exec();
}
