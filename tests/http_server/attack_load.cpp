#include "attack_load.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// How often an attacker looks at its stop flag.
const int kTickMs = 100;
// A head that never ends: a request line, then header lines for as long as the peer listens.
const char kEndlessHead[] = "GET / HTTP/1.1\r\nHost: localhost\r\n";
const char kEndlessLine[] = "X-Wait: 1\r\n";
// Complete heads whose announced bodies never follow.
const char kOptionsHead[] = "OPTIONS /x HTTP/1.1\r\nHost: localhost\r\nConnection: keep-alive\r\n"
                            "Content-Length: 65536\r\n\r\n";
const char kWebStartHead[] = "POST /VLTWebStart HTTP/1.1\r\nHost: localhost\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\n"
                             "Content-Length: 64\r\n\r\n";
// A stalled reader's receive buffer: small, so that the server's writes stall early.
const int kStalledReceiveBuffer = 4096;
// Connections one thread keeps for the kinds that send no request.
const int kConnectionsPerThread = 64;

struct KindName {
    const char *name;
    AttackKind kind;
};
const KindName kKindNames[] = {{"silent", AttackKind::Silent},
                               {"slowhead", AttackKind::SlowHead},
                               {"optionsbody", AttackKind::OptionsBody},
                               {"webstartbody", AttackKind::WebStartBody},
                               {"stalledreader", AttackKind::StalledReader},
                               {"hellos", AttackKind::Hellos},
                               {"heldhellos", AttackKind::HeldHellos},
                               {"plainontls", AttackKind::PlainOnTls},
                               {"onebyte", AttackKind::OneByte}};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A blocking TCP connection from source to the loopback port, with a receive buffer of
// receiveBuffer bytes and segments of segment bytes unless they are 0; -1 on failure.
int connectFrom(const std::string &source, uint16_t port, int receiveBuffer = 0, int segment = 0)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Before connecting, so that the window offered is that small from the start, and the
    // segment size is agreed on.
    if (receiveBuffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    if (segment > 0)
        setsockopt(fd, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof(segment));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    if (bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof(local)) != 0 ||
        connect(fd, reinterpret_cast<sockaddr *>(&remote), sizeof(remote)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

SSL_CTX *clientContext()
{
    static SSL_CTX *context = [] {
        SSL_CTX *c = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_verify(c, SSL_VERIFY_NONE, nullptr);
        return c;
    }();
    return context;
}

// A client TLS session over fd with reads and writes limited to seconds each; null on failure.
SSL *shakeHands(int fd, double seconds)
{
    timeval limit{};
    limit.tv_sec = long(seconds);
    limit.tv_usec = long((seconds - double(limit.tv_sec)) * 1e6);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    SSL *ssl = SSL_new(clientContext());
    if (ssl && SSL_set_fd(ssl, fd) == 1 && SSL_connect(ssl) == 1)
        return ssl;
    SSL_free(ssl);
    ERR_clear_error();
    return nullptr;
}

// TRUE while the server keeps the connection: nothing to read, or bytes but no end. Over TLS
// the session's reads wait at most kTickMs (SO_RCVTIMEO), so records without data (session
// tickets) are taken in without blocking.
bool stillOpen(int fd, SSL *ssl)
{
    pollfd pfd = {fd, POLLIN, 0};
    if (poll(&pfd, 1, 0) == 0)
        return true;
    char scratch[256];
    if (ssl) {
        int got = SSL_read(ssl, scratch, sizeof(scratch));
        int error = SSL_get_error(ssl, got);
        ERR_clear_error();
        return got > 0 || error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE;
    }
    ssize_t got = recv(fd, scratch, sizeof(scratch), MSG_DONTWAIT);
    return got > 0 || (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

// TRUE once the server has closed the connection, whatever it sent before that is still unread.
bool peerClosed(int fd)
{
    pollfd pfd = {fd, POLLRDHUP, 0};
    return poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

bool sendText(int fd, SSL *ssl, const std::string &text)
{
    if (ssl) {
        bool sent = SSL_write(ssl, text.data(), int(text.size())) == int(text.size());
        ERR_clear_error();
        return sent;
    }
    return send(fd, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
}

// The request an attacker of the kind sends whole, or "" for none.
std::string wholeRequest(AttackKind kind, const AttackTarget &target)
{
    switch (kind) {
    case AttackKind::OptionsBody:
        return kOptionsHead;
    case AttackKind::WebStartBody:
        return kWebStartHead;
    case AttackKind::StalledReader:
        return "GET " + target.path +
               " HTTP/1.1\r\nHost: localhost\r\nConnection: keep-alive\r\n\r\n";
    default:
        return "";
    }
}

// The first flight of a TLS client offering groups (all defaults when empty): one ClientHello,
// sent as it is on every connection.
std::string clientHello(const std::string &groups)
{
    SSL *ssl = SSL_new(clientContext());
    if (!groups.empty())
        SSL_set1_groups_list(ssl, groups.c_str());
    BIO *in = BIO_new(BIO_s_mem());
    BIO *out = BIO_new(BIO_s_mem());
    SSL_set_bio(ssl, in, out);
    SSL_set_connect_state(ssl);
    SSL_do_handshake(ssl);  // wants the server's answer: the hello is in out
    char *data = nullptr;
    long length = BIO_get_mem_data(out, &data);
    std::string hello(data, size_t(length > 0 ? length : 0));
    SSL_free(ssl);
    ERR_clear_error();
    return hello;
}

}  // namespace

bool AttackKindByName(const std::string &text, AttackKind *kind)
{
    for (const KindName &k : kKindNames) {
        if (text == k.name) {
            *kind = k.kind;
            return true;
        }
    }
    return false;
}

std::vector<std::string> LoopbackAddresses(int count)
{
    std::vector<std::string> addresses;
    for (int i = 0; i < count; i++)
        addresses.push_back("127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1));
    return addresses;
}

Attackers::Attackers(const AttackTarget &target, AttackKind kind, int count,
                     const std::vector<std::string> &sources)
    : target_(target), kind_(kind), sources_(sources)
{
    signal(SIGPIPE, SIG_IGN);  // TLS writes to a dropped connection
    if (kind == AttackKind::Silent || kind == AttackKind::Hellos ||
        kind == AttackKind::HeldHellos || kind == AttackKind::PlainOnTls ||
        kind == AttackKind::OneByte) {
        for (int left = count; left > 0; left -= kConnectionsPerThread) {
            int share = left < kConnectionsPerThread ? left : kConnectionsPerThread;
            threads_.emplace_back([this, share] { runMany(share); });
        }
        return;
    }
    for (int i = 0; i < count; i++)
        threads_.emplace_back([this] { run(); });
}

Attackers::~Attackers()
{
    stop_ = true;
    for (std::thread &t : threads_)
        t.join();
}

const std::string &Attackers::nextSource()
{
    return sources_[nextSource_++ % sources_.size()];
}

// One connection at a time that sends a request (a head one byte per second, or a whole one)
// and holds on until the server closes it.
void Attackers::run()
{
    const bool stalls = kind_ == AttackKind::StalledReader;
    const std::string request = wholeRequest(kind_, target_);
    while (!stop_) {
        int fd = connectFrom(nextSource(), target_.port, stalls ? kStalledReceiveBuffer : 0,
                             stalls ? target_.readerSegment : 0);
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
            continue;
        }
        connections_++;
        SSL *ssl = nullptr;
        if (target_.tls) {
            ssl = shakeHands(fd, 5);
            timeval tick = {0, kTickMs * 1000};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof(tick));
        }
        bool open = !target_.tls || ssl;
        if (open && !request.empty())
            open = sendText(fd, ssl, request);
        std::string head = kEndlessHead;
        size_t next = 0;
        Clock::time_point lastByte = Clock::now() - std::chrono::seconds(1);
        while (open && !stop_) {
            if (kind_ == AttackKind::SlowHead && secondsSince(lastByte) >= 1.0) {
                if (next == head.size())
                    head += kEndlessLine;
                open = sendText(fd, ssl, std::string(1, head[next++]));
                lastByte = Clock::now();
            }
            pollfd pfd = {fd, short(stalls ? POLLRDHUP : POLLIN), 0};
            poll(&pfd, 1, kTickMs);
            open = open && (stalls ? !peerClosed(fd) : stillOpen(fd, ssl));
        }
        SSL_free(ssl);
        close(fd);
    }
}

// count connections at once that send no request: silent ones, ClientHellos, plain HTTP to a
// TLS port, the first byte of a TLS record.
void Attackers::runMany(int count)
{
    // What each connection sends first; the server's answer ends a flood's connection, while
    // the others read and drop it and hold on until the server closes.
    const bool tlsHello = kind_ == AttackKind::Hellos || kind_ == AttackKind::HeldHellos;
    const std::string opening = tlsHello ? clientHello(target_.helloGroups)
                                : kind_ == AttackKind::PlainOnTls
                                    ? std::string("GET / HTTP/1.0\r\nHost: localhost\r\n\r\n")
                                : kind_ == AttackKind::OneByte ? std::string(1, '\x16')
                                                               : std::string();
    const bool endsOnAnswer = kind_ == AttackKind::Hellos;
    std::vector<pollfd> held;
    while (!stop_) {
        while (int(held.size()) < count && !stop_) {
            int fd = connectFrom(nextSource(), target_.port);
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
                break;
            }
            connections_++;
            if (!opening.empty() &&
                send(fd, opening.data(), opening.size(), MSG_NOSIGNAL) != ssize_t(opening.size())) {
                close(fd);
                continue;
            }
            held.push_back({fd, POLLIN, 0});
        }
        if (poll(held.data(), held.size(), kTickMs) <= 0)
            continue;
        for (size_t i = 0; i < held.size();) {
            char scratch[4096];
            if (held[i].revents == 0 ||
                (!endsOnAnswer && recv(held[i].fd, scratch, sizeof(scratch), MSG_DONTWAIT) > 0)) {
                i++;
                continue;
            }
            close(held[i].fd);
            held[i] = held.back();
            held.pop_back();
        }
    }
    for (const pollfd &pfd : held)
        close(pfd.fd);
}

ProbeResult Probe(const AttackTarget &target, const std::string &source, const std::string &request,
                  double limitSeconds)
{
    signal(SIGPIPE, SIG_IGN);
    ProbeResult result;
    Clock::time_point start = Clock::now();
    int fd = connectFrom(source, target.port);
    if (fd < 0) {
        result.seconds = secondsSince(start);
        return result;
    }
    SSL *ssl = nullptr;
    if (target.tls)
        ssl = shakeHands(fd, limitSeconds);
    bool sent =
        target.tls
            ? ssl && SSL_write(ssl, request.data(), int(request.size())) == int(request.size())
            : send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size());
    while (sent && secondsSince(start) < limitSeconds) {
        pollfd pfd = {fd, POLLIN, 0};
        int left = int((limitSeconds - secondsSince(start)) * 1000) + 1;
        if (!(ssl && SSL_pending(ssl) > 0) && poll(&pfd, 1, left) <= 0)
            break;
        char buffer[16384];
        int got =
            ssl ? SSL_read(ssl, buffer, sizeof(buffer)) : int(recv(fd, buffer, sizeof(buffer), 0));
        if (got <= 0)
            break;
        result.response.append(buffer, size_t(got));
    }
    result.seconds = secondsSince(start);
    if (ssl)
        ERR_clear_error();
    SSL_free(ssl);
    close(fd);
    return result;
}

SlowReadResult SlowRead(const AttackTarget &target, const std::string &source,
                        const std::string &request, double bytesPerSecond, double limitSeconds,
                        size_t stopAfter)
{
    signal(SIGPIPE, SIG_IGN);
    SlowReadResult result;
    Clock::time_point start = Clock::now();
    int fd = connectFrom(source, target.port);
    SSL *ssl = fd >= 0 && target.tls ? shakeHands(fd, 5) : nullptr;
    bool open = fd >= 0 && (!target.tls || ssl) && sendText(fd, ssl, request);
    std::string received;
    size_t bodyStart = std::string::npos;
    while (open && secondsSince(start) < limitSeconds) {
        if (bodyStart != std::string::npos && received.size() - bodyStart >= result.length)
            break;
        if (bodyStart != std::string::npos && received.size() - bodyStart >= stopAfter) {
            open = !peerClosed(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        size_t due = size_t(bytesPerSecond * secondsSince(start));
        pollfd pfd = {fd, POLLIN, 0};
        if (due <= received.size() || (!(ssl && SSL_pending(ssl) > 0) && poll(&pfd, 1, 10) <= 0)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        char buffer[16384];
        int want = int(std::min(sizeof(buffer), due - received.size()));
        int got = ssl ? SSL_read(ssl, buffer, want) : int(recv(fd, buffer, size_t(want), 0));
        if (got > 0) {
            received.append(buffer, size_t(got));
        } else {
            // Records without data (session tickets) end a TLS read at its time limit.
            open = ssl && SSL_get_error(ssl, got) == SSL_ERROR_WANT_READ;
            ERR_clear_error();
        }
        size_t headEnd = bodyStart == std::string::npos ? received.find("\r\n\r\n") : 0;
        if (bodyStart == std::string::npos && headEnd != std::string::npos) {
            bodyStart = headEnd + 4;
            result.head = received.substr(0, bodyStart);
            size_t field = result.head.find("Content-length: ");
            if (field != std::string::npos)
                result.length = size_t(std::stoull(result.head.substr(field + 16)));
        }
    }
    result.body = bodyStart == std::string::npos ? 0 : received.size() - bodyStart;
    result.cut = !open && result.body < result.length;
    if (bodyStart == std::string::npos)
        result.head = received;
    result.seconds = secondsSince(start);
    SSL_free(ssl);
    if (fd >= 0)
        close(fd);
    return result;
}

std::map<uint16_t, long> UnacknowledgedByClientPort(uint16_t serverPort)
{
    std::map<uint16_t, long> queues;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the column names
        while (std::getline(in, line)) {
            // sl local_address rem_address st tx_queue:rx_queue ...; addresses as HEX:PORT
            std::istringstream fields(line);
            std::string slot, local, remote, state, queuesText;
            fields >> slot >> local >> remote >> state >> queuesText;
            const std::string listening = "0A";
            if (state == listening || local.size() < 5 || remote.size() < 5)
                continue;
            unsigned long localPort = std::stoul(local.substr(local.size() - 4), nullptr, 16);
            unsigned long remotePort = std::stoul(remote.substr(remote.size() - 4), nullptr, 16);
            if (localPort == serverPort)
                queues[uint16_t(remotePort)] = std::stol(queuesText.substr(0, 8), nullptr, 16);
        }
    }
    return queues;
}
