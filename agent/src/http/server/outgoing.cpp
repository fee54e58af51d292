#include "outgoing.h"

#include "server.h"

#include <cassert>
#include <cerrno>
#include <sys/sendfile.h>
#include <unistd.h>

namespace {

// File bytes read per TLS record (its largest) or test transport write.
const uint32 kChunk = 16 * 1024;
// sendfile takes at most this much per call.
const uint64 kSendfileSlice = uint64(1) << 30;

TOutgoing *queueOf(TConn *conn)
{
    if (!conn->out) {
        conn->out = new TOutgoing;
        conn->out->bytesSent = 0;
        conn->out->ownedFile = -1;
        conn->out->chunkLength = 0;
        conn->out->pending = 0;
        conn->out->after = conn_closed;
    }
    return conn->out;
}

uint32 serverTimeout(const TConn *conn)
{
    return conn->server ? conn->server->timeout : conn->socket.timeout / 1000;
}

// Bytes sent of the answer and over the connection's life.
void countSent(TConn *conn, uint64 count)
{
    conn->outbytes += count;
    conn->sent += count;
}

// Of count bytes written to the socket, those its peer acknowledged: the unacknowledged ones
// are the newest.
uint64 takenOf(TConn *conn, uint64 count)
{
    uint64 unacknowledged = SocketUnacknowledged(&conn->socket);
    return count > unacknowledged ? count - unacknowledged : 0;
}

// Sends bytes of a piece now: the count sent, or -1 with *wait as for SocketWriteNow. Over TLS
// a record at a time, and a write that had to wait again with the same length.
int sendBytesNow(TConn *conn, const char *data, size_t count, uint32 *wait)
{
    TOutgoing *out = conn->out;
    uint32 most = conn->socket.ssl ? kChunk : 0x40000000u;
    uint32 length = out->pending != 0 ? out->pending : count < most ? uint32(count) : most;
    int n = SocketWriteNow(&conn->socket, data, length, wait);
    out->pending = n < 0 && *wait != 0 && conn->socket.ssl ? length : 0;
    return n;
}

// Sends file bytes of the first piece now: the count sent, or -1 with *wait as for
// SocketWriteNow (0 too when the file ends before the range does).
int64_t sendFileNow(TConn *conn, TOutPiece &piece, uint32 *wait)
{
    *wait = 0;
    TOutgoing *out = conn->out;
    if (!conn->socket.ssl && !conn->socket.ops) {
        // Straight from the page cache.
        off_t offset = off_t(piece.first);
        uint64 slice = piece.length < kSendfileSlice ? piece.length : kSendfileSlice;
        for (;;) {
            ssize_t n = sendfile(conn->socket.socket, piece.file, &offset, size_t(slice));
            if (n > 0)
                return n;
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                *wait = 2;
            return -1;  // n == 0: the file is shorter than announced
        }
    }
    if (out->chunkLength == 0) {
        if (out->chunk.empty())
            out->chunk.resize(kChunk);
        uint64 want = piece.length < kChunk ? piece.length : kChunk;
        ssize_t got;
        do {
            got = pread(piece.file, out->chunk.data(), size_t(want), off_t(piece.first));
        } while (got < 0 && errno == EINTR);
        if (got <= 0)
            return -1;
        out->chunkLength = uint32(got);
    }
    int n = SocketWriteNow(&conn->socket, out->chunk.data(), out->chunkLength, wait);
    if (n <= 0)
        return -1;
    assert(uint32(n) == out->chunkLength);
    out->chunkLength = 0;
    return n;
}

}  // namespace

void OutgoingAdd(TConn *conn, const char *bytes, size_t count, int file, uint64 first,
                 uint64 length)
{
    TOutgoing *out = queueOf(conn);
    out->pieces.push_back(TOutPiece{std::string(bytes, count), file, first, length});
}

void OutgoingOwnFile(TConn *conn, int file)
{
    TOutgoing *out = queueOf(conn);
    assert(out->ownedFile < 0);
    out->ownedFile = file;
}

boolean OutgoingSendNow(TConn *conn, uint32 *wait, uint64 budget)
{
    TOutgoing *out = conn->out;
    *wait = 0;
    OutgoingStart(conn);
    uint64 stop = budget < UINT64_MAX - conn->outbytes ? conn->outbytes + budget : UINT64_MAX;
    while (!out->pieces.empty()) {
        TOutPiece &piece = out->pieces.front();
        while (out->bytesSent < piece.bytes.size()) {
            int n = sendBytesNow(conn, piece.bytes.data() + out->bytesSent,
                                 piece.bytes.size() - out->bytesSent, wait);
            if (n <= 0)
                return FALSE;
            out->bytesSent += size_t(n);
            countSent(conn, uint64(n));
        }
        while (piece.length > 0) {
            if (conn->outbytes >= stop) {
                *wait = 2;  // the socket may take more: the writable event comes at once
                return FALSE;
            }
            int64_t n = sendFileNow(conn, piece, wait);
            if (n <= 0)
                return FALSE;
            piece.first += uint64(n);
            piece.length -= uint64(n);
            countSent(conn, uint64(n));
        }
        out->pieces.pop_front();
        out->bytesSent = 0;
    }
    return TRUE;
}

void OutgoingStart(TConn *conn)
{
    if (conn->writestart == 0)
        conn->writestart = ClockMilliseconds();
}

uint64 OutgoingTaken(TConn *conn)
{
    return takenOf(conn, conn->outbytes);
}

boolean OutgoingReaderProgressed(TConn *conn)
{
    uint64 taken = takenOf(conn, conn->sent);
    if (taken <= conn->takenseen)
        return FALSE;
    conn->takenseen = taken;
    return TRUE;
}

boolean OutgoingOnTime(TConn *conn, uint64 now)
{
    return now <= ConnMinRateDeadline(conn->writestart, OutgoingTaken(conn), serverTimeout(conn));
}

boolean OutgoingAwaitReader(TConn *conn, uint32 wait)
{
    uint64 timeoutMs = uint64(serverTimeout(conn)) * 1000;
    OutgoingReaderProgressed(conn);
    uint64 progress = ClockMilliseconds();  // the reader is blamed from the wait's start only
    for (;;) {
        uint64 deadline =
            ConnMinRateDeadline(conn->writestart, OutgoingTaken(conn), serverTimeout(conn));
        if (progress + timeoutMs < deadline)
            deadline = progress + timeoutMs;
        if (ClockMilliseconds() >= deadline)
            return FALSE;
        if (SocketWaitUntil(&conn->socket, wait == 1, wait == 2, deadline) == wait)
            return TRUE;
        // A wait that ended early failed; one that reached its deadline looks at the reader.
        uint64 now = ClockMilliseconds();
        if (now < deadline)
            return FALSE;
        if (OutgoingReaderProgressed(conn))
            progress = now;
    }
}

boolean OutgoingSendAll(TConn *conn)
{
    uint32 wait;
    while (!OutgoingSendNow(conn, &wait)) {
        if (wait == 0 || !OutgoingAwaitReader(conn, wait))
            return FALSE;
    }
    return TRUE;
}

void OutgoingEnd(TConn *conn)
{
    TOutgoing *out = conn->out;
    if (!out)
        return;
    if (!out->pieces.empty())
        conn->outbytes = OutgoingTaken(conn);  // cut short
    if (!out->logline.empty() && conn->server)
        LogWriteWithBytes(conn->server, out->logline, conn->outbytes);
    if (out->ownedFile >= 0)
        close(out->ownedFile);
    delete out;
    conn->out = nullptr;
}

boolean ConnSendQueued(TConn *conn)
{
    uint32 wait;
    if (OutgoingSendNow(conn, &wait, OUTGOING_TURN_BYTES)) {
        OutgoingEnd(conn);
        return TRUE;
    }
    if (wait != 0)
        return TRUE;
    OutgoingEnd(conn);
    return FALSE;
}
