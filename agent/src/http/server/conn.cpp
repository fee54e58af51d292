#include "conn.h"

#include "server.h"

#include <cerrno>
#include <cstring>
#include <sys/sendfile.h>
#include <unistd.h>

namespace {

const uint32 kBufferData = CONN_BUFFER_SIZE - 1;
const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";

// Sends file bytes straight from the page cache on a plain socket; FALSE on failure or stall.
boolean sendFileDirect(TConn *conn, TFile *file, uint64 first, uint64 count)
{
    off_t offset = off_t(first);
    uint64 sent = 0;
    while (sent < count) {
        uint64 slice = count - sent;
        if (slice > (1u << 30))
            slice = 1u << 30;
        ssize_t n = sendfile(conn->socket.socket, *file, &offset, size_t(slice));
        if (n > 0) {
            sent += uint64(n);
            conn->outbytes += uint64(n);
            continue;
        }
        if (n == 0)
            return FALSE;  // the file is shorter than announced
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) &&
            SocketWaitUntil(&conn->socket, FALSE, TRUE,
                            ClockMilliseconds() + conn->socket.timeout) == 2)
            continue;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

void ConnInit(TConn *conn, TServer *srv, const TSocket *socket, const TIPAddr *peer)
{
    conn->server = srv;
    conn->socket = *socket;
    conn->peerip = *peer;
    conn->buffersize = 0;
    conn->bufferpos = 0;
    ConnReadInit(conn);
    conn->state = conn_serving;
    conn->requests = 0;
    conn->request = nullptr;
    conn->since = 0;
    conn->lingered = 0;
    conn->events = 0;
    conn->prev = conn->next = nullptr;
}

void ConnReadInit(TConn *conn)
{
    uint32 unread = conn->buffersize - conn->bufferpos;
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
}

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

uint64 ConnBodyDeadline(uint64 bodystart, uint64 bytes, uint32 timeout)
{
    uint64 blocks = bytes / CONN_MIN_BODY_BYTES + 1;
    return bodystart + uint64(timeout) * 1000 * blocks;
}

boolean ConnReadBlock(TConn *conn, void *destination, uint32 length, uint32 timeout)
{
    uint64 now = ClockMilliseconds();
    uint32 buffered = conn->buffersize - conn->bufferpos;
    if (conn->expectcontinue) {
        // The client waits for this before it sends the body (unless it already did).
        conn->expectcontinue = FALSE;
        if (buffered == 0 && !ConnWrite(conn, kContinue, sizeof(kContinue) - 1))
            return FALSE;
    }
    if (conn->bodystart == 0)
        conn->bodystart = now;
    uint64 deadline = now + uint64(timeout) * 1000;
    uint32 rateTimeout = conn->server ? conn->server->timeout : timeout;
    uint64 rateDeadline = ConnBodyDeadline(conn->bodystart, conn->bodyread + length, rateTimeout);
    if (rateDeadline < deadline)
        deadline = rateDeadline;

    char *out = static_cast<char *>(destination);
    uint32 got = buffered < length ? buffered : length;
    memcpy(out, conn->buffer + conn->bufferpos, got);
    conn->bufferpos += got;
    conn->bodyread += got;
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

boolean ConnWrite(TConn *conn, const void *data, uint32 length)
{
    conn->outbytes += length;
    return SocketWrite(&conn->socket, static_cast<const char *>(data), length) == int(length);
}

boolean ConnWriteFromFile(TConn *conn, TFile *file, uint64 first, uint64 last, void *buffer,
                          uint32 size)
{
    uint64 count = last - first + 1;  // 0 for an empty file's whole range (last = -1)
    if (count == 0)
        return TRUE;
    if (!conn->socket.ssl && !conn->socket.ops)
        return sendFileDirect(conn, file, first, count);
    if (!FileSeek(file, first, SEEK_SET))
        return FALSE;
    uint64 sent = 0;
    while (sent < count) {
        uint64 missing = count - sent;
        uint32 want = missing < size ? uint32(missing) : size;
        int32 got = FileRead(file, buffer, want);
        if (got <= 0)
            break;
        if (!ConnWrite(conn, buffer, uint32(got)))
            return FALSE;
        sent += uint32(got);
    }
    return sent == count;
}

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
    return conn->headoverrun || conn->bodyread < conn->bodylength;
}
