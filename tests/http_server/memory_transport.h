// A socket transport over a byte array: reads hand out the bytes (in pieces of at most
// `piece` bytes), then report the peer closed; writes are counted and dropped.
#pragma once

#include "httpserver.h"

#include <cstddef>

struct MemoryTransport {
    const char *data;
    size_t size;
    size_t position;
    size_t piece;
    size_t written;
};

// Operations for TSocket.ops with a MemoryTransport as TSocket.opscontext.
const TSocketOps *MemoryTransportOps();

// Runs one connection of srv over `size` bytes at `data` arriving in pieces of at most
// `piece` bytes (0: as they come): the server's request loop to the peer's close.
void RunMemoryConnection(TServer *srv, const char *data, size_t size, size_t piece);
