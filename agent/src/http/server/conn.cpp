/*
 * Moves bytes between a connection's socket and its requests and answers. Input lands in one fixed
 * buffer that holds the head and perhaps the body; a body that does not fit behind the head goes
 * to a separate block. bufferpos and bodypos mark what has been consumed, and bodyread counts the
 * body bytes handed out or skipped. Functions ending in Now take what the socket has and report
 * through wait, while the others wait up to a deadline. Between two requests the old body must be
 * consumed, by ConnReadBlock or ConnSkipBody, before ConnReadInit prepares the buffer for the
 * next.
 */
#include "conn.h"

#include "outgoing.h"
#include "server.h"

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// One byte stays free for the zero kept behind the data.
const uint32 kBufferData = CONN_BUFFER_SIZE - 1;
// Answers are written in slices (over TLS, a few records at a time).
const uint32 kWriteSlice = 64 * 1024;

// Bytes of the buffer not yet consumed.
uint32 unreadInBuffer(const TConn *conn)
{
    return conn->buffersize - conn->bufferpos;
}

void dropBodyBlock(TConn *conn)
{
    // The zeroed counters matter as much as the free: the other functions compute bodyheld -
    // bodypos without asking whether a block exists.
    free(conn->body);
    conn->body = nullptr;
    conn->bodysize = conn->bodyheld = conn->bodypos = 0;
}

// Moves the body bytes the buffer holds behind the head into a block of the body's size, so
// that the rest is read there; the head's bytes stay where they are (the session points into
// them). FALSE when the block cannot be had.
boolean startBodyBlock(TConn *conn, uint64 rest)
{
    assert(rest <= CONN_WAITING_BODY_BYTES && !conn->body);
    conn->body = static_cast<char *>(malloc(size_t(rest)));
    if (!conn->body)
        return FALSE;
    uint32 unread = unreadInBuffer(conn);
    // Holds because ConnReadBodyNow comes here only while part of the body is missing.
    assert(unread < rest);
    memcpy(conn->body, conn->buffer + conn->bufferpos, unread);
    conn->bodysize = uint32(rest);
    conn->bodyheld = unread;
    conn->bodypos = 0;
    // The buffer now ends where the head ends, so the moved bytes are not counted a second time as
    // unread.
    conn->buffersize = conn->bufferpos;
    conn->buffer[conn->buffersize] = '\0';
    return TRUE;
}

}  // namespace

void ConnInit(TConn *conn, TServer *srv, const TSocket *socket, const TIPAddr *peer)
{
    conn->server = srv;
    conn->socket = *socket;
    conn->peerip = *peer;
    // The buffer positions, body and out must be set before ConnReadInit, which computes the
    // unread bytes, frees the body block and asserts that no answer is queued.
    conn->buffersize = 0;
    conn->bufferpos = 0;
    conn->body = nullptr;
    conn->out = nullptr;
    conn->sent = conn->takenseen = 0;
    ConnReadInit(conn);
    conn->state = conn_serving;
    conn->requests = 0;
    conn->request = nullptr;
    conn->since = 0;
    conn->lingered = 0;
    conn->events = 0;
    conn->prev = conn->next = nullptr;
    conn->crowd = nullptr;
    conn->crowdprev = conn->crowdnext = nullptr;
    conn->held = 0;
    conn->poolprev = conn->poolnext = nullptr;
    conn->poolstate = 0;
    conn->poolcancel = FALSE;
    conn->stepdone = FALSE;
    conn->stepwait = 0;
}

// Bytes already received beyond the last request are kept and moved to the front: with buffersize
// 900 and bufferpos 600, the last 300 become the start of the next request. Line pointers from
// ConnReadLineUntil are invalid afterwards.
void ConnReadInit(TConn *conn)
{
    assert(!conn->out);
    uint32 unread = unreadInBuffer(conn);
    if (unread > 0 && conn->bufferpos > 0)
        memmove(conn->buffer, conn->buffer + conn->bufferpos, unread);
    conn->buffersize = unread;
    conn->bufferpos = 0;
    conn->buffer[unread] = '\0';
    conn->inbytes = 0;
    conn->outbytes = 0;
    conn->bodylength = 0;
    conn->bodyread = 0;
    conn->bodystart = 0;
    conn->expectcontinue = FALSE;
    conn->headoverrun = FALSE;
    dropBodyBlock(conn);
    conn->writestart = 0;
}

uint32 ConnDescriptors(const TConn *conn)
{
    uint32 socket = conn->socket.socket >= 0 ? 1 : 0;
    return socket + (conn->out && conn->out->ownedFile >= 0 ? 1 : 0);
}

void ConnRelease(TConn *conn)
{
    OutgoingEnd(conn);
    dropBodyBlock(conn);
}

// FALSE stands alike for a full buffer, a passed deadline, and a closed or failed connection.
// CONN_BUFFERED_ONLY never touches the socket, so a caller can parse just what has arrived.
boolean ConnReadUntil(TConn *conn, uint64 deadline)
{
    if (conn->buffersize >= kBufferData || deadline == CONN_BUFFERED_ONLY)
        return FALSE;
    int got = SocketReadUntil(&conn->socket, conn->buffer + conn->buffersize,
                              kBufferData - conn->buffersize, deadline);
    if (got <= 0)
        return FALSE;
    conn->inbytes += uint32(got);
    conn->buffersize += uint32(got);
    conn->buffer[conn->buffersize] = '\0';
    return TRUE;
}

boolean ConnRead(TConn *conn, uint32 timeout)
{
    return ConnReadUntil(conn, ClockMilliseconds() + uint64(timeout) * 1000);
}

// Returns a pointer into the buffer, valid until ConnReadInit moves the bytes. Continuation lines
// are joined in place by blanking their line ends: "A: 1", CR LF, " 2" becomes "A: 1" and "2" with
// three blanks between. bufferpos moves only on success, so after FALSE the call can be repeated
// once more input is there; line ends blanked so far stay blanked and the search goes on past
// them.
boolean ConnReadLineUntil(TConn *conn, char **line, boolean requestline, uint64 deadline)
{
    char *buffer = conn->buffer;
    uint32 segment = conn->bufferpos;
    for (;;) {
        char *lf = static_cast<char *>(memchr(buffer + segment, '\n', conn->buffersize - segment));
        if (!lf) {
            if (!ConnReadUntil(conn, deadline))
                return FALSE;
            continue;
        }
        uint32 next = uint32(lf + 1 - buffer);
        // The empty line ends the head, and the client may send nothing after it. Waiting for the
        // next byte, as for other header lines, would then last until the deadline.
        boolean emptyLine =
            segment == conn->bufferpos && (buffer[segment] == '\r' || buffer[segment] == '\n');
        if (!emptyLine) {
            // A header line may continue on the next one: wait until its first byte is known.
            if (!requestline && next == conn->buffersize) {
                if (!ConnReadUntil(conn, deadline))
                    return FALSE;
                continue;
            }
            if (next < conn->buffersize && (buffer[next] == ' ' || buffer[next] == '\t')) {
                *lf = ' ';
                if (lf > buffer + segment && lf[-1] == '\r')
                    lf[-1] = ' ';
                segment = next;
                continue;
            }
        }
        *lf = '\0';
        if (lf > buffer + conn->bufferpos && lf[-1] == '\r')
            lf[-1] = '\0';
        *line = buffer + conn->bufferpos;
        conn->bufferpos = next;
        return TRUE;
    }
}

boolean ConnReadLine(TConn *conn, char **line, boolean requestline, uint32 timeout)
{
    return ConnReadLineUntil(conn, line, requestline, ClockMilliseconds() + uint64(timeout) * 1000);
}

// Grants one timeout for each full block of CONN_MIN_BODY_BYTES plus one more: with a timeout of
// 30 s, two and a half blocks give 3 × 30 = 90 s from start.
uint64 ConnMinRateDeadline(uint64 start, uint64 bytes, uint32 timeout)
{
    uint64 blocks = bytes / CONN_MIN_BODY_BYTES + 1;
    return start + uint64(timeout) * 1000 * blocks;
}

// Fills destination from the body block first, then from the buffer, then from the socket, which
// is the order the bytes arrived in. length must not exceed what is left of the body, since bytes
// of a following request would be taken too. After FALSE, part of the data may already be copied
// and counted in bodyread.
boolean ConnReadBlock(TConn *conn, void *destination, uint32 length, uint32 timeout)
{
    uint64 now = ClockMilliseconds();
    char *out = static_cast<char *>(destination);
    uint32 got = 0;
    if (conn->body) {
        uint32 held = conn->bodyheld - conn->bodypos;
        got = held < length ? held : length;
        memcpy(out, conn->body + conn->bodypos, got);
        conn->bodypos += got;
        conn->bodyread += got;
    }
    uint32 buffered = unreadInBuffer(conn);
    if (conn->expectcontinue) {
        // The client waits for this before it sends the body (unless it already did). It is
        // no part of the answer, whose minimum rate counts from its own first byte.
        conn->expectcontinue = FALSE;
        if (got == 0 && buffered == 0 && !ConnWrite(conn, CONN_CONTINUE, sizeof(CONN_CONTINUE) - 1))
            return FALSE;
        conn->writestart = 0;
    }
    // Zero means no body read has happened yet; the minimum rate counts from the first one, over
    // all later calls.
    if (conn->bodystart == 0)
        conn->bodystart = now;
    // The earlier of two limits applies: the caller's timeout for this block, and the minimum rate
    // for the whole body up to the end of this block. The second stops a client that keeps each
    // single block just in time but is too slow overall.
    uint64 deadline = now + uint64(timeout) * 1000;
    uint32 rateTimeout = conn->server ? conn->server->timeout : timeout;
    uint64 rateDeadline =
        ConnMinRateDeadline(conn->bodystart, conn->bodyread + length, rateTimeout);
    if (rateDeadline < deadline)
        deadline = rateDeadline;

    uint32 fromBuffer = buffered < length - got ? buffered : length - got;
    memcpy(out + got, conn->buffer + conn->bufferpos, fromBuffer);
    conn->bufferpos += fromBuffer;
    conn->bodyread += fromBuffer;
    got += fromBuffer;
    // Reads straight into the caller's memory and asks for no more than is still due, so bytes of
    // a following request stay in the socket.
    while (got < length) {
        int n = SocketReadUntil(&conn->socket, out + got, length - got, deadline);
        if (n <= 0)
            return FALSE;
        got += uint32(n);
        conn->inbytes += uint32(n);
        conn->bodyread += uint32(n);
    }
    return TRUE;
}

// With an answer queued, TRUE only means that the data was queued behind it; otherwise it means
// the socket took all of it.
boolean ConnWrite(TConn *conn, const void *data, uint32 length)
{
    const char *bytes = static_cast<const char *>(data);
    if (conn->out) {
        // After a queued answer's bytes, never before them.
        OutgoingAdd(conn, bytes, length, -1, 0, 0);
        return TRUE;
    }
    OutgoingStart(conn);
    for (uint32 sent = 0; sent < length;) {
        // A TLS write that must wait is repeated with the same bytes and length.
        uint32 slice = length - sent < kWriteSlice ? length - sent : kWriteSlice;
        uint32 wait;
        int n = SocketWriteNow(&conn->socket, bytes + sent, slice, &wait);
        if (n > 0) {
            sent += uint32(n);
            conn->outbytes += uint32(n);
            conn->sent += uint32(n);
        } else if (wait == 0 || !OutgoingAwaitReader(conn, wait)) {
            conn->outbytes = OutgoingTaken(conn);
            return FALSE;
        }
    }
    return TRUE;
}

// first and last are both included, so 100 to 199 sends 100 bytes.
boolean ConnWriteFromFile(TConn *conn, TFile *file, uint64 first, uint64 last)
{
    uint64 count = last - first + 1;  // 0 for an empty file's whole range (last = -1)
    if (count == 0)
        return TRUE;
    // Has to be read before OutgoingAdd, because afterwards this file range is itself part of the
    // queue.
    boolean queued = conn->out != nullptr;
    OutgoingAdd(conn, nullptr, 0, *file, first, count);
    if (queued)
        return TRUE;  // goes out after what is queued before it
    boolean sent = OutgoingSendAll(conn);
    OutgoingEnd(conn);
    return sent;
}

// Reads until the socket has no more, the buffer is full, or the connection ends. *wait is 0 when
// the buffer filled up, so callers must look at the data as well.
void ConnReadNow(TConn *conn, uint32 *wait)
{
    *wait = 0;
    while (conn->buffersize < kBufferData) {
        const uint32 room = kBufferData - conn->buffersize;
        int got = SocketReadNow(&conn->socket, conn->buffer + conn->buffersize, room, wait);
        if (got <= 0)
            return;
        conn->inbytes += uint32(got);
        conn->buffersize += uint32(got);
        conn->buffer[conn->buffersize] = '\0';
        // A drained socket would only answer "would block": a system call per request for
        // nothing. What comes next is the wait's to see.
        if (uint32(got) < room && SocketReadDrained(&conn->socket)) {
            *wait = 1;
            return;
        }
    }
}

boolean ConnUnreadInput(const TConn *conn)
{
    return conn->headoverrun || ConnBodyMissing(conn) > 0;
}

// Closing a TCP socket with unread input can send a reset that destroys the answer before the
// client has read it. In that case only the sending side is shut, and conn_linger tells the caller
// to keep the connection for a while.
TConnState ConnClosing(TConn *conn, boolean mayWait)
{
    if (!ConnUnreadInput(conn))
        return conn_closed;
    boolean shut =
        mayWait ? SocketShutdownWrite(&conn->socket) : SocketShutdownWriteBy(&conn->socket, 0);
    return shut ? conn_linger : conn_closed;
}

// The body bytes still to come from the socket. With bodylength 1000, bodyread 200 and 300 bytes
// held, 500 are missing. The buffer may also hold the start of the next request, so held can
// exceed left; the comparison then gives 0 where the unsigned subtraction would wrap.
uint64 ConnBodyMissing(const TConn *conn)
{
    uint64 left = conn->bodylength - conn->bodyread;
    uint64 held = uint64(conn->bodyheld - conn->bodypos) + unreadInBuffer(conn);
    return left > held ? left - held : 0;
}

// The size limit is the one startBodyBlock asserts, so this must be asked before ConnReadBodyNow
// is used for a body.
boolean ConnBodyAwaited(const TConn *conn)
{
    return conn->bodylength - conn->bodyread <= CONN_WAITING_BODY_BYTES &&
           ConnBodyMissing(conn) > 0;
}

// TRUE once the whole body is held. After FALSE, a nonzero *wait means to call again when the
// socket is ready, and 0 that the body cannot be completed.
boolean ConnReadBodyNow(TConn *conn, uint32 *wait)
{
    *wait = 0;
    uint64 rest = conn->bodylength - conn->bodyread;
    // When the rest fits behind the head, no block is needed, and the buffer cannot fill up before
    // the body is whole.
    if (!conn->body && conn->bufferpos + rest <= kBufferData) {
        ConnReadNow(conn, wait);
        return ConnBodyMissing(conn) == 0;
    }
    if (!conn->body && ConnBodyMissing(conn) > 0 && !startBodyBlock(conn, rest))
        return FALSE;
    while (conn->body && conn->bodyheld < conn->bodysize) {
        int got = SocketReadNow(&conn->socket, conn->body + conn->bodyheld,
                                conn->bodysize - conn->bodyheld, wait);
        if (got <= 0) {
            if (got == 0)
                *wait = 0;
            return FALSE;
        }
        conn->inbytes += uint32(got);
        conn->bodyheld += uint32(got);
    }
    return ConnBodyMissing(conn) == 0;
}

// Works only on bytes already held and changes nothing when some are missing. Bytes behind the
// body stay for the next request: with 500 left, no block and 700 unread in the buffer, bufferpos
// moves by 500 and 200 remain.
boolean ConnSkipBody(TConn *conn)
{
    if (ConnBodyMissing(conn) > 0)
        return FALSE;
    uint64 left = conn->bodylength - conn->bodyread;
    uint32 fromBlock = conn->bodyheld - conn->bodypos;
    if (fromBlock > left)
        fromBlock = uint32(left);
    conn->bodypos += fromBlock;
    conn->bufferpos += uint32(left - fromBlock);
    conn->bodyread = conn->bodylength;
    return TRUE;
}
