// The waiting room: connections wait for their TLS handshake, their request head and their
// next request outside the request slots, each within the timeout, and only so many at once;
// a connection closed with input still coming lets its peer read the answer first.
#include "attack_load.h"
#include "memory_transport.h"
#include "outgoing.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <memory>
#include <numeric>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

const char kHello[] = "hello";
// Larger than what the socket buffers take at once, so that the waiting room sends the rest.
const size_t kLargeFile = 1 << 20;
const size_t kHugeFile = 4 << 20;
// What the server's socket may hold unacknowledged for a reader: its capped send buffer, as the
// kernel doubles it, and one more loopback segment that a write may add past it.
const long kMostUnacknowledged = 2 * SOCKET_SEND_BUFFER + 64 * 1024;

// A file's content that shows where each byte came from.
std::string pattern(size_t size)
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; i++)
        text[i] = char('a' + (i / 7 + i % 13) % 26);
    return text;
}

// A connection to the loopback port that offers only receiveBuffer bytes of window (0: the
// system's default), from the loopback address source (null: the system's choice); -1 on
// failure.
int connectWithWindow(uint16 port, int receiveBuffer, const char *source = nullptr)
{
    if (receiveBuffer == 0 && !source)
        return ConnectLoopback(port);
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (receiveBuffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    if (source) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, source, &local.sin_addr);
        if (bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof(local)) != 0) {
            close(fd);
            return -1;
        }
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof(sa)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The answers in text, one after the other, each as its head and a body of its
// "Content-length" (none for HEAD, given in heads).
std::vector<std::pair<std::string, std::string>> splitAnswers(const std::string &text,
                                                              const std::vector<bool> &heads)
{
    std::vector<std::pair<std::string, std::string>> answers;
    size_t at = 0;
    for (bool head : heads) {
        size_t end = text.find("\r\n\r\n", at);
        if (end == std::string::npos)
            break;
        std::string fields = text.substr(at, end + 4 - at);
        size_t field = fields.find("Content-length: ");
        size_t length =
            field == std::string::npos || head ? 0 : std::stoul(fields.substr(field + 16));
        answers.emplace_back(fields, text.substr(end + 4, length));
        at = end + 4 + length;
    }
    return answers;
}

// A blocking client connection, plain or TLS, with a window of receiveBuffer bytes unless 0,
// from the loopback address source unless null.
class Client {
public:
    Client(uint16 port, bool tls, int receiveBuffer = 0, const char *source = nullptr)
        : fd_(connectWithWindow(port, receiveBuffer, source))
    {
        if (fd_ < 0 || !tls)
            return;
        context_ = SSL_CTX_new(TLS_client_method());
        ssl_ = SSL_new(context_);
        SSL_set_fd(ssl_, fd_);
        if (SSL_connect(ssl_) != 1) {
            SSL_free(ssl_);
            ssl_ = nullptr;
            close(fd_);
            fd_ = -1;
        }
        ERR_clear_error();
        timeval tick = {0, 100000};  // a TLS read never blocks a wait for longer
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof(tick));
    }
    ~Client()
    {
        SSL_free(ssl_);
        SSL_CTX_free(context_);
        if (fd_ >= 0)
            close(fd_);
    }
    bool connected() const { return fd_ >= 0; }
    uint16 localPort() const
    {
        sockaddr_in sa{};
        socklen_t size = sizeof(sa);
        getsockname(fd_, reinterpret_cast<sockaddr *>(&sa), &size);
        return ntohs(sa.sin_port);
    }

    // Sends all of data; FALSE when the connection fails first.
    bool send(const std::string &data)
    {
        size_t sent = 0;
        while (sent < data.size()) {
            int n = ssl_ ? SSL_write(ssl_, data.data() + sent, int(data.size() - sent))
                         : int(::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL));
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }

    // Reads until the server closes the connection, waitMs pass or what arrived ends with
    // until (when given); TRUE when it closed. What arrives (decrypted) is added to received.
    bool readUntilClosed(int waitMs, const std::string &until = "")
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                               end - std::chrono::steady_clock::now())
                               .count());
            pollfd pfd = {fd_, POLLIN, 0};
            bool buffered = ssl_ && SSL_pending(ssl_) > 0;
            if (!buffered && (left <= 0 || poll(&pfd, 1, left) <= 0))
                return false;
            char buffer[16384];
            int n = ssl_ ? SSL_read(ssl_, buffer, sizeof(buffer))
                         : int(recv(fd_, buffer, sizeof(buffer), 0));
            if (n > 0) {
                received.append(buffer, size_t(n));
                if (!until.empty() && received.size() >= until.size() &&
                    received.compare(received.size() - until.size(), until.size(), until) == 0)
                    return false;
                continue;
            }
            // Records without data (session tickets) end a TLS read at its time limit.
            bool noData = ssl_ && SSL_get_error(ssl_, n) == SSL_ERROR_WANT_READ;
            ERR_clear_error();
            if (!noData)
                return true;
        }
    }

    // Reads at most bytes per tickMs (a slow reader) until the server closes the connection,
    // total bytes have arrived or waitMs pass; TRUE when it closed.
    bool readPaced(size_t bytes, int tickMs, size_t total, int waitMs)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        std::vector<char> buffer(bytes);
        while (received.size() < total && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(tickMs));
            pollfd pfd = {fd_, POLLIN, 0};
            if (!(ssl_ && SSL_pending(ssl_) > 0) && poll(&pfd, 1, 0) <= 0)
                continue;
            int n = ssl_ ? SSL_read(ssl_, buffer.data(), int(bytes))
                         : int(recv(fd_, buffer.data(), bytes, 0));
            if (n > 0) {
                received.append(buffer.data(), size_t(n));
                continue;
            }
            bool noData = ssl_ && SSL_get_error(ssl_, n) == SSL_ERROR_WANT_READ;
            ERR_clear_error();
            if (!noData)
                return true;
        }
        return readUntilClosed(0);
    }

    // TRUE once the server has closed the connection, though what it sent is left unread.
    bool serverClosedWithin(int waitMs)
    {
        pollfd pfd = {fd_, POLLRDHUP, 0};
        return poll(&pfd, 1, waitMs) > 0 && (pfd.revents & (POLLRDHUP | POLLHUP | POLLERR));
    }

    // Sends the pieces as records of their own (plain: writes of their own) that leave in
    // one segment, so that the server's first read takes them all.
    bool sendTogether(const std::vector<std::string> &pieces)
    {
        int on = 1, off = 0;
        setsockopt(fd_, IPPROTO_TCP, TCP_CORK, &on, sizeof(on));
        bool sent = true;
        for (const std::string &piece : pieces)
            sent = sent && send(piece);
        setsockopt(fd_, IPPROTO_TCP, TCP_CORK, &off, sizeof(off));
        return sent;
    }

    std::string received;

private:
    int fd_;
    SSL_CTX *context_ = nullptr;
    SSL *ssl_ = nullptr;
};

// Every status line of the answers in text, in order.
std::vector<std::string> statusLines(const std::string &text)
{
    std::vector<std::string> lines;
    for (size_t at = text.find("HTTP/1.1 "); at != std::string::npos;
         at = text.find("HTTP/1.1 ", at + 1))
        lines.push_back(text.substr(at, text.find("\r\n", at) - at));
    return lines;
}

class Door : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        files = new qvttest::TempRoot("httpserver-door-");
        std::string make =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " +
            files->path("server.key") + " -out " + files->path("server.crt") +
            " -days 2 -subj /CN=localhost >/dev/null 2>&1";
        ASSERT_EQ(system(make.c_str()), 0) << "the openssl command is needed";
        ASSERT_TRUE(files->write("www/hello.txt", kHello));
        ASSERT_TRUE(files->write("www/large.bin", pattern(kLargeFile)));
        ASSERT_TRUE(files->write("www/huge.bin", pattern(kHugeFile)));
    }
    static void TearDownTestSuite()
    {
        delete files;
        files = nullptr;
    }
    void SetUp() override { MIMETypeInit(); }

    // A running server with the given timeout (seconds) and room for maxwaiting connections,
    // serving files and "/echo", its access log in logs/access-<tls>.log.
    std::unique_ptr<RunningServer> start(bool tls, uint32 timeout,
                                         uint32 maxwaiting = SERVER_MAX_WAITING)
    {
        auto server = std::make_unique<RunningServer>(files->path("www"));
        server->server().timeout = timeout;
        server->server().maxwaiting = maxwaiting;
        ServerAddHandler(&server->server(), EchoLengthHandler);
        files->mkdirs("logs");
        files->write(logName(tls), "");
        LogOpen(&server->server(), files->path(logName(tls)).c_str());
        if (tls) {
            server->server().secure = TRUE;
            server->server().keyfile = strdup(files->path("server.key").c_str());
            server->server().certfile = strdup(files->path("server.crt").c_str());
        }
        server->start();
        return server;
    }

    static std::string logName(bool tls) { return tls ? "logs/access-tls.log" : "logs/access.log"; }

    // The access-log lines of the server started with tls that hold text.
    static std::vector<std::string> logLines(bool tls, const std::string &text)
    {
        std::vector<std::string> lines;
        std::string log = files->read(logName(tls));
        for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
            std::string line = log.substr(at, end - at);
            if (line.find(text) != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    }

    static qvttest::TempRoot *files;
};

qvttest::TempRoot *Door::files = nullptr;

// A client that sends its whole request before it reads (curl, Python's http.client) gets the
// answer to a head far over the buffer, over HTTP and HTTPS.
TEST_F(Door, OversizedHeadIsAnsweredToAClientThatSendsItAll)
{
    std::string request =
        "GET /hello.txt HTTP/1.1\r\nHost: localhost\r\nX-Big: " + std::string(1024 * 1024, 'a') +
        "\r\n\r\n";
    for (bool tls : {false, true}) {
        auto server = start(tls, 15);
        Client client(server->port(), tls);
        ASSERT_TRUE(client.connected());
        EXPECT_TRUE(client.send(request)) << (tls ? "https" : "http");
        EXPECT_TRUE(client.readUntilClosed(10000));
        EXPECT_EQ(StatusLine(client.received), "HTTP/1.1 431 Request Header Fields Too Large")
            << (tls ? "https" : "http");
        Client next(server->port(), tls);
        EXPECT_TRUE(next.send("GET /hello.txt HTTP/1.0\r\n\r\n"));
        EXPECT_TRUE(next.readUntilClosed(5000));
        EXPECT_EQ(Body(next.received), kHello);
    }
}

// Connections idle between requests hold no slot: twice as many as there are slots stay open
// while a new connection is served, and each goes on with its next request afterwards.
TEST_F(Door, IdleKeepAliveConnectionsHoldNoSlot)
{
    auto server = start(false, 60);
    std::string request = "GET /hello.txt HTTP/1.1\r\nConnection: keep-alive\r\n\r\n";
    std::vector<std::unique_ptr<Client>> idle;
    for (uint32 i = 0; i < 2 * SERVER_CONNECTION_SLOTS; i++) {
        idle.push_back(std::make_unique<Client>(server->port(), false));
        ASSERT_TRUE(idle.back()->send(request));
    }
    for (auto &client : idle) {
        EXPECT_FALSE(client->readUntilClosed(5000, kHello));
        EXPECT_EQ(StatusLine(client->received), "HTTP/1.1 200 OK");
    }
    bool closed = false;
    std::string response =
        Exchange(server->port(), "GET /hello.txt HTTP/1.0\r\n\r\n", &closed, 10000);
    EXPECT_EQ(StatusLine(response), "HTTP/1.1 200 OK");
    for (size_t i = 0; i < idle.size(); i++) {
        idle[i]->received.clear();
        ASSERT_TRUE(idle[i]->send("GET /hello.txt HTTP/1.0\r\n\r\n")) << i;
        EXPECT_TRUE(idle[i]->readUntilClosed(5000)) << i;
        EXPECT_EQ(StatusLine(idle[i]->received), "HTTP/1.1 200 OK") << i;
    }
}

// A head that arrives in pieces is answered as soon as the parser can tell, however it is cut.
TEST_F(Door, HeadsArrivingInPiecesAreAnsweredOnceComplete)
{
    auto server = start(false, 15);
    struct Case {
        std::string request;
        size_t piece;  // bytes sent at a time
        std::vector<std::string> statuses;
    } cases[] = {
        {"GET /hello.txt HTTP/1.1\r\nHost: x\r\nX-A: 1\r\n\tfolded\r\n\r\n",
         1,
         {"HTTP/1.1 200 OK"}},
        {"\r\n\r\nGET /hello.txt HTTP/1.0\r\n\r\n", 1, {"HTTP/1.1 200 OK"}},
        {"GET /hello.txt\r\n", 1, {"HTTP/1.1 200 OK"}},
        // A bad header line is refused once the next line starts, without waiting for the end.
        {"GET /hello.txt HTTP/1.0\r\nbad header\r\nX", 1, {"HTTP/1.1 400 Bad Request"}},
        {"GET /hello.txt HTTP/1.0\r\nX: " + std::string(5000, 'a'),
         700,
         {"HTTP/1.1 431 Request Header Fields Too Large"}},
        {"GET /hello.txt HTTP/1.1\r\nConnection: keep-alive\r\n\r\nGET /hello.txt HTTP/1.0\r\n\r\n",
         1000,
         {"HTTP/1.1 200 OK", "HTTP/1.1 200 OK"}},
    };
    for (const Case &c : cases) {
        Client client(server->port(), false);
        for (size_t at = 0; at < c.request.size(); at += c.piece) {
            ASSERT_TRUE(client.send(c.request.substr(at, c.piece)));
            usleep(2000);
        }
        EXPECT_TRUE(client.readUntilClosed(5000)) << c.request.substr(0, 40);
        EXPECT_EQ(statusLines(client.received), c.statuses) << c.request.substr(0, 40);
    }
}

// Past its bound the room closes the connection that has waited longest, and serves on.
TEST_F(Door, AFullRoomClosesTheLongestWaiting)
{
    const uint32 room = 16;
    auto server = start(false, 60, room);
    std::vector<std::unique_ptr<Client>> waiting;
    for (uint32 i = 0; i <= room; i++) {
        waiting.push_back(std::make_unique<Client>(server->port(), false));
        ASSERT_TRUE(waiting.back()->send("GET /hello.txt HTTP/1.1\r\n"));
        usleep(20000);  // taken in in this order
    }
    EXPECT_TRUE(waiting[0]->readUntilClosed(3000));
    EXPECT_EQ(waiting[0]->received, "") << "closed without an answer";
    EXPECT_FALSE(waiting[1]->readUntilClosed(100));
    bool closed = false;
    EXPECT_EQ(StatusLine(Exchange(server->port(), "GET /hello.txt HTTP/1.0\r\n\r\n", &closed)),
              "HTTP/1.1 200 OK");
    EXPECT_TRUE(waiting[1]->readUntilClosed(3000));
    for (uint32 i = 2; i <= room; i++)
        EXPECT_FALSE(waiting[i]->readUntilClosed(0)) << i;
}

// A full room makes room at the expense of the address that holds the most connections: its
// oldest goes, not another address's connection that has waited longer, which is then served.
TEST_F(Door, AFullRoomTakesFromTheAddressHoldingMost)
{
    const uint32 room = 16;
    auto server = start(false, 60, room);
    Client lone(server->port(), false, 0, "127.0.0.2");
    ASSERT_TRUE(lone.send("GET /hello.txt HTTP/1.1\r\n"));
    usleep(20000);
    std::vector<std::unique_ptr<Client>> crowd;
    for (uint32 i = 0; i < room; i++) {
        crowd.push_back(std::make_unique<Client>(server->port(), false, 0, "127.0.0.3"));
        ASSERT_TRUE(crowd.back()->send("GET /hello.txt HTTP/1.1\r\n"));
        usleep(20000);  // taken in in this order
    }
    EXPECT_TRUE(crowd[0]->readUntilClosed(3000));
    EXPECT_EQ(crowd[0]->received, "") << "closed without an answer";
    bool closed = false;
    EXPECT_EQ(StatusLine(Exchange(server->port(), "GET /hello.txt HTTP/1.0\r\n\r\n", &closed)),
              "HTTP/1.1 200 OK");
    EXPECT_TRUE(crowd[1]->readUntilClosed(3000));
    ASSERT_TRUE(lone.send("Connection: close\r\n\r\n"));
    EXPECT_TRUE(lone.readUntilClosed(3000));
    EXPECT_EQ(Body(lone.received), kHello);
}

// When the process runs out of descriptors (others took more than was kept for them), the
// address holding the most connections gives one back, one only, and a newcomer is served at
// once.
TEST_F(Door, OutOfDescriptorsTheAddressHoldingMostGivesOneBack)
{
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit low = {256, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    {
        auto server = start(false, 60);
        std::vector<std::unique_ptr<Client>> crowd;
        for (int i = 0; i < 8; i++) {
            crowd.push_back(std::make_unique<Client>(server->port(), false, 0, "127.0.0.3"));
            ASSERT_TRUE(crowd.back()->send("GET /hello.txt HTTP/1.1\r\n"));
            usleep(20000);
        }
        // Every descriptor taken but the one for the newcomer's own socket.
        std::vector<int> taken;
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            taken.push_back(fd);
        close(taken.back());
        taken.pop_back();
        Client newcomer(server->port(), false, 0, "127.0.0.2");
        EXPECT_TRUE(newcomer.connected());
        EXPECT_TRUE(newcomer.send("POST /echo HTTP/1.0\r\nContent-Length: 3\r\n\r\nabc"));
        EXPECT_TRUE(newcomer.readUntilClosed(2000));
        EXPECT_EQ(Body(newcomer.received), "got 3");
        EXPECT_TRUE(crowd[0]->serverClosedWithin(0)) << "the oldest of the crowd made room";
        for (size_t i = 1; i < crowd.size(); i++)
            EXPECT_FALSE(crowd[i]->serverClosedWithin(0)) << "one only: " << i;
        for (int fd : taken)
            close(fd);
    }
    setrlimit(RLIMIT_NOFILE, &saved);
}

// A ClientHello that arrives in pieces, with pauses between them, is waited for and answered:
// the server waits for the whole first record before it makes a TLS session.
TEST_F(Door, ClientHelloInPiecesIsAnswered)
{
    auto server = start(true, 15);
    int fd = ConnectLoopback(server->port());
    ASSERT_GE(fd, 0);
    SSL_CTX *context = SSL_CTX_new(TLS_client_method());
    SSL *ssl = SSL_new(context);
    BIO *in = BIO_new(BIO_s_mem());
    BIO *out = BIO_new(BIO_s_mem());
    SSL_set_bio(ssl, in, out);
    SSL_set_connect_state(ssl);
    // Our side of the handshake runs in memory; its output goes to the socket, the first
    // flight in pieces: one byte, the rest of the record header, half the rest, the rest.
    auto flush = [&](std::vector<size_t> cuts) {
        char *data = nullptr;
        size_t length = size_t(BIO_get_mem_data(out, &data));
        cuts.push_back(length);
        size_t at = 0;
        for (size_t cut : cuts) {
            if (cut <= at || cut > length)
                continue;
            ASSERT_EQ(send(fd, data + at, cut - at, MSG_NOSIGNAL), ssize_t(cut - at));
            at = cut;
            if (at < length)
                usleep(50000);
        }
        (void)BIO_reset(out);
    };
    bool first = true;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (SSL_do_handshake(ssl) != 1 && std::chrono::steady_clock::now() < end) {
        ASSERT_EQ(SSL_get_error(ssl, -1), SSL_ERROR_WANT_READ);
        size_t hello = size_t(BIO_pending(out));
        flush(first ? std::vector<size_t>{1, 5, 5 + (hello - 5) / 2} : std::vector<size_t>{});
        first = false;
        pollfd pfd = {fd, POLLIN, 0};
        char buffer[16384];
        ssize_t got = poll(&pfd, 1, 2000) > 0 ? recv(fd, buffer, sizeof(buffer), 0) : -1;
        ASSERT_GT(got, 0) << "the server gave up on the handshake";
        BIO_write(in, buffer, int(got));
    }
    ASSERT_TRUE(SSL_is_init_finished(ssl));
    const char request[] = "GET /hello.txt HTTP/1.0\r\n\r\n";
    SSL_write(ssl, request, int(sizeof(request) - 1));
    flush({});
    std::string response;
    char buffer[16384];
    for (ssize_t got; (got = recv(fd, buffer, sizeof(buffer), 0)) > 0;) {
        BIO_write(in, buffer, int(got));
        for (int n; (n = SSL_read(ssl, buffer, sizeof(buffer))) > 0;)
            response.append(buffer, size_t(n));
    }
    EXPECT_EQ(Body(response), kHello);
    ERR_clear_error();
    SSL_free(ssl);
    SSL_CTX_free(context);
    close(fd);
}

// A head whose pieces arrive together is answered at once, though a TLS read hands out one
// record at a time: the rest are read before the server waits for the socket, both for a
// connection's first request and for the next one on it.
TEST_F(Door, HeadInPiecesThatArriveTogetherIsAnsweredAtOnce)
{
    const std::vector<std::string> pieces = {"GET /hello.txt HTTP/1.1\r\n", "Host: x\r\n",
                                             "Connection: keep-alive\r\n\r\n"};
    for (bool tls : {false, true}) {
        auto server = start(tls, 15);
        Client client(server->port(), tls);
        ASSERT_TRUE(client.connected());
        for (int request = 0; request < 2; request++) {
            ASSERT_TRUE(client.sendTogether(pieces));
            EXPECT_FALSE(client.readUntilClosed(2000, kHello));
            EXPECT_EQ(Body(client.received), kHello) << (tls ? "https " : "http ") << request;
            client.received.clear();
        }
    }
}

// Each wait keeps the configured timeout, no shorter and not much longer, and ends without an
// answer: a TLS handshake, a head, and the time between two requests.
TEST_F(Door, WaitsEndAtTheTimeout)
{
    const uint32 timeout = 2;
    struct Case {
        const char *name;
        bool serverTls;
        bool clientTls;     // the client shakes hands before it sends
        std::string first;  // a complete request answered before the wait, or ""
        std::string then;   // what is sent before waiting
    } cases[] = {
        // The start of a ClientHello and nothing more.
        {"handshake", true, false, "", std::string("\x16\x03\x01\x02\x00", 5)},
        {"head", false, false, "", "GET /hello.txt HTTP/1.1\r\nHost: x\r\n"},
        {"head over TLS", true, true, "", "GET /hello.txt HTTP/1.1\r\n"},
        {"between requests", false, false,
         "GET /hello.txt HTTP/1.1\r\nConnection: keep-alive\r\n\r\n", ""},
    };
    for (const Case &c : cases) {
        auto server = start(c.serverTls, timeout);
        Client client(server->port(), c.clientTls);
        ASSERT_TRUE(client.connected()) << c.name;
        if (!c.first.empty()) {
            ASSERT_TRUE(client.send(c.first));
            EXPECT_FALSE(client.readUntilClosed(5000, kHello));
            EXPECT_EQ(Body(client.received), kHello) << c.name;
            client.received.clear();
        }
        ASSERT_TRUE(client.send(c.then));
        EXPECT_FALSE(client.readUntilClosed(timeout * 1000 / 2)) << c.name;
        EXPECT_TRUE(client.readUntilClosed(timeout * 1000 + 3000)) << c.name;
        EXPECT_EQ(client.received, "") << c.name;
    }
}

// Bodies sent before any credential check are taken in by the waiting room: uploads still
// coming, more than there are slots, hold none of them, and each is answered once its body is
// complete; over HTTP and HTTPS, with bodies that fit behind the head and bodies that do not.
TEST_F(Door, BodiesStillComingHoldNoSlot)
{
    for (bool tls : {false, true}) {
        auto server = start(tls, 15);
        std::vector<std::unique_ptr<Client>> uploads;
        std::vector<size_t> lengths;
        for (uint32 i = 0; i < 2 * SERVER_CONNECTION_SLOTS; i++) {
            lengths.push_back(i % 2 == 0 ? 100 : 60000);
            uploads.push_back(std::make_unique<Client>(server->port(), tls));
            ASSERT_TRUE(uploads.back()->send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                             std::to_string(lengths.back()) + "\r\n\r\n" +
                                             std::string(lengths.back() / 2, 'b')));
        }
        Client probe(server->port(), tls);
        ASSERT_TRUE(probe.send("GET /hello.txt HTTP/1.0\r\n\r\n"));
        EXPECT_TRUE(probe.readUntilClosed(2000)) << (tls ? "https" : "http");
        EXPECT_EQ(Body(probe.received), kHello);
        for (size_t i = 0; i < uploads.size(); i++) {
            ASSERT_TRUE(uploads[i]->send(std::string(lengths[i] - lengths[i] / 2, 'b')));
            EXPECT_TRUE(uploads[i]->readUntilClosed(5000)) << i;
            EXPECT_EQ(Body(uploads[i]->received), "got " + std::to_string(lengths[i])) << i;
        }
    }
}

// Readers that take a large file slowly (about 256 KiB/s, forty times the minimum rate, so that
// a reader starved on a loaded machine still keeps it), more of them than there are slots, get
// every byte while the slots stay free, over HTTP and HTTPS at once; each access-log line
// counts the head and the whole file.
TEST_F(Door, SlowReadersGetEveryByteAndHoldNoSlot)
{
    const int kReaders = SERVER_CONNECTION_SLOTS + 2;
    const std::string expected = pattern(kLargeFile);
    auto readAll = [&](bool tls) {
        auto server = start(tls, 10);  // a rate of 64 KiB per 10 s at least
        std::vector<std::thread> readers;
        std::vector<std::string> heads(kReaders);
        for (int i = 0; i < kReaders; i++) {
            readers.emplace_back([&, i] {
                Client reader(server->port(), tls, 16384);
                ASSERT_TRUE(reader.send("GET /large.bin HTTP/1.1\r\nHost: x\r\n\r\n"));
                size_t headEnd = 0;
                reader.readPaced(16384, 62, kLargeFile + 4096, 60000);
                headEnd = reader.received.find("\r\n\r\n") + 4;
                heads[i] = reader.received.substr(0, headEnd);
                EXPECT_EQ(StatusLine(reader.received), "HTTP/1.1 200 OK");
                EXPECT_TRUE(reader.received.compare(headEnd, std::string::npos, expected) == 0)
                    << (tls ? "https " : "http ") << reader.received.size() - headEnd << " bytes";
            });
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        Client probe(server->port(), tls);
        ASSERT_TRUE(probe.send("GET /hello.txt HTTP/1.0\r\n\r\n"));
        EXPECT_TRUE(probe.readUntilClosed(2000)) << (tls ? "https" : "http");
        EXPECT_EQ(Body(probe.received), kHello);
        for (std::thread &reader : readers)
            reader.join();
        server.reset();  // every line written
        std::vector<std::string> lines = logLines(tls, "\"GET /large.bin HTTP/1.1\" 200 ");
        ASSERT_EQ(lines.size(), size_t(kReaders));
        for (const std::string &line : lines)
            EXPECT_EQ(line.substr(line.rfind(' ') + 1),
                      std::to_string(heads[0].size() + kLargeFile));
    };
    std::thread https(readAll, true);
    readAll(false);
    https.join();
}

// Readers that stop reading a large file are given up about a timeout after they stalled, and
// hold no slot meanwhile; while they wait, the server's socket holds no more for each than its
// capped send buffer; the access-log line counts what the reader took (its small window's
// worth), not what was left unacknowledged.
TEST_F(Door, StalledReadersAreGivenUpWithoutHoldingASlot)
{
    const int kWindow = 4096;
    const uint64 kMostTaken = 32 * 1024;  // the window, as the kernel sizes it, and the head
    for (bool tls : {false, true}) {
        auto server = start(tls, 2);
        std::vector<std::unique_ptr<Client>> stalled;
        for (uint32 i = 0; i < SERVER_CONNECTION_SLOTS + 2; i++) {
            stalled.push_back(std::make_unique<Client>(server->port(), tls, kWindow));
            ASSERT_TRUE(stalled.back()->send("GET /huge.bin HTTP/1.1\r\nHost: x\r\n\r\n"));
        }
        usleep(200000);
        Client probe(server->port(), tls);
        ASSERT_TRUE(probe.send("GET /hello.txt HTTP/1.0\r\n\r\n"));
        EXPECT_TRUE(probe.readUntilClosed(2000)) << (tls ? "https" : "http");
        EXPECT_EQ(Body(probe.received), kHello);
        std::map<uint16_t, long> held = UnacknowledgedByClientPort(server->port());
        for (auto &client : stalled) {
            ASSERT_EQ(held.count(client->localPort()), 1u);
            EXPECT_LE(held[client->localPort()], kMostUnacknowledged) << (tls ? "https" : "http");
        }
        for (auto &client : stalled)
            EXPECT_TRUE(client->serverClosedWithin(10000)) << (tls ? "https" : "http");
        server.reset();
        std::vector<std::string> lines = logLines(tls, "\"GET /huge.bin HTTP/1.1\" 200 ");
        EXPECT_EQ(lines.size(), stalled.size());
        for (const std::string &line : lines)
            EXPECT_LE(std::stoull(line.substr(line.rfind(' ') + 1)), kMostTaken) << line;
    }
}

// Large answers finished by the waiting room keep their order, their bytes and the connection:
// a whole file, one range, two ranges, a HEAD and a last request sent together.
TEST_F(Door, LargeAnswersKeepOrderBytesAndConnection)
{
    const std::string file = pattern(kLargeFile);
    const std::string keep = "Host: x\r\nConnection: keep-alive\r\n";
    const std::string requests =
        "GET /large.bin HTTP/1.1\r\n" + keep + "\r\n" + "GET /large.bin HTTP/1.1\r\n" + keep +
        "Range: bytes=1000-600000\r\n\r\n" + "GET /large.bin HTTP/1.1\r\n" + keep +
        "Range: bytes=0-1,500000-900000\r\n\r\n" + "HEAD /large.bin HTTP/1.1\r\n" + keep + "\r\n" +
        "GET /hello.txt HTTP/1.1\r\nHost: x\r\n\r\n";
    for (bool tls : {false, true}) {
        auto server = start(tls, 15);
        Client client(server->port(), tls);
        ASSERT_TRUE(client.send(requests));
        EXPECT_TRUE(client.readUntilClosed(20000));
        auto answers = splitAnswers(client.received, {false, false, false, true, false});
        ASSERT_EQ(answers.size(), 5u) << (tls ? "https" : "http");
        EXPECT_EQ(StatusLine(answers[0].first), "HTTP/1.1 200 OK");
        EXPECT_TRUE(answers[0].second == file);
        EXPECT_EQ(StatusLine(answers[1].first), "HTTP/1.1 206 Partial Content");
        EXPECT_TRUE(answers[1].second == file.substr(1000, 599001));
        EXPECT_EQ(StatusLine(answers[2].first), "HTTP/1.1 206 Partial Content");
        EXPECT_NE(answers[2].second.find("Content-length: 400001\r\n\r\n" +
                                         file.substr(500000, 400001) + "\r\n--"),
                  std::string::npos);
        EXPECT_EQ(StatusLine(answers[3].first), "HTTP/1.1 200 OK");
        EXPECT_NE(answers[3].first.find("Content-length: 1048576\r\n"), std::string::npos);
        for (int i = 0; i < 4; i++)
            EXPECT_NE(answers[i].first.find("Connection: Keep-Alive\r\n"), std::string::npos) << i;
        EXPECT_EQ(answers[4].second, kHello);
        EXPECT_EQ(client.received.size(),
                  size_t(std::accumulate(answers.begin(), answers.end(), size_t(0),
                                         [](size_t sum, const auto &answer) {
                                             return sum + answer.first.size() +
                                                    answer.second.size();
                                         })));
    }
}

// A reader is judged by what its side acknowledged, not by what the socket took: once an answer
// fills the server's send buffer, the reader is behind its minimum rate when a timeout passes
// without it taking 64 KiB, however much the socket took; taking some shows as progress though
// the server wrote nothing more; and an answer cut short counts what the reader took.
TEST(ReaderJudging, ByWhatItTookNotByWhatTheSocketTook)
{
    TServer srv;
    ServerCreate(&srv, "HTTPServer", 80, "/nonexistent", nullptr, nullptr);
    srv.timeout = 1;
    TSocket listener;
    TIPAddr loopback{};
    loopback.family = AF_INET;
    loopback.ip.ipv4.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_TRUE(SocketCreate(&listener, AF_INET));
    ASSERT_TRUE(SocketBind(&listener, &loopback, 0));
    ASSERT_TRUE(SocketListen(&listener, 1));
    sockaddr_in bound{};
    socklen_t size = sizeof(bound);
    getsockname(listener.socket, reinterpret_cast<sockaddr *>(&bound), &size);
    int reader = connectWithWindow(ntohs(bound.sin_port), 4096);
    TSocket accepted;
    TIPAddr peer;
    ASSERT_TRUE(SocketAccept(&listener, &accepted, &peer));
    auto conn = std::make_unique<TConn>();
    ConnInit(conn.get(), &srv, &accepted, &peer);

    const std::string answer(1 << 20, 'a');
    OutgoingAdd(conn.get(), answer.data(), answer.size(), -1, 0, 0);
    uint32 wait;
    EXPECT_FALSE(OutgoingSendNow(conn.get(), &wait));
    EXPECT_EQ(wait, 2u);
    const uint64 written = conn->outbytes;
    EXPECT_GT(written, uint64(CONN_MIN_BODY_BYTES)) << "the socket took more than the reader";
    EXPECT_LT(OutgoingTaken(conn.get()), uint64(CONN_MIN_BODY_BYTES));
    EXPECT_FALSE(OutgoingOnTime(conn.get(), conn->writestart + 2000));
    OutgoingReaderProgressed(conn.get());  // what its window took in at once

    const size_t kRead = 100000;
    std::vector<char> scratch(kRead);
    for (size_t got = 0; got < kRead;) {
        ssize_t n = recv(reader, scratch.data(), kRead - got, 0);
        ASSERT_GT(n, 0);
        got += size_t(n);
    }
    for (int i = 0; i < 200 && OutgoingTaken(conn.get()) < kRead; i++)
        usleep(5000);  // the acknowledgements
    EXPECT_TRUE(OutgoingReaderProgressed(conn.get()));
    EXPECT_EQ(conn->outbytes, written) << "nothing more was written";
    uint64 taken = OutgoingTaken(conn.get());
    EXPECT_GE(taken, kRead);
    EXPECT_LE(taken, kRead + 32 * 1024) << "its window's worth more at most";
    OutgoingEnd(conn.get());
    EXPECT_GE(conn->outbytes, kRead) << "cut short: what it took";
    EXPECT_LE(conn->outbytes, kRead + 32 * 1024);

    SocketCloseNow(&conn->socket);
    close(reader);
    SocketCloseNow(&listener);
    ServerFree(&srv);
}

// What the waiting room hands on: a head parsed from the buffer each time bytes arrive (put
// back while it goes on) ends as reading those bytes at once does.
TEST(BufferedHead, AgreesWithReadingTheWholeHead)
{
    const std::string heads[] = {
        "GET /a%41/b?x=1 HTTP/1.1\r\nHost: [::1]:8443\r\nRange: bytes=0-9, -5\r\n\r\n",
        "GET / HTTP/1.1\r\nA: 1\r\n\tfolded\r\n more\r\nB: 2\r\n\r\nGET /next HTTP/1.0\r\n\r\n",
        "\r\n\r\nGET /x HTTP/1.0\n\n",
        "GET /plain\r\n",
        "GET /x HTTP/1.0\r\nbad header\r\nC: 3\r\n\r\n",
        "GET /a%2 HTTP/1.0\r\n\r\n",
        "POST /p HTTP/1.1\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\nbody",
        "GET / HTTP/1.1\r\nX: " + std::string(5000, 'a') + "\r\n\r\n",
        "GET /" + std::string(5000, 'b') + " HTTP/1.1\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: x\r\n",
        "\x01\x02 \xff HTTP/1.0\r\n\r\n",
    };
    TServer srv;
    ServerCreate(&srv, "HTTPServer", 80, "/nonexistent", nullptr, nullptr);
    for (const std::string &head : heads) {
        // The bytes arriving one at a time, as far as the buffer holds them.
        auto pieces = std::make_unique<TConn>();
        pieces->server = &srv;
        TSession *parsed = nullptr;
        size_t given = 0;
        while (given < head.size() && !parsed && given < CONN_BUFFER_SIZE - 1) {
            pieces->buffer[pieces->buffersize++] = head[given++];
            pieces->buffer[pieces->buffersize] = '\0';
            parsed = RequestParseBuffered(pieces.get());
            if (!parsed) {
                ASSERT_EQ(std::string(pieces->buffer, pieces->buffersize), head.substr(0, given))
                    << "put back as it came";
                ASSERT_EQ(pieces->bufferpos, 0u);
            }
        }
        // The same bytes read at once from a transport that then reports the peer gone.
        std::string sent = head.substr(0, given);
        MemoryTransport transport = {sent.data(), sent.size(), 0, 0, 0};
        auto whole = std::make_unique<TConn>();
        whole->server = &srv;
        whole->socket = {-1, nullptr, 1000, MemoryTransportOps(), &transport};
        TSession expected;
        RequestInit(&expected, whole.get());
        RequestRead(&expected);

        std::string name = head.substr(0, 30);
        if (expected.status == 408) {
            EXPECT_EQ(parsed, nullptr) << name;
        } else {
            ASSERT_NE(parsed, nullptr) << name;
            EXPECT_EQ(parsed->status, expected.status) << name;
            EXPECT_EQ(parsed->method, expected.method) << name;
            EXPECT_STREQ(parsed->uri ? parsed->uri : "", expected.uri ? expected.uri : "") << name;
            EXPECT_EQ(parsed->versionmajor, expected.versionmajor) << name;
            EXPECT_EQ(parsed->request_headers.size, expected.request_headers.size) << name;
            for (uint16 h = 0; h < expected.request_headers.size; h++) {
                EXPECT_STREQ(parsed->request_headers.item[h].name,
                             expected.request_headers.item[h].name);
                EXPECT_STREQ(parsed->request_headers.item[h].value,
                             expected.request_headers.item[h].value);
            }
            EXPECT_EQ(pieces->bufferpos, whole->bufferpos) << name;
            EXPECT_EQ(pieces->expectcontinue, whole->expectcontinue) << name;
            EXPECT_EQ(pieces->headoverrun, whole->headoverrun) << name;
            RequestFree(parsed);
            delete parsed;
        }
        RequestFree(&expected);
    }
    ServerFree(&srv);
}

}  // namespace
