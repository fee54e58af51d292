/*
 * Runs the server's request loop without a network. RunMemoryConnection points a new connection at
 * callbacks that share one MemoryTransport on its stack. Reads advance its position until nothing
 * is left, then return 0, which ServerFunc takes as the peer's close. Writes add to a counter and
 * always succeed.
 */
#include "memory_transport.h"

#include <cstring>
#include <memory>

namespace {

int memoryRead(void *context, char *buffer, uint32 length)
{
    MemoryTransport *t = static_cast<MemoryTransport *>(context);
    // With 10 bytes and a piece of 7, successive reads give 7, 3 and 0.
    size_t left = t->size - t->position;
    size_t count = left < length ? left : length;
    if (t->piece && count > t->piece)
        count = t->piece;
    memcpy(buffer, t->data + t->position, count);
    t->position += count;
    return int(count);
}

int memoryWrite(void *context, const char *, uint32 length)
{
    static_cast<MemoryTransport *>(context)->written += length;
    return int(length);
}

// Ready at once in either direction, so no timeout ever runs.
uint32 memoryWait(void *, boolean read, boolean, uint32)
{
    return read ? 1 : 2;
}

uint32 memoryAvailable(void *context)
{
    MemoryTransport *t = static_cast<MemoryTransport *>(context);
    return uint32(t->size - t->position);
}

const TSocketOps kOps = {memoryRead, memoryWrite, memoryWait, memoryAvailable};

}  // namespace

const TSocketOps *MemoryTransportOps()
{
    return &kOps;
}

void RunMemoryConnection(TServer *srv, const char *data, size_t size, size_t piece)
{
    std::unique_ptr<TConn> conn(new TConn());
    conn->server = srv;
    MemoryTransport transport = {data, size, 0, piece, 0};
    conn->socket.socket = -1;
    conn->socket.ssl = nullptr;
    conn->socket.timeout = 1000;
    conn->socket.ops = MemoryTransportOps();
    conn->socket.opscontext = &transport;
    // The loop starts with an empty, terminated buffer.
    conn->buffersize = conn->bufferpos = 0;
    conn->buffer[0] = '\0';
    ServerFunc(conn.get());
}
