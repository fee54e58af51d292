// Socket layer of the server: the listening socket, accepted connections, readiness waits,
// reads and writes, plain or over TLS. Accepted sockets are non-blocking; every wait has a
// deadline, so a stalled peer cannot hold a connection for longer than the socket's timeout.
#pragma once

#include "server_types.h"

#include <netinet/in.h>

struct ssl_st;

// Replaceable transport of one socket (tests and the fuzzer feed bytes without a network).
// read/write return the byte count, 0 when the peer has closed, or -1; wait returns
// 1 readable, 2 writable, 0 on time-out; available returns the bytes ready to read.
struct TSocketOps {
    int (*read)(void *context, char *buffer, uint32 length);
    int (*write)(void *context, const char *data, uint32 length);
    uint32 (*wait)(void *context, boolean read, boolean write, uint32 milliseconds);
    uint32 (*available)(void *context);
};

struct TSocket {
    int socket;             // descriptor, -1 for none
    struct ssl_st *ssl;     // TLS session of the connection, or null
    uint32 timeout;         // milliseconds one TLS or I/O wait may take (30000)
    const TSocketOps *ops;  // null: the real socket
    void *opscontext;
};

struct TIPAddr {
    int family;  // AF_INET or AF_INET6
    union {
        struct in_addr ipv4;
        struct in6_addr ipv6;
    } ip;
};

const uint32 SOCKET_DEFAULT_TIMEOUT = 30000;
const uint32 SOCKET_WAIT_FOREVER = 0xFFFFFFFFu;
// The send buffer every accepted connection inherits from the listening socket (the kernel
// doubles it for its bookkeeping): what a reader that stalls can pin of the host's memory,
// where the kernel would otherwise grow the buffer to 4 MiB.
const int SOCKET_SEND_BUFFER = 128 * 1024;

boolean SocketInit();
// Empties the record: no descriptor, no TLS session, the real socket, SOCKET_DEFAULT_TIMEOUT.
void SocketReset(TSocket *socket);
// A stream socket of the family with SO_REUSEADDR; FALSE if either call fails.
boolean SocketCreate(TSocket *socket, int family);
// Binds to the address (null: the IPv6 wildcard) and port.
boolean SocketBind(TSocket *socket, const TIPAddr *address, uint16 port);
// TCP_NODELAY on and the send buffer capped at SOCKET_SEND_BUFFER, then listen.
boolean SocketListen(TSocket *socket, uint32 backlog);
// Accepts one connection (retried on EINTR); the new socket is non-blocking, close-on-exec,
// has the listener's timeout and no TLS session. FALSE with errno set on failure.
boolean SocketAccept(TSocket *listener, TSocket *accepted, TIPAddr *peer);
// The TLS handshake when secure is set, within the socket's timeout; TRUE at once otherwise.
boolean SocketSecure(TSocket *socket, boolean secure);
// The same, finished by the deadline (ClockMilliseconds()); FALSE when it passes.
boolean SocketSecureUntil(TSocket *socket, boolean secure, uint64 deadline);
// Before the first TLS handshake step of an accepted socket: 1 when the peer's first TLS
// record has arrived whole (or bytes that are no TLS at all), so that a step can use it; 0
// while more is to come (new bytes make the socket readable); -1 when the peer stopped sending
// before. Reads nothing.
int SocketSecureReady(TSocket *socket);
// Advances the TLS handshake as far as the socket allows now, without waiting. TRUE when it is
// done; FALSE with *wait 1 (readable) or 2 (writable) when it needs the socket ready, or
// *wait 0 when it failed.
boolean SocketSecureStep(TSocket *socket, uint32 *wait);
// Reads up to length bytes, waiting at most the socket's timeout: bytes read, or <= 0.
int SocketRead(TSocket *socket, char *buffer, uint32 length);
// Writes all length bytes unless the peer fails or stalls: bytes written, or <= 0.
int SocketWrite(TSocket *socket, const char *data, uint32 length);
// 1 readable (immediately for decrypted TLS bytes), 2 writable, 0 time-out or error.
uint32 SocketWait(TSocket *socket, boolean read, boolean write, uint32 milliseconds);
// SocketWait without the TLS buffered-bytes shortcut.
uint32 SocketCheckAndWait(TSocket *socket, boolean read, boolean write, uint32 milliseconds);
boolean SocketBlocking(TSocket *socket, boolean blocking);
// Decrypted bytes held by OpenSSL, else the kernel's count; 0 if the query fails.
uint32 SocketAvailableReadBytes(TSocket *socket);
// Bytes written to the socket that the peer has not acknowledged yet (sent or not; over TLS,
// bytes of records); 0 for a test transport or if the query fails.
uint64 SocketUnacknowledged(TSocket *socket);
// Reads what the socket holds now, without waiting: bytes read, 0 when the peer has closed, or
// -1 with *wait 1 or 2 when the socket must become readable or writable first (TLS may need
// to write), *wait 0 on failure.
int SocketReadNow(TSocket *socket, char *buffer, uint32 length, uint32 *wait);
// Writes what the socket takes now, without waiting: bytes written (over TLS all of them), or -1
// with *wait 2 (or 1) when it must become writable (readable) first, *wait 0 on failure. A TLS
// write that must wait is repeated with the same bytes and length.
int SocketWriteNow(TSocket *socket, const char *data, uint32 length, uint32 *wait);
// After a SocketReadNow that returned fewer bytes than asked: TRUE when that read took all
// the socket held, so that another would only find it would block. Bytes that arrive later
// make the socket readable. FALSE when it cannot be told (a test transport).
boolean SocketReadDrained(TSocket *socket);
// TLS shutdown (if any), then the descriptor is closed.
boolean SocketClose(TSocket *socket);
// The same without waiting for anything (a close-notify that cannot go out at once is left out).
boolean SocketCloseNow(TSocket *socket);
// Closes at once with a reset (a TLS close-notify only if it goes out without waiting): for an
// answer given up, whose unsent bytes would otherwise stay queued to a peer that reads nothing.
boolean SocketAbort(TSocket *socket);
// Ends our side: TLS close-notify (if any, and the TLS session released), then a TCP shutdown
// for writing, so the peer reads the end of what it was sent while we may still read from it.
boolean SocketShutdownWrite(TSocket *socket);
// The same with the close-notify sent by the deadline (ClockMilliseconds(); one already passed
// allows no waiting).
boolean SocketShutdownWriteBy(TSocket *socket, uint64 deadline);
int SocketError();
// Sets up the process's TLS server context; prints the reason and returns FALSE on failure.
boolean SocketSSLInit(const char *keyfile, const char *certfile, const char *ciphers);

// Deadline-bounded forms used by the connection layer (deadline in ClockMilliseconds()).
int SocketReadUntil(TSocket *socket, char *buffer, uint32 length, uint64 deadline);
int SocketWriteUntil(TSocket *socket, const char *data, uint32 length, uint64 deadline);
// Text of an address ("127.0.0.1", "::1"); FALSE if it does not convert.
boolean SocketAddressText(const TIPAddr *address, char *text, uint32 size);
// Waits for readiness until the deadline, each single wait at most the socket's timeout.
uint32 SocketWaitUntil(TSocket *socket, boolean read, boolean write, uint64 deadline);
