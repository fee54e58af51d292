// The waiting room: connections wait for their TLS handshake, their request head and their
// next request outside the request slots, each within the timeout, and only so many at once;
// a connection closed with input still coming lets its peer read the answer first.
#include "memory_transport.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char kHello[] = "hello";

// A blocking client connection, plain or TLS.
class Client {
public:
    Client(uint16 port, bool tls) : fd_(ConnectLoopback(port))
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
    }
    static void TearDownTestSuite()
    {
        delete files;
        files = nullptr;
    }
    void SetUp() override { MIMETypeInit(); }

    // A running server with the given timeout (seconds) and room for maxwaiting connections.
    std::unique_ptr<RunningServer> start(bool tls, uint32 timeout,
                                         uint32 maxwaiting = SERVER_MAX_WAITING)
    {
        auto server = std::make_unique<RunningServer>(files->path("www"));
        server->server().timeout = timeout;
        server->server().maxwaiting = maxwaiting;
        if (tls) {
            server->server().secure = TRUE;
            server->server().keyfile = strdup(files->path("server.key").c_str());
            server->server().certfile = strdup(files->path("server.crt").c_str());
        }
        server->start();
        return server;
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
