// Reads MPD's whole queue the way the player does (QueueReader: one "playlistinfo" for a short queue, windows
// read with the status in one command list for a long one) and, for comparison, with one bare
// "playlistinfo", which a long, richly tagged queue makes MPD drop ("Output buffer is full").
//
//   queue_read <host> <port> [rounds]
//
// Prints one line: entries=<n> read_ms=<t> (the median over the rounds) peak_rss_mb=<m> (the most memory the
// reading held, before the bare read) version=<v> single_read=<ok|dropped>.
// Fill the queue first, e.g. with bench/big_library_mpd.sh and "add \"\"" sent to its MPD.

#include "core/MPDClient.h"
#include "core/QueueReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: queue_read <host> <port> [rounds]\n");
        return 2;
    }
    const MPDClient mpd(QString::fromLocal8Bit(argv[1]), quint16(QByteArray(argv[2]).toUInt()));
    const int rounds = argc > 3 ? std::max(1, QByteArray(argv[3]).toInt()) : 3;

    const QStringList status{QStringLiteral("status")};
    const QList<MPDClient::Reply> state = QCoro::waitFor(mpd.sendList(status));
    const qint64 length =
        MPDClient::parseResponse(state.at(0).lines).value(QStringLiteral("playlistlength")).toLongLong();

    std::vector<qint64> times;
    QueueReader::Reading reading;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        reading = QCoro::waitFor(QueueReader::read(mpd, length));
        times.push_back(timer.elapsed());
        if (!reading.queue) {
            std::fprintf(stderr, "the queue could not be read whole%s\n",
                         reading.unreachable ? ": MPD unreachable" : "");
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMb = double(usage.ru_maxrss) / 1024;
    const MPDClient::Reply single = QCoro::waitFor(mpd.send(QStringLiteral("playlistinfo")));
    std::printf("entries=%lld read_ms=%lld peak_rss_mb=%.1f version=%s single_read=%s\n",
                qlonglong(reading.queue->tracks.size()), qlonglong(times[times.size() / 2]), peakMb,
                qPrintable(reading.queue->version), single.failed() ? "dropped" : "ok");
    return 0;
}
