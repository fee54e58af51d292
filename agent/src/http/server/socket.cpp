/*
 * Carries the server's bytes over one of three transports: a caller's ops table, a TLS session or
 * a plain descriptor, tested in that order when reading or writing. The Now calls make one attempt
 * and report through wait what to wait for, 1 for readable and 2 for writable. The Until calls go
 * on until a deadline in ClockMilliseconds() time, sleeping in SocketWaitUntil, which answers with
 * the same codes. Closing comes in three strengths, from a close that lets the last answer arrive
 * to a reset.
 */
#include "socket.h"

#include "thread.h"
#include "tls.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/sockios.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Writes go out in slices, each with its own deadline, so a slow but moving peer can
// receive a large body while a stalled one is dropped after one timeout.
const uint32 kWriteSlice = 64 * 1024;

// The test comes before the subtraction because the unsigned difference would wrap for a deadline
// already past. The cap keeps a far deadline from turning into a negative int, which poll takes as
// no timeout.
int remainingMs(uint64 deadline)
{
    uint64 now = ClockMilliseconds();
    if (now >= deadline)
        return 0;
    uint64 left = deadline - now;
    return left > 0x7FFFFFFF ? 0x7FFFFFFF : int(left);
}

// Returns length or -1, so after a failure the caller cannot tell how much went out and cannot
// resume the stream.
int plainWrite(TSocket *socket, const char *data, uint32 length, uint64 deadline)
{
    uint32 sent = 0;
    while (sent < length) {
        // Without MSG_NOSIGNAL a peer that has closed would raise SIGPIPE and by default end the
        // process; this way send fails with EPIPE.
        ssize_t n = send(socket->socket, data + sent, length - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += uint32(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            SocketWaitUntil(socket, FALSE, TRUE, deadline) == 2)
            continue;
        return -1;
    }
    return int(length);
}

// The ops table gets no deadline and has no way to say "try later", so a write of 0 counts as
// failure here.
int opsWrite(TSocket *socket, const char *data, uint32 length)
{
    uint32 sent = 0;
    while (sent < length) {
        int n = socket->ops->write(socket->opscontext, data + sent, length - sent);
        if (n <= 0)
            return -1;
        sent += uint32(n);
    }
    return int(length);
}

// How long a closing connection may take to send its TLS close-notify.
const uint64 kCloseNotifyMs = 1000;

boolean closeDescriptor(TSocket *socket)
{
    // The descriptor is forgotten even when close fails: Linux has released the number by then,
    // and a second close could hit a descriptor another thread has just opened.
    int rc = close(socket->socket);
    socket->socket = -1;
    return rc == 0;
}

// Drops what the peer sent and we never read, so that closing sends FIN rather than RST and
// the peer still receives the answer that preceded the close.
void drainUnread(int fd)
{
    // The FIN is queued behind the answer first, then at most 16 reads of 4096 bytes (64 KiB) are
    // dropped, so a peer that keeps sending cannot hold up the close.
    shutdown(fd, SHUT_WR);
    char scratch[4096];
    for (int i = 0; i < 16; i++) {
        ssize_t got = recv(fd, scratch, sizeof(scratch), MSG_DONTWAIT);
        if (got <= 0)
            break;
    }
}

// One non-blocking recv or send on a plain socket, retried when interrupted: its byte count, or
// -1 with *wait set to blocked (the readiness to wait for) when the socket would block, left 0
// on a failure.
template <typename Call>
int plainNow(Call call, uint32 blocked, uint32 *wait)
{
    for (;;) {
        ssize_t n = call();
        // Zero from recv is the peer's end of stream and is handed on as a count, with wait still
        // 0.
        if (n >= 0)
            return int(n);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            *wait = blocked;
        return -1;
    }
}

}  // namespace

boolean SocketInit()
{
    return TRUE;
}

// Closes and frees nothing, so a socket still holding a descriptor or TLS session would leak it
// here.
void SocketReset(TSocket *socket)
{
    socket->socket = -1;
    socket->ssl = nullptr;
    socket->timeout = SOCKET_DEFAULT_TIMEOUT;
    socket->ops = nullptr;
    socket->opscontext = nullptr;
}

boolean SocketCreate(TSocket *socket_, int family)
{
    SocketReset(socket_);
    socket_->socket = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_->socket < 0)
        return FALSE;
    int on = 1;
    return setsockopt(socket_->socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) == 0;
}

boolean SocketBind(TSocket *socket, const TIPAddr *address, uint16 port)
{
    // No address means any IPv6 address, so the socket must then have been created with AF_INET6,
    // as ServerInit does.
    if (!address || address->family == AF_INET6) {
        struct sockaddr_in6 sa;
        memset(&sa, 0, sizeof(sa));
        sa.sin6_family = AF_INET6;
        sa.sin6_port = htons(port);
        sa.sin6_addr = address ? address->ip.ipv6 : in6addr_any;
        return bind(socket->socket, reinterpret_cast<struct sockaddr *>(&sa), sizeof(sa)) == 0;
    }
    if (address->family == AF_INET) {
        struct sockaddr_in sa;
        memset(&sa, 0, sizeof(sa));
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr = address->ip.ipv4;
        return bind(socket->socket, reinterpret_cast<struct sockaddr *>(&sa), sizeof(sa)) == 0;
    }
    return FALSE;
}

boolean SocketListen(TSocket *socket, uint32 backlog)
{
    // Linux hands these options down to accepted sockets, which is why they are set on the
    // listener before it listens. Their failure is ignored, as connections work without them.
    int on = 1;
    setsockopt(socket->socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    setsockopt(socket->socket, SOL_SOCKET, SO_SNDBUF, &SOCKET_SEND_BUFFER,
               sizeof(SOCKET_SEND_BUFFER));
    return listen(socket->socket, int(backlog)) == 0;
}

boolean SocketAccept(TSocket *listener, TSocket *accepted, TIPAddr *peer)
{
    struct sockaddr_storage sa;
    socklen_t size;
    int fd;
    do {
        // accept4 overwrites size, so it is set again for every try.
        size = sizeof(sa);
        // Linux does not pass on the listener's non-blocking mode, and plainWrite needs it: on a
        // blocking descriptor send would sleep past the deadline instead of returning EAGAIN.
        fd = accept4(listener->socket, reinterpret_cast<struct sockaddr *>(&sa), &size,
                     SOCK_CLOEXEC | SOCK_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return FALSE;
    SocketReset(accepted);
    accepted->socket = fd;
    accepted->timeout = listener->timeout;
    memset(peer, 0, sizeof(*peer));
    peer->family = sa.ss_family;
    if (sa.ss_family == AF_INET)
        peer->ip.ipv4 = reinterpret_cast<struct sockaddr_in *>(&sa)->sin_addr;
    else if (sa.ss_family == AF_INET6)
        peer->ip.ipv6 = reinterpret_cast<struct sockaddr_in6 *>(&sa)->sin6_addr;
    return TRUE;
}

boolean SocketSecure(TSocket *socket, boolean secure)
{
    return SocketSecureUntil(socket, secure, ClockMilliseconds() + socket->timeout);
}

boolean SocketSecureUntil(TSocket *socket, boolean secure, uint64 deadline)
{
    return secure ? TLSAccept(socket, deadline) : TRUE;
}

int SocketSecureReady(TSocket *socket)
{
    return socket->ops ? 1 : TLSFirstRecordArrived(socket->socket);
}

boolean SocketSecureStep(TSocket *socket, uint32 *wait)
{
    return TLSAcceptStep(socket, wait);
}

int SocketReadNow(TSocket *socket, char *buffer, uint32 length, uint32 *wait)
{
    *wait = 0;
    if (socket->ops)
        return socket->ops->read(socket->opscontext, buffer, length);
    if (socket->ssl)
        return TLSReadNow(socket, buffer, length, wait);
    return plainNow([&] { return recv(socket->socket, buffer, length, MSG_DONTWAIT); }, 1, wait);
}

// On a plain socket the count may be less than length, and the caller sends the rest; an ops
// transport takes the whole or fails.
int SocketWriteNow(TSocket *socket, const char *data, uint32 length, uint32 *wait)
{
    *wait = 0;
    if (socket->ops)
        return opsWrite(socket, data, length);
    if (socket->ssl)
        return TLSWriteNow(socket, data, length, wait);
    return plainNow([&] { return send(socket->socket, data, length, MSG_NOSIGNAL | MSG_DONTWAIT); },
                    2, wait);
}

int SocketReadUntil(TSocket *socket, char *buffer, uint32 length, uint64 deadline)
{
    uint32 wait;
    for (;;) {
        // Reading comes before waiting, so bytes already here are returned even when the deadline
        // has passed. A timeout returns the same -1 as a failure.
        int got = SocketReadNow(socket, buffer, length, &wait);
        if (got >= 0 || wait == 0 ||
            SocketWaitUntil(socket, wait == 1, wait == 2, deadline) != wait)
            return got;
    }
}

int SocketWriteUntil(TSocket *socket, const char *data, uint32 length, uint64 deadline)
{
    if (socket->ops)
        return opsWrite(socket, data, length);
    if (socket->ssl)
        return TLSWrite(socket, data, length, deadline);
    return plainWrite(socket, data, length, deadline);
}

int SocketRead(TSocket *socket, char *buffer, uint32 length)
{
    return SocketReadUntil(socket, buffer, length, ClockMilliseconds() + socket->timeout);
}

int SocketWrite(TSocket *socket, const char *data, uint32 length)
{
    uint32 sent = 0;
    while (sent < length) {
        // 150000 bytes go out as 65536, 65536 and 18928, each slice with a fresh timeout.
        uint32 slice = length - sent < kWriteSlice ? length - sent : kWriteSlice;
        if (SocketWriteUntil(socket, data + sent, slice, ClockMilliseconds() + socket->timeout) !=
            int(slice))
            return -1;
        sent += slice;
    }
    return int(length);
}

uint32 SocketCheckAndWait(TSocket *socket, boolean read, boolean write, uint32 milliseconds)
{
    if (socket->ops)
        return socket->ops->wait(socket->opscontext, read, write, milliseconds);
    struct pollfd pfd = {socket->socket, short((read ? POLLIN : 0) | (write ? POLLOUT : 0)), 0};
    uint64 deadline = ClockMilliseconds() + milliseconds;
    for (;;) {
        // The time left is worked out again after an interrupted poll, so signals cannot stretch
        // the wait.
        int wait = milliseconds == SOCKET_WAIT_FOREVER ? -1 : remainingMs(deadline);
        int rc = poll(&pfd, 1, wait);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0)
            return 0;
        // A hang-up or error counts as readable, so that the next read reports it. When both
        // directions are ready, reading wins.
        if (read && (pfd.revents & (POLLIN | POLLHUP | POLLERR)))
            return 1;
        if (write && (pfd.revents & (POLLOUT | POLLERR)))
            return 2;
        return 0;
    }
}

uint32 SocketWait(TSocket *socket, boolean read, boolean write, uint32 milliseconds)
{
    // Bytes OpenSSL has already decrypted are invisible to poll, which could sleep while they wait
    // to be read.
    if (read && socket->ssl && TLSPending(socket) > 0)
        return 1;
    return SocketCheckAndWait(socket, read, write, milliseconds);
}

uint32 SocketWaitUntil(TSocket *socket, boolean read, boolean write, uint64 deadline)
{
    int left = remainingMs(deadline);
    if (left <= 0)
        return 0;
    // The socket's own timeout caps a single wait: with 20000 ms to the deadline and a timeout of
    // 5000, a silent peer yields 0 after 5000. Data pending in TLS is not checked, so callers try
    // the read first.
    uint32 wait = uint32(left) < socket->timeout ? uint32(left) : socket->timeout;
    return SocketCheckAndWait(socket, read, write, wait);
}

boolean SocketBlocking(TSocket *socket, boolean blocking)
{
    int nonBlocking = blocking ? 0 : 1;
    return ioctl(socket->socket, FIONBIO, &nonBlocking) == 0;
}

boolean SocketReadDrained(TSocket *socket)
{
    if (socket->ops)
        return FALSE;
    // A short receive emptied the kernel's queue. TLS hands out one record per read: what
    // OpenSSL still holds is more to read now, and the kernel's bytes make the socket readable.
    return !socket->ssl || TLSPending(socket) == 0;
}

uint32 SocketAvailableReadBytes(TSocket *socket)
{
    if (socket->ops)
        return socket->ops->available(socket->opscontext);
    if (socket->ssl) {
        uint32 pending = TLSPending(socket);
        if (pending > 0)
            return pending;
    }
    // Under TLS this counts encrypted bytes, record overhead included, so a read may yield fewer
    // or none.
    int count = 0;
    if (ioctl(socket->socket, FIONREAD, &count) != 0 || count < 0)
        return 0;
    return uint32(count);
}

// Counts sent bytes the peer has not acknowledged plus those still queued. A failed query also
// gives 0, so 0 alone does not prove delivery.
uint64 SocketUnacknowledged(TSocket *socket)
{
    int count = 0;
    if (socket->ops || socket->socket < 0 || ioctl(socket->socket, SIOCOUTQ, &count) != 0 ||
        count < 0)
        return 0;
    return uint64(count);
}

boolean SocketClose(TSocket *socket)
{
    // The close-notify has to go out before drainUnread shuts down the sending side.
    if (socket->ssl)
        TLSShutdown(socket, ClockMilliseconds() + kCloseNotifyMs);
    if (socket->socket < 0)
        return TRUE;
    if (!socket->ops)
        drainUnread(socket->socket);
    return closeDescriptor(socket);
}

// Does not wait or drain: the deadline 0 is already past, and closing with unread input makes the
// kernel send RST, which can cost the peer the end of the answer.
boolean SocketCloseNow(TSocket *socket)
{
    if (socket->ssl)
        TLSShutdown(socket, 0);
    return socket->socket < 0 || closeDescriptor(socket);
}

boolean SocketAbort(TSocket *socket)
{
    if (socket->ssl)
        TLSShutdown(socket, 0);
    if (socket->socket < 0)
        return TRUE;
    // Linger on with zero seconds makes close discard unsent data and send RST.
    struct linger reset = {1, 0};
    setsockopt(socket->socket, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    return closeDescriptor(socket);
}

boolean SocketShutdownWrite(TSocket *socket)
{
    return SocketShutdownWriteBy(socket, ClockMilliseconds() + kCloseNotifyMs);
}

// Ends sending but keeps the descriptor open for reading, so one of the closing calls must still
// follow. An ops transport gives FALSE without anything having failed.
boolean SocketShutdownWriteBy(TSocket *socket, uint64 deadline)
{
    if (socket->ssl)
        TLSShutdown(socket, deadline);
    return socket->socket >= 0 && !socket->ops && shutdown(socket->socket, SHUT_WR) == 0;
}

// Holds good just after the failed call, since later library calls may overwrite errno; ServerInit
// therefore saves it before tracing.
int SocketError()
{
    return errno;
}

// FALSE for an unknown family or a text buffer too small; IPv6 needs up to 46 bytes with the
// terminator. SessionLogLine then writes no line.
boolean SocketAddressText(const TIPAddr *address, char *text, uint32 size)
{
    if (address->family == AF_INET)
        return inet_ntop(AF_INET, &address->ip.ipv4, text, size) != nullptr;
    if (address->family == AF_INET6)
        return inet_ntop(AF_INET6, &address->ip.ipv6, text, size) != nullptr;
    return FALSE;
}
