#include "ui/app/QuenlarkApp.h"

#include <QApplication>
#include <QUrl>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QuenlarkApp::configure(application);

    QuenlarkApp app;
    app.launch();
    // The desktop hands "quenlark:" URLs over as arguments.
    const QStringList arguments = application.arguments().mid(1);
    for (const QString &argument : arguments) {
        const QUrl url(argument);
        if (url.isValid() && !url.scheme().isEmpty())
            app.openUrl(url);
    }
    return application.exec();
}
