#pragma once

// What the library benchmarks share: MPD's replies read bare, and the process's own memory.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTcpSocket>

#include <optional>

// One command on a fresh connection, reading until MPD's end line; the reply's bytes, the end line included.
// None when the connection failed or MPD closed it first.
inline std::optional<QByteArray> readBare(const QString &host, quint16 port, const QByteArray &command)
{
    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(5000))
        return std::nullopt;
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
        return std::nullopt;
    socket.write(command + '\n');
    if (!readUntilEnd())
        return std::nullopt;
    return reply;
}

// A field of /proc/self/status in MB ("VmRSS", "VmHWM").
inline double statusMb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024; // in kB
    }
    return 0;
}
