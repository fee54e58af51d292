// TLS over OpenSSL 3: one server context for the process, non-blocking sessions driven by
// poll with deadlines. OpenSSL 3 locks its own state and seeds itself from the system, so
// no locking callbacks and no extra seed bytes are installed.
#include "tls.h"

#include "report.h"
#include "thread.h"
#include "trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

SSL_CTX *_SSL_Context = nullptr;

// A TLS record's header: its content type, protocol version (2 bytes) and length (2 bytes).
const uint32 kRecordHeader = 5;
const uint8 kHandshakeRecord = 22;
// The longest record a peer may send: 2^14 bytes and what encryption may add.
const uint32 kLongestRecord = 16384 + 2048;

enum class Step {
    Done,
    Retry,
    Failed
};

// The readiness an OpenSSL call that did not complete asks for: 1 readable, 2 writable, or 0
// when it failed.
uint32 wantedWait(TSocket *socket, int result)
{
    int error = SSL_get_error(socket->ssl, result);
    if (error == SSL_ERROR_WANT_READ)
        return 1;
    if (error == SSL_ERROR_WANT_WRITE)
        return 2;
    return 0;
}

// The kind of a failed handshake, from the result's error and the error queue, which is emptied.
TReportKind handshakeFailure(int sslError)
{
    TReportKind kind = sslError == SSL_ERROR_SYSCALL ? report_closed : report_handshake;
    for (unsigned long error; (error = ERR_get_error()) != 0;) {
        if (ERR_GET_LIB(error) != ERR_LIB_SSL)
            continue;
        switch (ERR_GET_REASON(error)) {
        case SSL_R_HTTP_REQUEST:
        case SSL_R_HTTPS_PROXY_REQUEST:
            kind = report_plain_http;
            break;
        case SSL_R_NO_SHARED_CIPHER:
        case SSL_R_NO_CIPHERS_AVAILABLE:
        case SSL_R_UNSUPPORTED_PROTOCOL:
        case SSL_R_NO_PROTOCOLS_AVAILABLE:
        case SSL_R_VERSION_TOO_LOW:
        case SSL_R_INAPPROPRIATE_FALLBACK:
        case SSL_R_NO_SHARED_GROUPS:
        case SSL_R_NO_SHARED_SIGNATURE_ALGORITHMS:
        case SSL_R_NO_SUITABLE_SIGNATURE_ALGORITHM:
            kind = report_no_shared;
            break;
        case SSL_R_UNEXPECTED_EOF_WHILE_READING:
            kind = report_closed;
            break;
        default:
            break;
        }
    }
    return kind;
}

// A session that failed after its handshake: counted when OpenSSL says why (a peer that just
// left says nothing), and the error queue emptied.
void sessionFailure()
{
    if (ERR_peek_error() != 0)
        ReportCount(report_session);
    ERR_clear_error();
}

// Classifies the result of an OpenSSL call and waits for the readiness it asks for.
Step retryAfter(TSocket *socket, int result, uint64 deadline)
{
    if (result > 0)
        return Step::Done;
    uint32 wait = wantedWait(socket, result);
    if (wait == 0)
        return Step::Failed;
    return SocketWaitUntil(socket, wait == 1, wait == 2, deadline) == wait ? Step::Retry
                                                                           : Step::Failed;
}

// TLS 1.2 suites offered without a configured list: forward secret (ECDHE, DHE) with an AEAD
// cipher only. TLS 1.3 suites are all of that kind and keep their defaults.
const char kForwardSecretAead[] = "ECDHE+AESGCM:ECDHE+CHACHA20:DHE+AESGCM:DHE+CHACHA20:!aNULL:!PSK";

boolean forwardSecretAead(const SSL_CIPHER *cipher)
{
    int exchange = SSL_CIPHER_get_kx_nid(cipher);
    int auth = SSL_CIPHER_get_auth_nid(cipher);
    return SSL_CIPHER_is_aead(cipher) && auth != NID_auth_null && auth != NID_auth_psk &&
           (exchange == NID_kx_ecdhe || exchange == NID_kx_dhe);
}

// TRUE when the configured list names the suite itself (not through a keyword like HIGH).
boolean namedIn(const char *list, const char *name)
{
    size_t length = strlen(name);
    for (const char *p = list; (p = strstr(p, name)) != nullptr; p += length) {
        boolean starts = p == list || strchr(":, ", p[-1]);
        boolean ends = p[length] == '\0' || strchr(":, ", p[length]);
        if (starts && ends)
            return TRUE;
    }
    return FALSE;
}

// The TLS 1.2 suites: the forward-secret AEAD ones, narrowed by a configured list. A suite of
// another kind is offered only when the configured list names it exactly, so a keyword such as
// "HIGH" or "DEFAULT" never brings back static-RSA or CBC suites. FALSE when nothing is left.
boolean setCipherSuites(SSL_CTX *context, const char *configured)
{
    if (!configured)
        return SSL_CTX_set_cipher_list(context, kForwardSecretAead) > 0;
    if (SSL_CTX_set_cipher_list(context, configured) <= 0)
        return FALSE;
    std::string kept;
    STACK_OF(SSL_CIPHER) *suites = SSL_CTX_get_ciphers(context);
    for (int i = 0; i < sk_SSL_CIPHER_num(suites); i++) {
        const SSL_CIPHER *cipher = sk_SSL_CIPHER_value(suites, i);
        if (SSL_CIPHER_get_protocol_id(cipher) >> 8 == 0x13)
            continue;  // TLS 1.3 suites are not part of this list
        const char *name = SSL_CIPHER_get_name(cipher);
        if (forwardSecretAead(cipher) || namedIn(configured, name))
            kept += (kept.empty() ? "" : ":") + std::string(name);
    }
    return !kept.empty() && SSL_CTX_set_cipher_list(context, kept.c_str()) > 0;
}

// Runs one OpenSSL call under the retry rule until it completes, fails or the deadline passes;
// the call's last result. A failure is counted, not printed: a peer could repeat it at will.
template <typename Call>
int retried(TSocket *socket, uint64 deadline, Call call)
{
    for (;;) {
        ERR_clear_error();
        int result = call();
        Step step = retryAfter(socket, result, deadline);
        if (step == Step::Done)
            return result;
        if (step == Step::Failed) {
            sessionFailure();
            return result;
        }
    }
}

}  // namespace

boolean SocketSSLInit(const char *keyfile, const char *certfile, const char *ciphers)
{
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);

    SSL_CTX *context = SSL_CTX_new(TLS_server_method());
    if (!context)
        return FALSE;
    // TLS 1.2 is the floor; its suites are chosen by setCipherSuites.
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION |
                                     SSL_OP_IGNORE_UNEXPECTED_EOF);
    // Thousands of connections may wait for their request at once: an idle session gives its
    // record buffers back.
    SSL_CTX_set_mode(context, SSL_MODE_RELEASE_BUFFERS);
    // Records are read with what follows them in one system call, not header and body apart.
    SSL_CTX_set_read_ahead(context, 1);

    if (SSL_CTX_use_certificate_chain_file(context, certfile) <= 0 ||
        SSL_CTX_use_PrivateKey_file(context, keyfile, SSL_FILETYPE_PEM) <= 0 ||
        SSL_CTX_check_private_key(context) <= 0) {
        TraceMsg("Check both key and certificate files.\n");
        ERR_print_errors_fp(stderr);
        SSL_CTX_free(context);
        return FALSE;
    }
    SSL_CTX_set_dh_auto(context, 1);
    if (!setCipherSuites(context, ciphers)) {
        TraceMsg("No cipher could be used.\n");
        ERR_print_errors_fp(stderr);
        SSL_CTX_free(context);
        return FALSE;
    }
    SSL *probe = SSL_new(context);
    if (!probe) {
        TraceMsg("Can't retrieve available ciphers list.\n");
        SSL_CTX_free(context);
        return FALSE;
    }
    SSL_free(probe);

    if (_SSL_Context)
        SSL_CTX_free(_SSL_Context);
    _SSL_Context = context;
    return TRUE;
}

int TLSFirstRecordArrived(int fd)
{
    uint8 header[kRecordHeader];
    ssize_t got;
    do {
        got = recv(fd, header, sizeof(header), MSG_PEEK | MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
        ReportCount(report_closed);
        return -1;
    }
    if (got > 0 && header[0] != kHandshakeRecord)
        return 1;
    if (got == ssize_t(kRecordHeader)) {
        uint32 length = uint32(header[3]) << 8 | header[4];
        int queued = 0;
        if (length > kLongestRecord ||
            (ioctl(fd, FIONREAD, &queued) == 0 && uint32(queued) >= kRecordHeader + length))
            return 1;
    }
    // Not whole yet: more may come unless the peer has stopped sending.
    struct pollfd peer = {fd, POLLRDHUP, 0};
    if (poll(&peer, 1, 0) > 0 && (peer.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
        ReportCount(report_closed);
        return -1;
    }
    return 0;
}

boolean TLSAcceptStep(TSocket *socket, uint32 *wait)
{
    *wait = 0;
    if (!socket->ssl) {
        if (!_SSL_Context)
            return FALSE;
        socket->ssl = SSL_new(_SSL_Context);
        if (!socket->ssl || !SSL_set_fd(socket->ssl, socket->socket)) {
            ReportCount(report_handshake);
            ERR_clear_error();
            return FALSE;
        }
        SocketBlocking(socket, FALSE);
        SSL_set_accept_state(socket->ssl);
    }
    ERR_clear_error();
    int result = SSL_accept(socket->ssl);
    if (result > 0)
        return TRUE;
    int error = SSL_get_error(socket->ssl, result);
    *wait = error == SSL_ERROR_WANT_READ ? 1 : error == SSL_ERROR_WANT_WRITE ? 2 : 0;
    if (*wait == 0)
        ReportCount(handshakeFailure(error));
    return FALSE;
}

boolean TLSAccept(TSocket *socket, uint64 deadline)
{
    uint32 wait;
    while (!TLSAcceptStep(socket, &wait)) {
        if (wait == 0 || SocketWaitUntil(socket, wait == 1, wait == 2, deadline) != wait)
            return FALSE;
    }
    return TRUE;
}

int TLSReadNow(TSocket *socket, char *buffer, uint32 length, uint32 *wait)
{
    *wait = 0;
    ERR_clear_error();
    int result = SSL_read(socket->ssl, buffer, int(length));
    if (result > 0)
        return result;
    if (SSL_get_error(socket->ssl, result) == SSL_ERROR_ZERO_RETURN)
        return 0;
    *wait = wantedWait(socket, result);
    if (*wait == 0)
        sessionFailure();
    return -1;
}

int TLSWrite(TSocket *socket, const char *data, uint32 length, uint64 deadline)
{
    if (length == 0)
        return 0;
    int result =
        retried(socket, deadline, [&] { return SSL_write(socket->ssl, data, int(length)); });
    return result > 0 ? result : -1;
}

int TLSWriteNow(TSocket *socket, const char *data, uint32 length, uint32 *wait)
{
    *wait = 0;
    if (length == 0)
        return 0;
    ERR_clear_error();
    int result = SSL_write(socket->ssl, data, int(length));
    if (result > 0)
        return result;
    *wait = wantedWait(socket, result);
    if (*wait == 0)
        sessionFailure();
    return -1;
}

uint32 TLSPending(TSocket *socket)
{
    int pending = SSL_pending(socket->ssl);
    if (pending > 0)
        return uint32(pending);
    // Read ahead: bytes of a record not yet decrypted are still bytes to read.
    return SSL_has_pending(socket->ssl) ? 1 : 0;
}

void TLSShutdown(TSocket *socket, uint64 deadline)
{
    // Our close-notify is sent by the deadline; the peer's is not waited for, so a peer that
    // never answers cannot hold the connection.
    if (SSL_is_init_finished(socket->ssl)) {
        for (;;) {
            ERR_clear_error();
            int result = SSL_shutdown(socket->ssl);
            if (result != 0 && retryAfter(socket, result, deadline) == Step::Retry)
                continue;
            if (result == 0) {
                ERR_clear_error();
                SSL_shutdown(socket->ssl);
            }
            break;
        }
    }
    ERR_clear_error();
    SSL_free(socket->ssl);
    socket->ssl = nullptr;
}
