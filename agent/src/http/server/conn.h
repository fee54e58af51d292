// One accepted connection: its socket, byte counters, fixed input buffer and place between
// the waiting room and the request slots.
#pragma once

#include "file.h"
#include "server_types.h"
#include "socket.h"
#include "thread.h"

struct TServer;
struct TSession;
struct _TConn;
typedef _TConn TConn;

const uint32 CONN_BUFFER_SIZE = 4096;
// A request body must keep this many bytes coming per server timeout, so that a peer that
// trickles a large body cannot hold its slot for hours.
const uint64 CONN_MIN_BODY_BYTES = 64 * 1024;
// What a closing connection reads and drops at most of what its peer still sends (the rest of
// a head too large for the buffer, a body left unread), so that the peer sees the answer.
const uint64 CONN_LINGER_BYTES = 1024 * 1024;
// A read deadline that allows no read at all: only what the buffer holds is parsed.
const uint64 CONN_BUFFERED_ONLY = 0;

// Where a connection is between accept and close. Only conn_serving holds a request slot;
// every other state belongs to the server's waiting room (door.cpp).
enum TConnState {
    conn_handshake = 0,  // waiting for its TLS handshake
    conn_head = 1,       // waiting for a request head, new or between requests
    conn_ready = 2,      // its head is complete: queued for a request slot
    conn_serving = 3,    // in a request slot
    conn_linger = 4,     // answered and closing: what the peer still sends is dropped
    conn_closed = 5      // closed; the record is freed when the waiting room's round ends
};

struct _TConn {
    TServer *server;
    uint32 buffersize;  // bytes held in buffer (at most CONN_BUFFER_SIZE - 1)
    uint32 bufferpos;   // first byte not yet consumed
    uint64 inbytes;     // bytes received since the current request began
    uint64 outbytes;    // bytes sent since the current request began
    TSocket socket;
    TIPAddr peerip;
    char buffer[CONN_BUFFER_SIZE];  // always NUL after the data

    // The body of the current request, as its head announced it (reset by ConnReadInit).
    uint64 bodylength;       // announced by "content-length"
    uint64 bodyread;         // taken by ConnReadBlock so far
    uint64 bodystart;        // ClockMilliseconds() of the first body read, 0 before
    boolean expectcontinue;  // "100 Continue" is owed before the first body read
    boolean headoverrun;     // the head did not fit the buffer: its rest was never read

    // Between requests: the waiting room's, or the request slot's that serves it.
    TConnState state;
    uint32 requests;    // requests answered on the connection
    TSession *request;  // a head parsed from the buffer, waiting for its answer (owned)
    uint64 since;       // ClockMilliseconds() at which it entered its state: a waiting one is
                        // given up one server timeout later, a ready one keeps its place
    uint64 lingered;    // bytes dropped while lingering
    uint32 events;      // its epoll interest while the waiting room watches it, else 0
    TConn *prev;        // neighbours on the waiting room's list that holds it
    TConn *next;
};

// Takes an accepted socket and its peer into a fresh record: empty buffer, zero counters, on
// no list, state conn_serving (driven by its caller) until the waiting room takes it in.
void ConnInit(TConn *conn, TServer *srv, const TSocket *socket, const TIPAddr *peer);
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

// Deadline forms (ClockMilliseconds()) for reads that share one deadline, such as a request head;
// CONN_BUFFERED_ONLY reads nothing and fails at once when the buffer holds too little.
boolean ConnReadUntil(TConn *conn, uint64 deadline);
boolean ConnReadLineUntil(TConn *conn, char **line, boolean requestline, uint64 deadline);

// Reads what the socket holds now into the free part of the buffer, without waiting: until it
// has taken all the socket holds, the buffer is full or the peer has closed. *wait is then 1 or 2 when more may
// come once the socket is readable or writable, 0 when nothing more can be read (the peer
// closed, a failure, or a full buffer).
void ConnReadNow(TConn *conn, uint32 *wait);
// TRUE when the peer may still be sending what this request never read: the rest of a head too
// large for the buffer, or a body left unread. Closing then calls for lingering.
boolean ConnUnreadInput(const TConn *conn);
