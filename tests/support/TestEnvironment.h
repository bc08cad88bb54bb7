#pragma once

// The application object a test program makes: a test of the views needs QApplication, one of the desktop's
// facilities (colours, symbols, the session bus) QGuiApplication, every other QCoreApplication. The build
// chooses per floor (QUENLARK_TEST_WIDGETS, QUENLARK_TEST_GUI).
#if defined(QUENLARK_TEST_WIDGETS)
#include "ui/kit/FocusCue.h"
#include <QApplication>
#define QUENLARK_TEST_APPLICATION QApplication
// The views are tested in the program's own style.
#define QUENLARK_TEST_STYLE() QApplication::setStyle(FocusCue::style())
#elif defined(QUENLARK_TEST_GUI)
#include <QGuiApplication>
#define QUENLARK_TEST_APPLICATION QGuiApplication
#define QUENLARK_TEST_STYLE()
#else
#include <QCoreApplication>
#define QUENLARK_TEST_APPLICATION QCoreApplication
#define QUENLARK_TEST_STYLE()
#endif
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

// Where a test puts a system-wide MPD configuration of its own: the program looks there in place of
// /etc/mpd.conf (TestEnvironment sees to it). No file is there unless the test writes one.
QString systemMpdConf();
// Writes that file (with its folder), as a machine with Debian's mpd package has one; the test removes it.
void writeSystemMpdConf(const QByteArray &text);

// The folder for generated test data that lives as long as the build tree (e.g. the test library).
QString dataDir();

} // namespace test

// The body of a test program's main(): like QTEST_MAIN's, with a private home folder, Quenlark's application
// names and the floor's application object.
#define QUENLARK_TEST_RUN(TestObject)                                                                        \
    test::TestEnvironment environment;                                                                       \
    QUENLARK_TEST_APPLICATION app(argc, argv);                                                               \
    QCoreApplication::setOrganizationName(QStringLiteral("Quenlark"));                                       \
    QCoreApplication::setApplicationName(QStringLiteral("Quenlark"));                                        \
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);                                                   \
    QUENLARK_TEST_STYLE();                                                                                   \
    TestObject tc;                                                                                           \
    QTEST_SET_MAIN_SOURCE_PATH                                                                               \
    return QTest::qExec(&tc, argc, argv);

// Like QTEST_MAIN, as QUENLARK_TEST_RUN runs it.
#define QUENLARK_TEST_MAIN(TestObject)                                                                       \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        QUENLARK_TEST_RUN(TestObject)                                                                        \
    }

// The same, for a test that starts copies of its own program as children: started as
// "<program> <childFlag> <argument>", the program runs childMain(argc, argv) instead of the tests.
#define QUENLARK_TEST_MAIN_WITH_CHILD(TestObject, childFlag, childMain)                                      \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        if (argc == 3 && qstrcmp(argv[1], childFlag) == 0)                                                   \
            return childMain(argc, argv);                                                                    \
        QUENLARK_TEST_RUN(TestObject)                                                                        \
    }
