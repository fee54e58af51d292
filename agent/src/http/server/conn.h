// One accepted connection: its slot, socket, thread, byte counters and fixed input buffer.
#pragma once

#include "file.h"
#include "server_types.h"
#include "socket.h"
#include "thread.h"

#include <atomic>

struct TServer;
struct _TConn;
typedef _TConn TConn;

typedef void (*TConnJob)(TConn *conn);

const uint32 CONN_BUFFER_SIZE = 4096;
// A request body must keep this many bytes coming per server timeout, so that a peer that
// trickles a large body cannot hold its slot for hours.
const uint64 CONN_MIN_BODY_BYTES = 64 * 1024;

// What a connection does, for the accept loop's choice when every slot is taken: only a
// waiting connection (TLS handshake, request head, or between requests) is closed for another.
enum TConnPhase {
    conn_waiting = 0,
    conn_busy = 1,
    conn_closing = 2
};

struct _TConn {
    TServer *server;
    uint32 buffersize;  // bytes held in buffer (at most CONN_BUFFER_SIZE - 1)
    uint32 bufferpos;   // first byte not yet consumed
    uint64 inbytes;     // bytes received since the current request began
    uint64 outbytes;    // bytes sent since the current request began
    TSocket socket;
    TIPAddr peerip;
    TThread thread;
    std::atomic<boolean> connected;  // set while the job runs; read by the accept loop
    boolean inUse;                   // the accept loop's mark that the slot is taken
    TConnJob job;
    char buffer[CONN_BUFFER_SIZE];  // always NUL after the data

    // Under the server's slotmutex (ServerSetConnPhase).
    TConnPhase phase;
    uint64 waitingsince;  // ClockMilliseconds() when the connection began to wait
    boolean evicted;      // closed by the accept loop to make room
    // The body of the current request, as its head announced it (reset by ConnReadInit).
    uint64 bodylength;       // announced by "content-length"
    uint64 bodyread;         // taken by ConnReadBlock so far
    uint64 bodystart;        // ClockMilliseconds() of the first body read, 0 before
    boolean expectcontinue;  // "100 Continue" is owed before the first body read
};

// Takes the accepted socket, empties the buffer, sets connected and starts a detached thread
// running ConnJob. FALSE (connected cleared) if the thread cannot start.
boolean ConnCreate(TConn *conn, TSocket *socket, TConnJob job);
// Thread body: runs the job, then clears connected and wakes the accept loop.
void ConnJob(TConn *conn);
// Keeps unread (pipelined) bytes at the start of the buffer, drops the rest, zeroes counters.
void ConnReadInit(TConn *conn);
// One read into the free part of the buffer within timeout seconds. FALSE on time-out, on
// close by the peer, on error or when the buffer is full; the buffer is then unchanged.
boolean ConnRead(TConn *conn, uint32 timeout);
// The next logical line, in place, within timeout seconds from the call (header lines folded
// when requestline is FALSE). *line stays valid until ConnReadInit.
boolean ConnReadLine(TConn *conn, char **line, boolean requestline, uint32 timeout);
// Exactly length bytes of the request body into destination within timeout seconds, and
// within the body's minimum rate (ConnBodyDeadline). Sends the owed "100 Continue" first.
boolean ConnReadBlock(TConn *conn, void *destination, uint32 length, uint32 timeout);
// Sends all length bytes (counted in outbytes); FALSE if the peer failed or stalled.
boolean ConnWrite(TConn *conn, const void *data, uint32 length);
// Sends bytes first..last of the file through buffer; FALSE unless all of them were sent.
boolean ConnWriteFromFile(TConn *conn, TFile *file, uint64 first, uint64 last, void *buffer,
                          uint32 size);

// Latest end of a body read that brings the body to bytes: timeout seconds from the body's
// start for every CONN_MIN_BODY_BYTES begun.
uint64 ConnBodyDeadline(uint64 bodystart, uint64 bytes, uint32 timeout);

// Deadline forms (ClockMilliseconds()) for reads that share one deadline, such as a request head.
boolean ConnReadUntil(TConn *conn, uint64 deadline);
boolean ConnReadLineUntil(TConn *conn, char **line, boolean requestline, uint64 deadline);
