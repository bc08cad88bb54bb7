// The kernel's tables of listening TCP sockets, and which of their sockets takes a connection.

#include "FuzzTarget.h"

#include "platform/ListeningSockets.h"

QUENLARK_FUZZ_SET_UP

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<ListeningSockets::Socket> sockets = ListeningSockets::parse(fuzz::bytes(data, size));
    for (const ListeningSockets::Socket &socket : sockets) {
        // A socket read from the table takes connections to its own address and port, or another socket
        // bound to that very address does.
        const std::optional<ListeningSockets::Socket> taker =
            ListeningSockets::accepting(sockets, socket.address, socket.port);
        if (!taker || taker->port != socket.port)
            __builtin_trap();
    }
    return 0;
}
