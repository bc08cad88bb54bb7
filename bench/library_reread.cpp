// Reads a library again and again, each time with new song titles, the way the player takes in a library
// that MPD announces as changed (LibraryReader::read, the new library replacing the old), and reports what
// the process holds after the first read and after the last. Texts of songs that are gone must not stay:
// the goal is at most 1.25 times the resident size after the first read once 20 more reads have been made.
//
//   library_reread <host> <port> [re-reads, 20 unless given]
//
// A server of its own (this program run as "library_reread --serve <host> <port>", in a process of its own
// so that its copy of the listing does not count) reads the listing of the MPD at host:port once and serves
// it as that MPD would, each song's title changed anew for every read (a "stats" command starts a read).
// The process shares its heaps as the program does (FreedMemory::shareHeaps). Prints one line: songs=<n>
// first_rss_mb=<a> last_rss_mb=<b> rss_growth=<b/a> rss_mb=<each read's>.
// bench/big_library_mpd.sh start DIR 100000 collection makes a library like a real collection to read.

#include "BareMpd.h"

#include "core/FreedMemory.h"
#include "core/LibraryReader.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr double kGrowthGoal = 1.25;
constexpr qint64 kWindow = 10000;

// The songs' records of the MPD's listing, each with its end of line; none when it could not be read.
std::optional<std::vector<QByteArray>> readRecords(const QString &host, quint16 port)
{
    std::vector<QByteArray> records;
    for (qint64 start = 0;; start += kWindow) {
        const std::optional<QByteArray> reply =
            readBare(host, port, LibraryReader::pageCommand(start, start + kWindow).toUtf8());
        if (!reply || !reply->endsWith("OK\n"))
            return std::nullopt;
        const QByteArray body = reply->chopped(3);
        qsizetype at = body.startsWith("file: ") ? 0 : body.indexOf("\nfile: ");
        const qsizetype before = qsizetype(records.size());
        while (at >= 0 && at < body.size()) {
            const qsizetype from = body.at(at) == '\n' ? at + 1 : at;
            const qsizetype next = body.indexOf("\nfile: ", from);
            records.push_back(body.mid(from, (next < 0 ? body.size() : next + 1) - from));
            at = next;
        }
        if (qsizetype(records.size()) - before < kWindow)
            return records;
    }
}

// Serves the records, every title followed by " (take N)" for the Nth read.
int serve(const QString &host, quint16 port)
{
    const std::optional<std::vector<QByteArray>> records = readRecords(host, port);
    if (!records) {
        std::fprintf(stderr, "MPD at %s:%u did not give its library\n", qPrintable(host), unsigned(port));
        return 1;
    }
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 1;
    int take = 0;
    const QRegularExpression window(QStringLiteral(" window (\\d+):(\\d+)$"));
    const auto answer = [&](const QByteArray &line) -> QByteArray {
        if (line == "stats") {
            ++take;
            return "songs: " + QByteArray::number(qsizetype(records->size())) + "\nOK\n";
        }
        const QRegularExpressionMatch match = window.match(QString::fromUtf8(line));
        if (!line.startsWith("find ") || !match.hasMatch())
            return "OK\n";
        const auto end = qMin(match.captured(2).toLongLong(), qint64(records->size()));
        QByteArray reply;
        const QByteArray suffix = " (take " + QByteArray::number(take) + ")";
        for (qint64 n = match.captured(1).toLongLong(); n < end; ++n) {
            QByteArray record = records->at(size_t(n));
            const qsizetype title = record.indexOf("\nTitle: ");
            if (title >= 0)
                record.insert(record.indexOf('\n', title + 1), suffix);
            reply += record;
        }
        return reply + "OK\n";
    };
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &answer] {
                while (socket->canReadLine())
                    socket->write(answer(socket->readLine().chopped(1)));
            });
            socket->write("OK MPD 0.23.5\n");
        }
    });
    std::printf("%u\n", unsigned(server.serverPort()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // The heaps are shared as the program shares them, before any thread starts.
    FreedMemory::shareHeaps();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 3 && args[1] == QLatin1String("--serve"))
        return serve(args[2], quint16(args[3].toUInt()));
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: library_reread <host> <port> [re-reads]\n");
        return 2;
    }
    const int rereads = args.size() > 3 ? qMax(1, args[3].toInt()) : 20;

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), args[1], args[2]});
    if (!server.waitForReadyRead(120000)) {
        std::fprintf(stderr, "the listing's server did not start\n");
        return 1;
    }
    const MPDClient mpd(QStringLiteral("127.0.0.1"), quint16(server.readLine().trimmed().toUInt()));

    std::optional<LibraryReader::Library> library;
    std::vector<double> rss;
    for (int read = 0; read <= rereads; ++read) {
        // The new library replaces the old once it is read, as the player's does.
        std::optional<LibraryReader::Library> next = QCoro::waitFor(LibraryReader::read(mpd));
        if (!next) {
            std::fprintf(stderr, "the library could not be read\n");
            return 1;
        }
        library = std::move(next);
        FreedMemory::giveBack(); // what the older library held goes back to the system
        rss.push_back(statusMb("VmRSS"));
    }
    server.kill();
    server.waitForFinished();

    QByteArray each;
    for (const double mb : rss)
        each += (each.isEmpty() ? "" : ",") + QByteArray::number(mb, 'f', 1);
    const double growth = rss.back() / rss.front();
    std::printf("songs=%lld first_rss_mb=%.1f last_rss_mb=%.1f rss_growth=%.2f goal=%.2f %s rss_mb=%s\n",
                static_cast<long long>(library->songCount), rss.front(), rss.back(), growth, kGrowthGoal,
                growth <= kGrowthGoal ? "met" : "MISSED", each.constData());
    return 0;
}
