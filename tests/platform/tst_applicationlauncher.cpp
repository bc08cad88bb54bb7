/*
 * Tests ApplicationLauncher, which starts outside programs on folders: the program behind
 * openInPicard, an analysis program given by name or path, and the desktop file manager.
 * initTestCase creates a bin folder under home and puts it at the front of PATH. Stub programs
 * installed there record the arguments they were started with, which the tests read back. Every
 * failure must come back as a Result whose message names what could not be run, or says none was
 * set.
 */
#include "platform/ApplicationLauncher.h"
#include "support/ProgramStub.h"
#include "support/TestEnvironment.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrl>

namespace {

// Stubs are installed here; initTestCase puts this folder first on PATH so lookups by bare name
// find them.
QString binDir()
{
    return QDir::home().filePath(QStringLiteral("bin"));
}

} // namespace

class TestApplicationLauncher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(binDir()));
        // Prepending lets a stub shadow any real program of the same name, for this process and
        // the processes it starts.
        qputenv("PATH", (binDir() + QLatin1Char(':') + qEnvironmentVariable("PATH")).toUtf8());
    }

    void picardGetsTheFolder()
    {
        // An empty path from installProgramStub means the stub could not be installed.
        QVERIFY(!test::installProgramStub(binDir(), QStringLiteral("picard")).isEmpty());
        const QString folder = QStringLiteral("/music/Aurora Fields/Northern Lights");
        const Result<void> started = ApplicationLauncher::openInPicard(folder);
        QVERIFY2(started.ok(), qPrintable(started.error()));
        // The stub may not have run when the call returns, so QTRY_COMPARE polls; the folder must
        // arrive as one argument despite its spaces.
        QTRY_COMPARE(test::programStubArguments(QStringLiteral("picard")), QStringList{folder});
        // Removing the stub leaves the next slot with no such program on PATH.
        QVERIFY(QFile::remove(binDir() + QStringLiteral("/picard")));
    }

    // Relies on the previous slot having removed the stub.
    void withoutPicardItSaysSo()
    {
        const Result<void> started = ApplicationLauncher::openInPicard(QStringLiteral("/music/A"));
        QVERIFY(!started.ok());
        QVERIFY(started.error().contains(QStringLiteral("Picard")));
    }

    void theAnalysisApplicationGetsThePathsInOrder_data()
    {
        QTest::addColumn<bool>("byPath");
        QTest::newRow("by name on the PATH") << false;
        QTest::newRow("by path") << true;
    }

    void theAnalysisApplicationGetsThePathsInOrder()
    {
        QFETCH(bool, byPath);
        const QString path = test::installProgramStub(binDir(), QStringLiteral("ostrelin"));
        // Clears the arguments left by the previous data row so the comparison sees only this run.
        test::clearProgramStubArguments(QStringLiteral("ostrelin"));
        // B comes before A, so a launcher that sorted the folders would fail the comparison.
        const QStringList folders{QStringLiteral("/music/B edition"), QStringLiteral("/music/A edition")};
        const Result<void> started = ApplicationLauncher::openInAnalysisApplication(
            byPath ? path : QStringLiteral("ostrelin"), folders);
        QVERIFY2(started.ok(), qPrintable(started.error()));
        QTRY_COMPARE(test::programStubArguments(QStringLiteral("ostrelin")), folders);
    }

    void anAnalysisApplicationThatCannotRunIsReported_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("named");
        // The message must contain at least the file name of what was asked for; with nothing set
        // it must say so instead.
        QTest::newRow("missing name") << "no-such-analyser"
                                      << "no-such-analyser";
        QTest::newRow("missing path") << "/nowhere/analyser"
                                      << "analyser";
        QTest::newRow("not executable") << "plain-file"
                                        << "plain-file";
        QTest::newRow("none set") << ""
                                  << "No analysis application";
    }

    void anAnalysisApplicationThatCannotRunIsReported()
    {
        QFETCH(QString, program);
        QFETCH(QString, named);
        // This row needs a real file on PATH that cannot be run, so the stub is installed with its
        // last argument false.
        if (program == QStringLiteral("plain-file"))
            program = test::installProgramStub(binDir(), program, false);
        const Result<void> started =
            ApplicationLauncher::openInAnalysisApplication(program, {QStringLiteral("/music/A")});
        QVERIFY(!started.ok());
        QVERIFY2(started.error().contains(named), qPrintable(started.error()));
    }

    void theFileManagerIsAskedForTheFolder()
    {
        test::UrlRecorder catcher;
        // Sending file URLs to the recorder captures the URL instead of opening a real file
        // manager; the handler is unset right after so it affects nothing later.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        const Result<void> shown =
            ApplicationLauncher::showInFileManager(QStringLiteral("/music/Café Sessions"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(shown.ok());
        // The folder must arrive as a local-file URL with its accented character intact.
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/music/Café Sessions"))});
    }
};

QUENLARK_TEST_MAIN(TestApplicationLauncher)
#include "tst_applicationlauncher.moc"
