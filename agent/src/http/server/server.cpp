#include "server.h"

#include "door.h"
#include "outgoing.h"
#include "static_files.h"
#include "trace.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const uint32 kBindAttempts = 3;
const uint32 kBindRetryMs = 2000;
// How long a slot waits for the next request of a connection it has just answered.
const uint64 kNextHeadInSlotMs = 2;
const size_t kLoggedRequestLine = 948;
const size_t kLoggedUser = 64;

char *copyOrNull(const char *text)
{
    return text ? strdup(text) : nullptr;
}

// The request's answer by the URL handlers, newest first, then the default handler.
void dispatch(TSession *r)
{
    TServer *srv = r->server;
    for (uint32 i = srv->handlers.size; i > 0; i--) {
        URIHandler handler = reinterpret_cast<URIHandler>(srv->handlers.item[i - 1]);
        if (handler(r))
            return;
    }
    if (!srv->defaulthandler || !srv->defaulthandler(r))
        ResponseStatus(r, 404);
}

// Text for the log, cut to limit bytes: control bytes, '"' and '\' written as \xHH, so that
// a log line stays one line and cannot carry terminal escapes.
std::string loggable(const char *line, size_t limit)
{
    size_t length = strnlen(line, limit);
    std::string out;
    out.reserve(length);
    size_t plain = 0;  // start of the run of bytes not yet copied
    for (size_t i = 0; i < length; i++) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
            out.append(line + plain, i - plain);
            char escaped[8];
            snprintf(escaped, sizeof(escaped), "\\x%02X", c);
            out += escaped;
            plain = i + 1;
        }
    }
    out.append(line + plain, length - plain);
    return out;
}

// DateToLogString of the date, formatted once per second and thread: the text depends on the
// second alone.
void logDate(TDate *date, char *text)
{
    thread_local int64_t second = -1;
    thread_local char cached[DATE_TEXT_SIZE];
    int64_t now = DateToSeconds(date);
    if (now != second || now < 0) {
        DateToLogString(date, cached);
        second = now;
    }
    memcpy(text, cached, DATE_TEXT_SIZE);
}

// Appends the decimal text of value.
void appendDecimal(std::string &out, unsigned long long value)
{
    char digits[24];
    int length = snprintf(digits, sizeof(digits), "%llu", value);
    out.append(digits, size_t(length));
}

// Answers a request whose head was read (read TRUE) or refused (read FALSE, status set) and
// tells whether the connection goes on to a next request. The access-log line is written, or,
// when part of the answer is still queued, kept with it until it has gone out.
boolean answerRequest(TSession *r, boolean read)
{
    TConn *conn = r->conn;
    TServer *srv = r->server;
    if (read) {
        if (++conn->requests >= srv->keepalivemaxconn)
            r->keepalive = FALSE;
        r->cankeepalive = r->keepalive;
        if (r->status == 0) {
            if (r->versionmajor >= 2)
                ResponseStatus(r, 505);
            else if (!RequestValidURI(r))
                ResponseStatus(r, 400);
            else
                dispatch(r);
        }
    }
    HTTPWriteEnd(r);
    if (!r->done)
        ResponseError(r);
    // A body left unread is dropped from memory; one that has not all arrived closes the
    // connection: no slot waits for it.
    boolean keep = r->keepalive && r->cankeepalive && ConnSkipBody(conn);
    if (conn->out) {
        SessionLogLine(r, conn->out->logline);
        conn->out->after = keep ? conn_head : conn_closed;
    } else {
        SessionLog(r);
    }
    return keep;
}

enum class NextHead {
    Serve,      // in conn->request, with its body if it announced one the room takes in
    AwaitBody,  // in conn->request; its body is for the waiting room to take in
    None        // not here yet
};

// A busy client's next request usually follows its answer at once: the slot waits a moment for
// its head, unless another connection waits for a slot. A body that did not come with the head
// is never waited for here.
NextHead nextHeadInSlot(TDoor *door, TConn *conn)
{
    uint64 until = ClockMilliseconds() + kNextHeadInSlotMs;
    for (;;) {
        uint32 wait;
        ConnReadNow(conn, &wait);
        conn->request = RequestParseBuffered(conn);
        if (conn->request)
            return conn->request->status == 0 && ConnBodyAwaited(conn) ? NextHead::AwaitBody
                                                                       : NextHead::Serve;
        if (wait == 0 || DoorHasReady(door) ||
            SocketWaitUntil(&conn->socket, wait == 1, wait == 2, until) != wait)
            return NextHead::None;
    }
}

// One request slot: answers the requests the waiting room completes, and gives each connection
// back to finish sending its answer, to wait for its next request or body, to linger, or to
// close.
void slotLoop(TDoor *door)
{
    for (TConn *conn = DoorNextRequest(door); conn; conn = DoorNextRequest(door)) {
        for (;;) {
            TSession *r = conn->request;
            conn->request = nullptr;
            // A head parsed from the buffer was read whole (status 0) or refused with its status.
            boolean keep = answerRequest(r, r->status == 0);
            RequestFree(r);
            delete r;
            if (conn->out) {
                conn->state = conn_sending;
                break;
            }
            if (!keep) {
                conn->state = ConnClosing(conn, TRUE);
                break;
            }
            ConnReadInit(conn);
            NextHead next = nextHeadInSlot(door, conn);
            if (next != NextHead::Serve) {
                conn->state = next == NextHead::AwaitBody ? conn_body : conn_head;
                break;
            }
        }
        DoorRelease(door, conn);
    }
}

// Takes in the announced body of the request just read, as the waiting room would, by the
// deadline: a connection driven by one thread alone has no slot to keep free.
void takeBodyIn(TConn *conn, uint64 deadline)
{
    if (conn->expectcontinue) {
        conn->expectcontinue = FALSE;
        ConnWrite(conn, CONN_CONTINUE, sizeof(CONN_CONTINUE) - 1);
        conn->writestart = 0;
    }
    uint32 wait;
    while (!ConnReadBodyNow(conn, &wait)) {
        if (wait == 0 || SocketWaitUntil(&conn->socket, wait == 1, wait == 2, deadline) != wait)
            return;  // the request goes on with what came; its handler finds the body short
    }
}

}  // namespace

boolean ServerCreate(TServer *srv, const char *name, uint16 port, const char *filespath,
                     const char *logfilename, const char *binding_ip)
{
    SocketReset(&srv->listensock);
    AccessLogInit(&srv->accesslog);
    srv->name = copyOrNull(name);
    srv->filespath = copyOrNull(filespath);
    srv->port = port;
    srv->secureport = 443;
    srv->keepalivetimeout = 15;
    srv->keepalivemaxconn = 30;
    srv->timeout = 15;
    ListInit(&srv->handlers);
    ListInitAutoFree(&srv->defaultfilenames);
    srv->defaulthandler = ServerDefaultHandlerFunc;
    srv->advertise = TRUE;
    srv->uid = uid_t(-1);
    srv->gid = gid_t(-1);
    srv->pidfile = -1;
    srv->secure = FALSE;
    srv->keyfile = nullptr;
    srv->certfile = nullptr;
    srv->ciphers = nullptr;
    srv->binding_ip = copyOrNull(binding_ip);
    srv->uploadspace = SERVER_DEFAULT_UPLOAD_SPACE;
    srv->uploadfiles = SERVER_DEFAULT_UPLOAD_FILES;
    srv->maxwaiting = SERVER_MAX_WAITING;
    srv->stopping = FALSE;
    pthread_mutex_init(&srv->doormutex, nullptr);
    srv->door = nullptr;
    srv->filesroot = -1;
    return logfilename ? LogOpen(srv, logfilename) : TRUE;
}

boolean ServerAddHandler(TServer *srv, URIHandler handler)
{
    return ListAdd(&srv->handlers, reinterpret_cast<void *>(handler));
}

boolean ServerInit(TServer *srv)
{
    if (!SocketInit())
        TraceExit("Can't initialize TCP sockets\n");
    if (srv->secure) {
        if (!srv->certfile || !srv->keyfile)
            TraceExit("Must specify both key and certificate files to run a secure server.\n");
        if (!SocketSSLInit(srv->keyfile, srv->certfile, srv->ciphers))
            TraceExit("OpenSSL library initialization failed !");
    }

    TIPAddr address;
    memset(&address, 0, sizeof(address));
    const TIPAddr *bindAddress = nullptr;
    if (srv->binding_ip) {
        if (inet_pton(AF_INET, srv->binding_ip, &address.ip.ipv4) == 1)
            address.family = AF_INET;
        else if (inet_pton(AF_INET6, srv->binding_ip, &address.ip.ipv6) == 1)
            address.family = AF_INET6;
        else
            TraceExit("Can't convert binding IP address\n");
        bindAddress = &address;
    }
    if (!SocketCreate(&srv->listensock, bindAddress ? address.family : AF_INET6))
        TraceExit("Can't create a socket.\n");

    uint16 port = srv->secure ? srv->secureport : srv->port;
    for (uint32 attempt = 1;; attempt++) {
        if (SocketBind(&srv->listensock, bindAddress, port))
            break;
        int error = SocketError();
        if (attempt == kBindAttempts)
            TraceExit("Can't bind to port %d (errno=%d).\n", int(port), error);
        TraceMsg("Can't bind to port %d (errno=%d). Retrying...\n", int(port), error);
        ThreadWait(kBindRetryMs);
    }
    // The backlog holds connections the waiting room has not taken yet, and with the accept
    // deferred those that have sent nothing so far: room for as many as it may hold.
    if (!SocketListen(&srv->listensock, SERVER_MAX_WAITING))
        TraceExit("Can't listen.\n");

    if (srv->filesroot < 0 && srv->filespath)
        srv->filesroot = open(srv->filespath, O_PATH | O_DIRECTORY | O_CLOEXEC);
    return TRUE;
}

void ServerRunOnDemand(TServer *srv)
{
    TDoor *door = DoorCreate(srv);
    if (!door)
        TraceExit("Can't create the connection loop.\n");
    pthread_mutex_lock(&srv->doormutex);
    srv->door = door;
    pthread_mutex_unlock(&srv->doormutex);
    std::vector<std::thread> slots;
    for (uint32 i = 0; i < SERVER_CONNECTION_SLOTS; i++) {
        try {
            slots.emplace_back(slotLoop, door);
        } catch (const std::exception &) {
            break;  // fewer slots serve as well, only more slowly
        }
    }
    if (slots.empty())
        TraceExit("Can't start the request threads.\n");
    DoorRun(door);
    DoorClose(door);
    for (std::thread &slot : slots)
        slot.join();
    pthread_mutex_lock(&srv->doormutex);
    srv->door = nullptr;
    pthread_mutex_unlock(&srv->doormutex);
    DoorFree(door);
}

void ServerStop(TServer *srv)
{
    pthread_mutex_lock(&srv->doormutex);
    srv->stopping = TRUE;
    if (srv->door)
        DoorWake(srv->door);
    pthread_mutex_unlock(&srv->doormutex);
    if (srv->listensock.socket >= 0)
        shutdown(srv->listensock.socket, SHUT_RDWR);
}

uint16 ServerBoundPort(TServer *srv)
{
    struct sockaddr_storage sa;
    socklen_t size = sizeof(sa);
    if (getsockname(srv->listensock.socket, reinterpret_cast<struct sockaddr *>(&sa), &size) != 0)
        return 0;
    if (sa.ss_family == AF_INET)
        return ntohs(reinterpret_cast<struct sockaddr_in *>(&sa)->sin_port);
    return ntohs(reinterpret_cast<struct sockaddr_in6 *>(&sa)->sin6_port);
}

void ServerFunc(TConn *conn)
{
    TServer *srv = conn->server;
    // The handshake, like a request head, must be done within the configured timeout.
    uint64 handshakeDeadline = ClockMilliseconds() + uint64(srv->timeout) * 1000;
    if (SocketSecureUntil(&conn->socket, srv->secure, handshakeDeadline)) {
        for (boolean keep = TRUE; keep;) {
            TSession r;
            RequestInit(&r, conn);
            boolean read = RequestRead(&r);
            if (read && ConnBodyAwaited(conn))
                takeBodyIn(conn, ClockMilliseconds() + uint64(srv->timeout) * 1000);
            // A head that did not arrive in time is neither answered nor logged.
            keep = (read || r.status != 408) && answerRequest(&r, read);
            RequestFree(&r);
            if (conn->out) {
                keep = OutgoingSendAll(conn) && keep;
                OutgoingEnd(conn);
            }
            if (keep)
                ConnReadInit(conn);
        }
    }
    ConnRelease(conn);
    SocketClose(&conn->socket);
}

void ServerFree(TServer *srv)
{
    free(srv->binding_ip);
    free(srv->name);
    free(srv->filespath);
    free(srv->keyfile);
    free(srv->certfile);
    free(srv->ciphers);
    srv->binding_ip = srv->name = srv->filespath = nullptr;
    srv->keyfile = srv->certfile = srv->ciphers = nullptr;
    ListFree(&srv->handlers);
    ListFree(&srv->defaultfilenames);
    ListInitAutoFree(&srv->defaultfilenames);
    if (srv->filesroot >= 0)
        close(srv->filesroot);
    srv->filesroot = -1;
    LogClose(srv);
}

boolean LogOpen(TServer *srv, const char *filename)
{
    if (!AccessLogOpen(&srv->accesslog, filename)) {
        TraceMsg("Can't open log file '%s'", filename);
        return FALSE;
    }
    return TRUE;
}

void LogWriteWithBytes(TServer *srv, std::string &line, uint64 bytes)
{
    appendDecimal(line, static_cast<unsigned long long>(bytes));
    line += '\n';
    AccessLogWrite(&srv->accesslog, line.data(), line.size());
}

void LogWrite(TServer *srv, const char *line)
{
    std::string text(line);
    text += '\n';
    AccessLogWrite(&srv->accesslog, text.data(), text.size());
}

void LogClose(TServer *srv)
{
    AccessLogClose(&srv->accesslog);
}

boolean SessionLogLine(TSession *r, std::string &line)
{
    line.clear();
    if (!r->requestline || !AccessLogIsOpen(&r->server->accesslog))
        return FALSE;
    char peer[64];
    if (!SocketAddressText(&r->conn->peerip, peer, sizeof(peer)))
        return FALSE;
    char date[DATE_TEXT_SIZE];
    logDate(&r->date, date);
    std::string request = loggable(r->requestline, kLoggedRequestLine);
    // The user a handler authenticated (the daemon's handlers set it), else empty.
    std::string user = r->user ? loggable(r->user, kLoggedUser) : std::string();
    // peer - user - [date] "request line" status, then the bytes and the line feed.
    line.reserve(request.size() + user.size() + 160);
    line.append(peer).append(" - ").append(user).append(" - [").append(date).append("] \"");
    line.append(request).append("\" ");
    appendDecimal(line, r->status);
    line += ' ';
    return TRUE;
}

boolean SessionLog(TSession *r)
{
    std::string line;
    if (!SessionLogLine(r, line))
        return FALSE;
    LogWriteWithBytes(r->server, line, r->conn->outbytes);
    return TRUE;
}
