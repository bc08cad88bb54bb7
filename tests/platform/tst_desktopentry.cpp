/*
 * Checks that the install-desktop-entry script writes a desktop entry making Quenlark the handler
 * of its own link scheme, that it refuses a program path it cannot quote, and that
 * SchemeHandler::open either reports a missing handler or passes the link to an installed one.
 * initTestCase points XDG_DATA_HOME at a temporary folder that every test then shares. The slots
 * run in declaration order, so the missing-scanner test runs before any velmora.desktop exists.
 * run and readFile give the exit code, output and file text that the checks compare.
 */
#include "platform/SchemeHandler.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QCoroTask>

namespace {

// Outcome of one program run; the defaults (-1 and no output) are what run returns when the
// program does not finish.
struct Run {
    int exitCode = -1;
    QByteArray output;
};

// Merges standard output and error into one stream and waits up to test::kProcessWait; a program
// that fails to start or times out yields the default Run.
Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(test::kProcessWait))
        return {};
    return {process.exitCode(), process.readAll()};
}

QString installScript()
{
    // QUENLARK_SOURCE_DIR is a string literal that is joined to the script path at compile time.
    return QStringLiteral(QUENLARK_SOURCE_DIR "/scripts/install-desktop-entry");
}

QString applications()
{
    // After initTestCase this folder lies inside the test's temporary directory.
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so the contains checks fail instead of the test
    // stopping.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stands in for the desktop's opener; setUrlHandler calls open by name, which is why it is a slot.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> links;
public Q_SLOTS:
    void open(const QUrl &url) { links << url; }
};

} // namespace

class DesktopEntryTest : public QObject {
    Q_OBJECT
    QTemporaryDir data;

private Q_SLOTS:
    void initTestCase()
    {
        // The keyring session may have set XDG_DATA_HOME: entries go to a folder of this test's own.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        qunsetenv("XDG_CURRENT_DESKTOP");
    }

    void theEntryMakesQuenlarkTheHandlerOfItsLinks()
    {
        // The space in the path forces quoting: the Exec check below expects the quoted path
        // followed by %u.
        const Run install = run(installScript(), {"/opt/Quen lark/bin/quenlark"});
        QVERIFY2(install.exitCode == 0, install.output.constData());

        const QString entry = applications() + "/quenlark.desktop";
        const QByteArray text = readFile(entry);
        QVERIFY2(text.contains("\nExec=\"/opt/Quen lark/bin/quenlark\" %u\n"), text.constData());
        QVERIFY(text.contains("\nMimeType=x-scheme-handler/quenlark;\n"));
        // When desktop-file-validate is not on PATH the check is skipped; when present it must
        // exit 0 and print nothing.
        const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
        if (!validate.isEmpty()) {
            const Run check = run(validate, {entry});
            QVERIFY2(check.exitCode == 0 && check.output.isEmpty(), check.output.constData());
        }
        QCOMPARE(SchemeHandler::registeredHandler("quenlark"), QStringLiteral("quenlark.desktop"));
        // XDG_CONFIG_HOME is not changed by this test, so mimeapps.list is read wherever the
        // environment puts it.
        QVERIFY(readFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list")
                    .contains("x-scheme-handler/quenlark=quenlark.desktop"));
    }

    void aProgramPathThatCannotBeQuotedIsRefused()
    {
        const QString entry = applications() + "/quenlark.desktop";
        // Removes the entry written by the previous test, so the existence check shows that the
        // refused run wrote nothing.
        QFile::remove(entry);
        const Run install = run(installScript(), {"/opt/$HOME/quenlark"});
        QCOMPARE(install.exitCode, 1);
        QVERIFY(!QFile::exists(entry));
    }

    void aMissingScannerIsReportedClearly()
    {
        // No velmora.desktop exists yet, so the error names the given application label and the
        // scheme.
        const Result<void> opened = QCoro::waitFor(
            SchemeHandler::open(QUrl("velmora://scan?server=http%3A%2F%2F127.0.0.1%3A18923&path=cover.jpg"),
                                "The pressing scanner"));
        QVERIFY(!opened.ok());
        QCOMPARE(
            opened.error(),
            QStringLiteral("The pressing scanner is not installed: no application opens velmora: links."));
    }

    void anInstalledScannerGetsTheLink()
    {
        QDir().mkpath(applications());
        QFile entry(applications() + "/velmora.desktop");
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Scanner\nExec=/bin/true %u\n"
                    "MimeType=x-scheme-handler/velmora;\n");
        entry.close();
        // xdg-mime records the entry as the default for the scheme, which registeredHandler then
        // reports.
        QCOMPARE(run("xdg-mime", {"default", "velmora.desktop", "x-scheme-handler/velmora"}).exitCode, 0);
        QCOMPARE(SchemeHandler::registeredHandler("velmora"), QStringLiteral("velmora.desktop"));

        // Without a display there is no desktop opener; the link is taken where the desktop would get it.
        LinkCatcher catcher;
        // Routes openUrl calls for velmora links to catcher; the handler is unset before catcher
        // goes out of scope.
        QDesktopServices::setUrlHandler("velmora", &catcher, "open");
        const QUrl url("velmora://"
                       "identify?server=http%3A%2F%2F127.0.0.1%3A18923&path=cover.jpg&album=%2Fm%2FA%20B&"
                       "callback=quenlark");
        const Result<void> opened = QCoro::waitFor(SchemeHandler::open(url, "The pressing scanner"));
        QDesktopServices::unsetUrlHandler("velmora");
        QVERIFY2(opened.ok(), qPrintable(opened.error()));
        // The link arrives exactly once and unchanged, percent-encoded query included.
        QCOMPARE(catcher.links, QList<QUrl>{url});
    }
};

QUENLARK_TEST_MAIN(DesktopEntryTest)
#include "tst_desktopentry.moc"
