/*
 * Drives MpdOutputList against a fake MPD: load() asks for "outputs" and replaces the list, and
 * toggle() sends "toggleoutput" and then loads again. Each data row first loads two outputs, then
 * loads once more with that row's reply and checks the names left, the one changed signal and
 * whether loadError is set. A refusal reads as no outputs with no error, while a connection cut
 * off mid-reply keeps the earlier outputs and sets an error.
 */
#include "player/MpdOutputList.h"
#include "support/FakeMpd.h"
#include "support/TestEnvironment.h"
#include "support/UseMpd.h"

#include <QCoroTask>
#include <QSignalSpy>

using test::FakeMpd;

namespace {

// Two outputs in MPD's key and value reply, the second one disabled, closed by OK.
const QByteArray kTwoOutputs = "outputid: 0\noutputname: DAC\nplugin: alsa\noutputenabled: 1\n"
                               "outputid: 1\noutputname: FIFO\nplugin: fifo\noutputenabled: 0\nOK\n";

} // namespace

// What one load leaves behind, for the reply MPD gives to "outputs".
struct LoadRow {
    FakeMpd::Reply reply;
    QStringList names;   // the outputs afterwards, after a first load that listed DAC and FIFO
    bool failed = false; // loadError() is set
};
Q_DECLARE_METATYPE(LoadRow)

class MpdOutputListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aLoadShowsWhatMpdReports_data()
    {
        QTest::addColumn<LoadRow>("row");
        QTest::newRow("outputs") << LoadRow{FakeMpd::Reply::text(kTwoOutputs), {"DAC", "FIFO"}, false};
        QTest::newRow("none") << LoadRow{FakeMpd::Reply::text("OK\n"), {}, false};
        QTest::newRow("refused reads as none")
            << LoadRow{FakeMpd::Reply::text("ACK [4@0] {outputs} you don't have permission\n"), {}, false};
        QTest::newRow("closed early keeps the last outputs")
            << LoadRow{FakeMpd::Reply::thenClose("outputid: 0\n"), {"DAC", "FIFO"}, true};
    }
    void aLoadShowsWhatMpdReports()
    {
        QFETCH(LoadRow, row);
        FakeMpd mpd;
        test::useMpd(mpd);
        MpdOutputList list;
        // A fresh list counts as loading until its first load has finished.
        QVERIFY(list.isLoading());
        mpd.setReply(QStringLiteral("outputs"), kTwoOutputs);
        QCoro::waitFor(list.load());
        QCOMPARE(list.outputs().size(), 2);

        mpd.setReply(QStringLiteral("outputs"), row.reply);
        QSignalSpy changed(&list, &MpdOutputList::changed);
        QCoro::waitFor(list.load());
        // Each load emits changed exactly once, whether it succeeded, found nothing or failed.
        QCOMPARE(changed.count(), 1);
        QStringList names;
        for (const MPDClient::AudioOutput &output : list.outputs())
            names << output.name;
        QCOMPARE(names, row.names);
        QCOMPARE(list.loadError().has_value(), row.failed);
        if (row.failed)
            QVERIFY(list.loadError()->startsWith(QStringLiteral("Cannot connect to MPD: ")));
        QVERIFY(!list.isLoading());
    }

    void aSwitchFlipsTheOutputAndLoadsAgain()
    {
        FakeMpd mpd;
        test::useMpd(mpd);
        mpd.setReply(QStringLiteral("outputs"), kTwoOutputs);
        MpdOutputList list;
        QSignalSpy toggled(&list, &MpdOutputList::toggleFinished);
        QCoro::waitFor(list.toggle(1));
        QCOMPARE(toggled.count(), 1);
        // The toggle names the output by its id and is followed at once by a fresh "outputs" load.
        QCOMPARE(mpd.allLines(), QStringList({"toggleoutput 1", "outputs"}));
        QCOMPARE(list.outputs().size(), 2);
    }
};

QUENLARK_TEST_MAIN(MpdOutputListTest)
#include "tst_mpdoutputlist.moc"
