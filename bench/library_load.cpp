// Loads a whole library from an MPD server the way the player does (pages of songs read, parsed and
// grouped into albums with the version index) and, side by side in the same run, reads the same pages
// bare: the same commands on fresh connections, bytes only. The load's goal is at most 1.5 times the
// bare read.
//
//   library_load <host> <port> [rounds]
//
// Prints one line: songs=<n> albums=<m> load_ms=<t> transfer_ms=<r> ratio=<t/r> (medians over the rounds).
// bench/big_library_mpd.sh makes a 100,000-song library with an MPD to read it.

#include "core/LibraryReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One command on a fresh connection, reading until MPD's end line; the number of bytes of the reply.
qint64 readBare(const QString &host, quint16 port, const QByteArray &command)
{
    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(5000))
        return -1;
    QByteArray reply;
    const auto readUntilEnd = [&] {
        reply.clear();
        for (;;) {
            reply += socket.readAll();
            if (reply.startsWith("OK MPD ") && reply.endsWith('\n')) // the greeting
                return true;
            // The end line is the last line of a reply: "OK" alone, or an ACK line.
            if (reply.endsWith("OK\n") && (reply.size() == 3 || reply.endsWith("\nOK\n")))
                return true;
            const qsizetype lastLine = reply.lastIndexOf('\n', reply.size() - 2) + 1;
            if (reply.endsWith('\n') && reply.mid(lastLine).startsWith("ACK"))
                return true;
            if (!socket.waitForReadyRead(15000))
                return false;
        }
    };
    if (!readUntilEnd()) // the greeting
        return -1;
    socket.write(command + '\n');
    if (!readUntilEnd())
        return -1;
    return reply.size();
}

// The pages a load of songCount songs reads: every full page, and the short (maybe empty) one after them.
qint64 pagesFor(qint64 songCount)
{
    return songCount / LibraryReader::kPageSize + 1;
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

    std::vector<double> loadMs, transferMs;
    qint64 songs = 0;
    qint64 albums = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const std::optional<LibraryReader::Library> library = QCoro::waitFor(LibraryReader::read(mpd));
        loadMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!library) {
            std::fprintf(stderr, "MPD at %s:%u did not give its library\n", qPrintable(host), unsigned(port));
            return 1;
        }
        songs = library->songCount;
        albums = library->albums.size();

        timer.restart();
        for (qint64 page = 0; page < pagesFor(songs); ++page) {
            const qint64 start = page * LibraryReader::kPageSize;
            const QString command = LibraryReader::pageCommand(start, start + LibraryReader::kPageSize);
            if (readBare(host, port, command.toUtf8()) < 0) {
                std::fprintf(stderr, "bare read of page %lld failed\n", static_cast<long long>(page));
                return 1;
            }
        }
        transferMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double load = median(loadMs);
    const double transfer = median(transferMs);
    std::printf("songs=%lld albums=%lld load_ms=%.0f transfer_ms=%.0f ratio=%.2f\n", static_cast<long long>(songs),
                static_cast<long long>(albums), load, transfer, load / transfer);
    return 0;
}
