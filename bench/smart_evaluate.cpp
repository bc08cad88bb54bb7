// The smart-playlist tab over a large library.
//
// 1. Evaluates a three-rule playlist over 100,000 generated tracks on the thread pool, as the tab does
//    (goal: 100 ms).
// 2. Types a value into the tab's rule editor, one character every 40 ms, while a 1 ms timer on the GUI
//    thread records the longest gap between its ticks: the longest stall a keystroke causes (goal: 16 ms).
// 3. With an MPD given (bench/big_library_mpd.sh start DIR prints its address), "Play All" of the first
//    10,000 songs of its library (goal: 2 s). The MPD's queue is cleared and playback stopped afterwards.
//
//   smart_evaluate [host port]
//
// Runs under the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "PrivateHome.h"
#include "SyntheticLibrary.h"
#include "ThreadCpuClock.h"
#include "core/WorkPool.h"

#include "core/AppSettings.h"
#include "core/MPDClient.h"
#include "core/SmartPlaylist.h"
#include "core/SmartPlaylistStore.h"
#include "player/PlayerViewModel.h"
#include "ui/smart/SmartPlaylistEditor.h"
#include "ui/smart/SmartPlaylistView.h"
#include "ui/smart/SmartRuleEditor.h"
#include "ui/smart/SmartRuleRow.h"

#include <QApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kEvaluateGoalMs = 100.0;
constexpr double kStallGoalMs = 16.0;
constexpr double kPlayAllGoalMs = 2000.0;
constexpr int kTracks = 100000;
constexpr int kPlayAllFiles = 10000;

const char *const kGenres[] = {"Rock",      "Jazz",    "Classical", "Electronic",
                               "Post-Punk", "Hip-Hop", "Folk",      "Soul"};

// Albums of ten tracks by four-album artists over seventy years, with DR values and formats mixed.
QList<Album> generateLibrary(int tracks)
{
    bench::LibraryShape shape;
    shape.songs = tracks;
    shape.albumsPerArtist = 4;
    shape.songFile = [](const Album &album, int, int t, int) {
        return album.folder + (t % 3 ? QStringLiteral("/%1.flac") : QStringLiteral("/%1.mp3")).arg(t);
    };
    shape.eachAlbum = [](Album &album, int a) { album.label = QStringLiteral("Label %1").arg(a % 300); };
    shape.eachSong = [](Track &track, const Album &, int a, int, int n) {
        track.genre = QString::fromLatin1(kGenres[a % 8]) + QStringLiteral(" / ") +
                      QString::fromLatin1(kGenres[(a / 3) % 8]);
        track.date = QString::number(1950 + a % 70);
        track.dr = 4 + (n % 13);
        track.duration = 180 + n % 200;
    };
    return bench::generateLibrary(shape);
}

SmartPlaylist threeRules()
{
    SmartPlaylist playlist = SmartPlaylist::make();
    playlist.rules = {SmartRule::make(), SmartRule::make(), SmartRule::make()};
    playlist.rules[0].value = QStringLiteral("rock");
    playlist.rules[1].field = SmartField::Year;
    playlist.rules[1].op = SmartOperator::Between;
    playlist.rules[1].value = QStringLiteral("1965");
    playlist.rules[1].value2 = QStringLiteral("1995");
    playlist.rules[2].field = SmartField::DR;
    playlist.rules[2].op = SmartOperator::GreaterThan;
    playlist.rules[2].value = QStringLiteral("8");
    return playlist;
}

QCoro::Task<double> evaluateOnPool(SmartPlaylist playlist, QList<Album> albums, qsizetype *matched)
{
    QElapsedTimer timer;
    timer.start();
    QFuture<QList<Track>> evaluation =
        QtConcurrent::run(workPool(), [&] { return playlist.evaluate(albums, {}); });
    const QList<Track> results = co_await evaluation;
    *matched = results.size();
    co_return timer.nsecsElapsed() / 1e6;
}

// Types into the first rule's value field of a tab over the library and returns the longest GUI stall.
double longestStallWhileTyping(PlayerViewModel &vm)
{
    SmartPlaylistView view(&vm);
    view.resize(1000, 700);
    view.show();
    SmartPlaylistEditor *editor = view.editor();
    editor->newPlaylist();
    QLineEdit *field = view.ruleEditor()->ruleRows().first()->valueField();
    // The tab's first showing (the process's first fonts, the first layout) belongs to choosing the tab,
    // not to typing: it is over before the watch starts.
    QCoreApplication::processEvents();
    while (editor->evaluating())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    double cpuAtTick = threadCpuMs();
    double longestCpu = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        const double cpu = threadCpuMs();
        longestCpu = std::max(longestCpu, cpu - cpuAtTick);
        cpuAtTick = cpu;
    });
    ticker.start(1);

    const QString typed = QStringLiteral("electronic");
    QEventLoop loop;
    int next = 0;
    qint64 longestKeystroke = 0;
    qint64 longestPublication = 0;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        if (next == typed.size()) {
            if (!editor->evaluating())
                loop.quit();
            return;
        }
        const QString key = typed.mid(next++, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, key);
        const qint64 start = clock.nsecsElapsed();
        QCoreApplication::sendEvent(field, &press);
        longestKeystroke = std::max(longestKeystroke, clock.nsecsElapsed() - start);
    });
    // The work of showing an evaluation's results: from the end of the evaluation to the last of its
    // receivers (this one, connected last).
    qint64 published = 0;
    QObject::connect(editor, &SmartPlaylistEditor::evaluatingChanged, [&] {
        if (!editor->evaluating())
            published = clock.nsecsElapsed();
    });
    QObject::connect(editor, &SmartPlaylistEditor::resultsChanged, [&] {
        longestPublication = std::max(longestPublication, clock.nsecsElapsed() - published);
    });
    typist.start(40);
    last = clock.nsecsElapsed();
    longest = 0;
    cpuAtTick = threadCpuMs();
    loop.exec();
    std::printf("typed \"%s\": %lld evaluations, %lld tracks matched; longest keystroke %.2f ms, longest "
                "showing of results %.2f ms\n",
                qPrintable(field->text()), static_cast<long long>(editor->evaluations()),
                static_cast<long long>(editor->results().size()), longestKeystroke / 1e6,
                longestPublication / 1e6);
    std::printf("longest GUI-thread processor time between two ticks: %.2f ms (the stall less the waits for "
                "a core)\n",
                longestCpu);
    return longest / 1e6;
}

QCoro::Task<double> playAll(QString host, quint16 port, qsizetype *queued)
{
    const MPDClient mpd(host, port);
    const QString listing = QStringLiteral("find \"(file =~ \\\"\\\")\" window 0:%1").arg(kPlayAllFiles);
    const MPDClient::Reply reply = co_await mpd.send(listing);
    QStringList files;
    for (const QString &line : reply.lines) {
        if (line.startsWith(QLatin1String("file: ")))
            files << line.mid(6);
    }
    AppSettings::shared()->setMpdHost(host);
    AppSettings::shared()->setMpdPort(port);
    PlayerViewModel vm;
    QElapsedTimer timer;
    timer.start();
    co_await vm.enqueueAndPlayAll(files);
    const double ms = timer.nsecsElapsed() / 1e6;
    const MPDClient::Reply status = co_await mpd.send(QStringLiteral("status"));
    *queued = MPDClient::parseResponse(status.lines).value(QStringLiteral("playlistlength")).toLongLong();
    std::printf("files asked for: %lld\n", static_cast<long long>(files.size()));
    co_await mpd.send(QStringLiteral("stop"));
    co_await mpd.send(QStringLiteral("clear"));
    co_return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    // The playlists the tab saves go to a folder of their own, never to the user's.
    const bench::PrivateHome home;
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quenlark"));
    QCoreApplication::setApplicationName(QStringLiteral("Quenlark-bench"));
    const QStringList args = app.arguments();

    const QList<Album> library = generateLibrary(kTracks);
    bool met = true;

    double best = 1e300;
    qsizetype matched = 0;
    for (int run = 0; run < 5; ++run)
        best = std::min(best, QCoro::waitFor(evaluateOnPool(threeRules(), library, &matched)));
    std::printf("evaluate 3 rules over %d tracks on the pool: %.2f ms (best of 5), %lld matched; goal %.0f "
                "ms, ratio %.2f\n",
                kTracks, best, static_cast<long long>(matched), kEvaluateGoalMs, best / kEvaluateGoalMs);
    met = met && best <= kEvaluateGoalMs;

    {
        AppSettings::shared()->setMpdHost(QStringLiteral("127.0.0.1"));
        AppSettings::shared()->setMpdPort(1); // nothing listens: the play counts stay empty at once
        PlayerViewModel vm;
        vm.library()->setAlbums(library);
        const double stall = longestStallWhileTyping(vm);
        std::printf("longest GUI-thread stall while typing a value: %.2f ms; goal %.0f ms, ratio %.2f\n",
                    stall, kStallGoalMs, stall / kStallGoalMs);
        met = met && stall <= kStallGoalMs;
    }

    if (args.size() > 2) {
        qsizetype queued = 0;
        const double ms = QCoro::waitFor(playAll(args.at(1), quint16(args.at(2).toUInt()), &queued));
        std::printf("Play All of %d files: %.0f ms, %lld queued; goal %.0f ms, ratio %.2f\n", kPlayAllFiles,
                    ms, static_cast<long long>(queued), kPlayAllGoalMs, ms / kPlayAllGoalMs);
        met = met && ms <= kPlayAllGoalMs && queued == kPlayAllFiles;
    }
    return met ? 0 : 1;
}
