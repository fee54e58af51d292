// One accepted connection: its socket, byte counters, fixed input buffer and place between
// the waiting room and the request slots.
#pragma once

#include "file.h"
#include "server_types.h"
#include "socket.h"
#include "thread.h"

struct TServer;
struct TSession;
struct TOutgoing;
struct TCrowd;
struct _TConn;
typedef _TConn TConn;

const uint32 CONN_BUFFER_SIZE = 4096;
// A request body, and an answer, must keep this many bytes coming per server timeout, so that a
// peer that trickles a large body, or reads a large answer slowly, cannot hold on for hours.
const uint64 CONN_MIN_BODY_BYTES = 64 * 1024;
// Bodies up to this size are taken into memory by the waiting room before their request gets a
// slot, so that no slot waits for a body sent before any credential check (a form, a small
// JSON-RPC call). Larger ones are read in the slot by handlers that check credentials first.
const uint64 CONN_WAITING_BODY_BYTES = 64 * 1024;
// What a closing connection reads and drops at most of what its peer still sends (the rest of
// a head too large for the buffer, a body left unread), so that the peer sees the answer.
const uint64 CONN_LINGER_BYTES = 1024 * 1024;
// Owed before the body to a client that asked for it ("Expect: 100-continue").
const char CONN_CONTINUE[] = "HTTP/1.1 100 Continue\r\n\r\n";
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
    conn_closed = 5,     // closed; the record is freed when the waiting room's round ends
    conn_shaking = 6,    // its next handshake step is queued or running on a handshake thread
    conn_body = 7,       // its head is complete (request set): waiting for the announced body
    conn_sending = 8     // the rest of its answer (out) goes out as the peer takes it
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
    // The body taken in by the waiting room when it does not fit behind the head in buffer: a
    // block of bodysize bytes (at most CONN_WAITING_BODY_BYTES), bodyheld of them received,
    // the first bodypos taken. Null otherwise (owned).
    char *body;
    uint32 bodysize;
    uint32 bodyheld;
    uint32 bodypos;

    // The answer of the current request.
    uint64 writestart;  // ClockMilliseconds() of its first write, 0 before
    TOutgoing *out;     // what is left to send, or null (owned; outgoing.h)
    // Its reader, judged by what the peer acknowledged rather than by what the socket took
    // (outgoing.h). Over the connection's life:
    uint64 sent;       // bytes handed to the socket (over TLS, before encryption)
    uint64 takenseen;  // of them, the most the peer was seen to have acknowledged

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
    // While it waits in the room: its peer's crowd (crowds.h), its neighbours there, and the
    // descriptors it was counted for when it came in.
    TCrowd *crowd;
    TConn *crowdprev;
    TConn *crowdnext;
    uint32 held;
    // Its place with the handshake threads (handshakes.cpp), under their lock.
    TConn *poolprev;
    TConn *poolnext;
    uint32 poolstate;    // 0 none, else queued, running or finished
    boolean poolcancel;  // the waiting room gave up on it while its step ran
    boolean stepdone;    // result of its last handshake step: done, or
    uint32 stepwait;     // the readiness it waits for (1 or 2), 0 when it failed
};

// Takes an accepted socket and its peer into a fresh record: empty buffer, zero counters, on
// no list, state conn_serving (driven by its caller) until the waiting room takes it in.
void ConnInit(TConn *conn, TServer *srv, const TSocket *socket, const TIPAddr *peer);
// Keeps unread (pipelined) bytes at the start of the buffer, drops the rest (a body block
// too), zeroes counters.
void ConnReadInit(TConn *conn);
// The descriptors the connection holds: its socket, and the file its queued answer sends.
uint32 ConnDescriptors(const TConn *conn);
// Releases what the record owns besides its socket: a body block, and an answer not sent
// (its access-log line written with the bytes that went out).
void ConnRelease(TConn *conn);
// One read into the free part of the buffer within timeout seconds. FALSE on time-out, on
// close by the peer, on error or when the buffer is full; the buffer is then unchanged.
boolean ConnRead(TConn *conn, uint32 timeout);
// The next logical line, in place, within timeout seconds from the call (header lines folded
// when requestline is FALSE). *line stays valid until ConnReadInit.
boolean ConnReadLine(TConn *conn, char **line, boolean requestline, uint32 timeout);
// Exactly length bytes of the request body into destination within timeout seconds, and
// within the body's minimum rate (ConnMinRateDeadline): first what memory holds of it, then
// from the socket. Sends the owed "100 Continue" first.
boolean ConnReadBlock(TConn *conn, void *destination, uint32 length, uint32 timeout);
// Sends all length bytes (counted in outbytes as they go out); FALSE if the peer failed, or its
// reader stalled or fell behind (OutgoingAwaitReader), and outbytes then counts what the reader
// took. With an answer queued (out), the bytes join its end instead.
boolean ConnWrite(TConn *conn, const void *data, uint32 length);
// Sends bytes first..last of the file; FALSE unless all of them were sent, waiting as ConnWrite
// does. With an answer queued, the range joins its end.
boolean ConnWriteFromFile(TConn *conn, TFile *file, uint64 first, uint64 last);

// Latest time by which a body read, or an answer written, may have brought its bytes to bytes:
// timeout seconds from its start for every CONN_MIN_BODY_BYTES begun.
uint64 ConnMinRateDeadline(uint64 start, uint64 bytes, uint32 timeout);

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
// large for the buffer, or a body not received whole. Closing then calls for lingering.
boolean ConnUnreadInput(const TConn *conn);

// How a connection answered for the last time ends: conn_linger when its peer may still be
// sending (our side then shut down for writing, the TLS close-notify sent, waiting for it a
// moment only when mayWait), so that the peer reads the answer before the close; else
// conn_closed.
TConnState ConnClosing(TConn *conn, boolean mayWait);
// Bytes of the announced body that have not arrived in memory yet (buffer or body block).
uint64 ConnBodyMissing(const TConn *conn);
// TRUE when the request parsed into the connection waits for a body that the waiting room takes
// in: one of at most CONN_WAITING_BODY_BYTES that has not all arrived.
boolean ConnBodyAwaited(const TConn *conn);
// Reads what the socket holds now of the announced body into memory, without waiting: into
// the buffer when the body fits behind the head, else into a body block of its own (never past
// the body's end). TRUE when the whole body is held; else *wait as for ConnReadNow.
boolean ConnReadBodyNow(TConn *conn, uint32 *wait);
// Takes the rest of the announced body from memory and drops it, so that its bytes are never
// read as the next request. FALSE when some of it has not arrived: the connection must close.
boolean ConnSkipBody(TConn *conn);
