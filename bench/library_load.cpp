// Loads a whole library from an MPD server the way the player does (pages of songs read, parsed and
// grouped into albums with the version index) and, side by side in the same run, reads the same pages
// bare: the same commands, sized the same way, on fresh connections, bytes only. The load's goals: at most
// 1.1 times the bare read, and a library that holds at most twice the listing's bytes in memory.
//
//   library_load <host> <port> [rounds]
//
// Prints one line: songs=<n> albums=<m> load_ms=<t> transfer_ms=<r> ratio=<t/r> listing_mb=<l> rss_mb=<s>
// rss_ratio=<s/l> peak_rss_mb=<p> best_load_ms=<b> best_transfer_ms=<c> best_ratio=<b/c>
// load_gui_cpu_ms=<g> transfer_cpu_ms=<h> (times are medians over the rounds, and the best_ ones the fastest
// round of each, the figures to read on a busy machine; rss_mb is what the process holds once the first
// load has ended, the library in hand, and peak_rss_mb the most it held until then; MB are 2^20 bytes; the
// cpu figures are the processor time of the thread that reads, medians too).
// bench/big_library_mpd.sh makes a 100,000-song library with an MPD to read it.

#include "BareMpd.h"
#include "ThreadCpuClock.h"

#include "core/LibraryReader.h"
#include "core/ListingPages.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

qint64 songsIn(const QByteArray &reply)
{
    return reply.count("\nfile: ") + (reply.startsWith("file: ") ? 1 : 0);
}

// Reads the listing page by page as the load does; the bytes read, or -1 when a page could not be read.
qint64 readListingBare(const QString &host, quint16 port)
{
    LibraryReader::Filter filter = LibraryReader::Filter::Pattern;
    ListingPages pages;
    qint64 bytes = 0;
    for (;;) {
        const ListingPages::Window window = pages.next();
        const QByteArray command = LibraryReader::pageCommand(window.start, window.end, filter).toUtf8();
        const std::optional<QByteArray> reply = readBare(host, port, command);
        if (!reply) {
            if (!pages.closed(window))
                return -1;
            continue;
        }
        if (reply->startsWith("ACK") && filter == LibraryReader::Filter::Pattern) {
            filter = LibraryReader::Filter::Plain;
            pages = ListingPages();
            continue;
        }
        const qint64 pageBytes =
            reply->size() - qsizetype(sizeof("OK\n") - 1); // without the end line, as the load counts
        bytes += pageBytes;
        if (pages.read(window, songsIn(*reply), pageBytes))
            return bytes;
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: library_load <host> <port> [rounds]\n");
        return 2;
    }
    const QString host = args[1];
    const quint16 port = quint16(args[2].toUInt());
    const int rounds = args.size() > 3 ? qMax(1, args[3].toInt()) : 5;
    const MPDClient mpd(host, port);

    std::vector<double> loadMs, transferMs, loadCpuMs, transferCpuMs;
    std::optional<LibraryReader::Library> library;
    qint64 listingBytes = 0;
    double rssMb = 0;
    double peakRssMb = 0;
    for (int round = 0; round < rounds; ++round) {
        library.reset();
        QElapsedTimer timer;
        timer.start();
        double cpu = threadCpuMs();
        library = QCoro::waitFor(LibraryReader::read(mpd));
        loadMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        loadCpuMs.push_back(threadCpuMs() - cpu);
        if (!library) {
            std::fprintf(stderr, "MPD at %s:%u did not give its library\n", qPrintable(host), unsigned(port));
            return 1;
        }
        if (round == 0) {
            rssMb = statusMb("VmRSS");
            peakRssMb = statusMb("VmHWM");
        }

        timer.restart();
        cpu = threadCpuMs();
        listingBytes = readListingBare(host, port);
        transferCpuMs.push_back(threadCpuMs() - cpu);
        if (listingBytes < 0) {
            std::fprintf(stderr, "the bare read of the listing failed\n");
            return 1;
        }
        transferMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double load = median(loadMs);
    const double transfer = median(transferMs);
    // On a busy machine the fastest round of each is the one least held up by other programs.
    const double bestLoad = *std::min_element(loadMs.begin(), loadMs.end());
    const double bestTransfer = *std::min_element(transferMs.begin(), transferMs.end());
    const double listingMb = double(listingBytes) / (1024 * 1024);
    std::printf("songs=%lld albums=%lld load_ms=%.0f transfer_ms=%.0f ratio=%.2f listing_mb=%.1f rss_mb=%.1f "
                "rss_ratio=%.2f peak_rss_mb=%.1f best_load_ms=%.0f best_transfer_ms=%.0f best_ratio=%.2f "
                "load_gui_cpu_ms=%.0f transfer_cpu_ms=%.0f\n",
                static_cast<long long>(library->songCount), static_cast<long long>(library->albums.size()),
                load, transfer, load / transfer, listingMb, rssMb, rssMb / listingMb, peakRssMb, bestLoad,
                bestTransfer, bestLoad / bestTransfer, median(loadCpuMs), median(transferCpuMs));
    return 0;
}
