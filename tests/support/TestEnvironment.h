#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace test {

// Points HOME and the XDG folders at a private temporary folder for the life of the test process, so
// no test reads or writes the real home folder, and gives the process secret-service entries of its own
// (service "Quenlark-test-<pid>"). Made before the application object.
class TestEnvironment {
public:
    TestEnvironment();
    QString home() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// The folder for generated test data that lives as long as the build tree (e.g. the test library).
QString dataDir();

} // namespace test

// Like QTEST_MAIN, with a private home folder and Quenlark's application names.
#define QUENLARK_TEST_MAIN(TestObject)                                                                       \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        test::TestEnvironment environment;                                                                   \
        QApplication app(argc, argv);                                                                        \
        QApplication::setOrganizationName(QStringLiteral("Quenlark"));                                       \
        QApplication::setApplicationName(QStringLiteral("Quenlark"));                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
