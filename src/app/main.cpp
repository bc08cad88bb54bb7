#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quenlark"));
    QApplication::setApplicationName(QStringLiteral("Quenlark"));
    QApplication::setApplicationVersion(QStringLiteral(QUENLARK_VERSION));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quenlark"));
    window.setMinimumSize(600, 500);
    window.resize(900, 700);
    auto *placeholder = new QLabel(QStringLiteral("Quenlark"), &window);
    placeholder->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(placeholder);
    window.show();
    return app.exec();
}
