// Hostile and malformed requests: each is answered or closed, nothing outside the document
// directory is ever served, and the server keeps serving afterwards.
#include "test_server.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A marker that the fixture puts in no file inside www, so finding it in a response proves that a
// file beyond the document directory was read.
const char kSecret[] = "TOPSECRET";

// Streams "abc" and "def" as two pieces of a body of unknown length.
boolean streamHandler(TSession *r)
{
    // FALSE hands the request on, which is why file requests are still answered with this handler
    // installed.
    if (strcmp(r->uri, "/stream") != 0)
        return FALSE;
    ResponseStatus(r, 200);
    // The framing is settled before ResponseWrite sends the head, because the head has to announce
    // it: chunks for an HTTP/1.1 keep-alive request, plain bytes ended by a close for the other
    // requests tested here.
    ResponseChunked(r);
    ResponseWrite(r);
    // With chunked framing each write becomes a chunk of its own, here 3\r\nabc\r\n.
    HTTPWriteString(r, "abc");
    HTTPWriteString(r, "def");
    // Marks the body as complete. On a connection that stays open the client has no other way to
    // see where a body of unknown length ends.
    HTTPWriteEnd(r);
    return TRUE;
}

// The server gets www, a directory inside root, so a single ".." too many already lands in root,
// outside the served tree. The other tree, outside, is reached through links. GoogleTest builds a
// new fixture for each test, so files and links added by one test do not show up in the next.
class Hostile : public ::testing::Test {
protected:
    void SetUp() override
    {
        MIMETypeInit();
        ASSERT_TRUE(outside.write("secret.txt", kSecret));
        ASSERT_TRUE(root.mkdirs("www/a"));
        ASSERT_TRUE(root.write("www/hello.txt", "hello"));
        ASSERT_TRUE(root.write("www/f100.bin", std::string(100, 'z')));
        symlink((outside.root() + "/secret.txt").c_str(), (www() + "/link_out").c_str());
        symlink(outside.root().c_str(), (www() + "/dir_out").c_str());
        // A relative target is resolved from the directory that holds the link, so this one means
        // root/secret.txt. It dangles until a test writes that file.
        symlink("../secret.txt", (www() + "/relative_out").c_str());
        symlink("hello.txt", (www() + "/link_in").c_str());
        server = std::make_unique<RunningServer>(www());
        // Both handlers go in before start, so that the first connection already finds them.
        ServerAddHandler(&server->server(), EchoLengthHandler);
        ServerAddHandler(&server->server(), streamHandler);
        server->start();
    }

    std::string www() const { return root.root() + "/www"; }

    // Fetches a plain file over a new connection. A server that crashed, hung or lost its free
    // slots during the preceding requests fails here.
    void expectAlive()
    {
        EXPECT_EQ(StatusLine(Exchange(server->port(), "GET /hello.txt HTTP/1.0\r\n\r\n")),
                  "HTTP/1.1 200 OK");
    }

    // Members are destroyed in reverse order, so the server goes before the directories it serves.
    qvttest::TempRoot outside;
    qvttest::TempRoot root;
    std::unique_ptr<RunningServer> server;
};

TEST_F(Hostile, NothingOutsideTheRootIsServed)
{
    // The secret lies beside the document directory: root/secret.txt is not reachable either.
    ASSERT_TRUE(root.write("secret.txt", kSecret));
    // Different spellings of the same climb: %2e is a dot, %2F a slash and %5c a backslash. In
    // /a/../../secret.txt the first ".." cancels "a" and the second would leave www for
    // root/secret.txt, which exists, so a path that got through would return the marker.
    const char *paths[] = {
        "/../secret.txt",
        "/%2e%2e/secret.txt",
        "/%2E%2E%2Fsecret.txt",
        "/..\\secret.txt",
        "/..%5csecret.txt",
        "/a/../../secret.txt",
        "/dir_out/../../secret.txt",
        "//secret.txt",
        "/a%00/../../secret.txt",
        "/./../secret.txt",
        "/a/./../../secret.txt",
        "http://x/../secret.txt",
        "/%2e%2e%5c%2e%2e%5csecret.txt",
        "*",
    };
    for (const char *path : paths) {
        bool closed = false;
        std::string response =
            Exchange(server->port(), std::string("GET ") + path + " HTTP/1.0\r\n\r\n", &closed);
        // Checked apart from the status, so that a leak inside an error page would be noticed too.
        EXPECT_EQ(response.find(kSecret), std::string::npos) << path;
        EXPECT_TRUE(closed) << path;
        std::string status = StatusLine(response);
        // Which refusal applies depends on the spelling, for example whether the path is malformed
        // or merely names nothing, so the three are accepted alike.
        EXPECT_TRUE(status == "HTTP/1.1 400 Bad Request" || status == "HTTP/1.1 403 Forbidden" ||
                    status == "HTTP/1.1 404 Not Found")
            << path << ": " << status;
    }
    expectAlive();
}

TEST_F(Hostile, LinksPlacedInTheRootAreFollowed)
{
    // Packages link files into the document directory, from wherever they live.
    ASSERT_TRUE(root.write("secret.txt", kSecret));  // the target of relative_out
    // Reaching a file through a link is allowed, but the target must still be of a kind that is
    // served. A character device is answered like a missing file.
    ASSERT_EQ(symlink("/dev/null", (www() + "/device").c_str()), 0);
    // The path /dir_out/../link_in is first reduced to /link_in, which leads to hello.txt. Had the
    // file system resolved it, ".." would have meant the parent of the outside tree, where there
    // is no link_in.
    struct Case {
        const char *path;
        const char *status;
        const char *body;  // expected body, or "" when not checked
    } cases[] = {
        {"/link_out", "HTTP/1.1 200 OK", kSecret},
        {"/dir_out/secret.txt", "HTTP/1.1 200 OK", kSecret},
        {"/relative_out", "HTTP/1.1 200 OK", kSecret},
        {"/dir_out/", "HTTP/1.1 200 OK", ""},
        // ".." is taken on the request path, never from where a link led.
        {"/dir_out/../link_in", "HTTP/1.1 200 OK", "hello"},
        {"/device", "HTTP/1.1 404 Not Found", ""},
    };
    for (const Case &c : cases) {
        std::string response =
            Exchange(server->port(), std::string("GET ") + c.path + " HTTP/1.0\r\n\r\n");
        EXPECT_EQ(StatusLine(response), c.status) << c.path;
        if (*c.body) {
            EXPECT_EQ(Body(response), c.body) << c.path;
        }
    }
    expectAlive();
}

TEST_F(Hostile, PathsThatStayInsideAreServed)
{
    // The last path holds single backslashes, which are taken as separators: "a" and ".." cancel
    // out and hello.txt remains. The checks against climbing must therefore treat both kinds of
    // slash alike.
    const char *paths[] = {"/a/../hello.txt", "/./hello.txt", "/link_in", "/a\\..\\hello.txt"};
    for (const char *path : paths) {
        std::string response =
            Exchange(server->port(), std::string("GET ") + path + " HTTP/1.0\r\n\r\n");
        EXPECT_EQ(StatusLine(response), "HTTP/1.1 200 OK") << path;
        EXPECT_EQ(Body(response), "hello") << path;
    }
}

TEST_F(Hostile, MalformedHeadsAreRefusedOrClosed)
{
    // A thousand times "0-," makes 3000 characters, which stays below the 5000 that draw a 431 in
    // the cases below. It is thus the number of ranges that is tested, not the header size.
    std::string thousandRanges = "GET /f100.bin HTTP/1.0\r\nRange: bytes=";
    for (int i = 0; i < 1000; i++)
        thousandRanges += "0-,";
    thousandRanges += "\r\n\r\n";
    // Three ranges that each cover the whole file would turn 100 bytes into 300. The expected
    // answer is the plain file with 200 instead of a 206 with parts.
    std::string overlapping = "GET /f100.bin HTTP/1.0\r\nRange: bytes=0-,0-,0-\r\n\r\n";
    // Similar input can end in different refusals. A version that is no number, x.y, is a 400,
    // while 256.0 can be read but is not supported and gives 505. An oversized header field is a
    // 431, an oversized request line a 400. Port 99999999999 is beyond the 65535 a port can have.
    struct Case {
        std::string request;
        const char *status;
    } cases[] = {
        {"GET /hello.txt HTTP/1.0\r\nX-Big: " + std::string(5000, 'a') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"GET /" + std::string(5000, 'a') + " HTTP/1.0\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {thousandRanges, "HTTP/1.1 200 OK"},
        {overlapping, "HTTP/1.1 200 OK"},
        {"GET /hello.txt HTTP/1.0\r\nbad header\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"GET /hello.txt HTTP/x.y\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"GET /hello.txt HTTP/256.0\r\n\r\n", "HTTP/1.1 505 HTTP Version Not Supported"},
        {"GET /a%0d%0aSet-Cookie:x HTTP/1.0\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"\x01\x02\x03 \xff\xfe HTTP/1.0\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"GET /hello.txt HTTP/1.1\r\nHost: x:99999999999\r\n\r\n", "HTTP/1.1 400 Bad Request"},
    };
    for (const Case &c : cases) {
        bool closed = false;
        std::string response = Exchange(server->port(), c.request, &closed);
        EXPECT_TRUE(closed) << c.request.substr(0, 60);
        EXPECT_EQ(StatusLine(response), c.status) << c.request.substr(0, 60);
        // The cases expecting 200 both ask for f100.bin, so its hundred "z" can be compared here.
        // A new 200 case for another file would need its own expected body.
        if (std::string(c.status) == "HTTP/1.1 200 OK") {
            EXPECT_EQ(Body(response), std::string(100, 'z'));
        }
    }
    expectAlive();
}

TEST_F(Hostile, BodyLengthsAreChecked)
{
    // A length that is a number but too large gets 413: 1048577 is one more than 2^20, and
    // 4294967295 is 2^32 - 1. The value 2^64, 18446744073709551616, no longer fits 64 bits and
    // counts as malformed, giving 400. Wrapped round it would have passed for 0. Repeated lengths
    // are accepted when they agree and refused when they differ.
    struct Case {
        const char *length;
        std::string body;
        const char *status;
        const char *answer;
    } cases[] = {
        {"5", "hello", "HTTP/1.1 200 OK", "got 5"},
        {"0", "", "HTTP/1.1 200 OK", "got 0"},
        {"12x", "", "HTTP/1.1 400 Bad Request", ""},
        {"-1", "", "HTTP/1.1 400 Bad Request", ""},
        {"", "", "HTTP/1.1 400 Bad Request", ""},
        {"4294967295", "", "HTTP/1.1 413 Request Entity Too Large", ""},
        {"1048577", "", "HTTP/1.1 413 Request Entity Too Large", ""},
        {"99999999999999999999", "", "HTTP/1.1 400 Bad Request", ""},
        {"18446744073709551616", "", "HTTP/1.1 400 Bad Request", ""},
        {"5\r\nContent-Length: 6", "hello!", "HTTP/1.1 400 Bad Request", ""},
        {"5\r\nContent-Length: 5", "hello", "HTTP/1.1 200 OK", "got 5"},
    };
    for (const Case &c : cases) {
        // The length text goes into the head unchanged, so a value with a line break in it adds a
        // second Content-Length field.
        std::string request =
            std::string("POST /echo HTTP/1.0\r\nContent-Length: ") + c.length + "\r\n\r\n" + c.body;
        std::string response = Exchange(server->port(), request);
        EXPECT_EQ(StatusLine(response), c.status) << c.length;
        if (*c.answer) {
            EXPECT_EQ(Body(response), c.answer);
        }
    }
    // A short body is refused after the timeout, not waited for forever (5 s in the fixture).
    std::string shortBody = Exchange(
        server->port(), "POST /echo HTTP/1.0\r\nContent-Length: 10\r\n\r\nabcd", nullptr, 15000);
    // The client waits up to 15 s, longer than the server's timeout, so this sees the server's own
    // answer and not the client giving up.
    EXPECT_EQ(StatusLine(shortBody), "HTTP/1.1 400 Bad Request");
    expectAlive();
}

TEST_F(Hostile, StreamedBodiesAreFramedByVersion)
{
    // Chunks do not exist in HTTP/1.0, so there the body can end only with the connection, even
    // though the head says Keep-Alive. The HTTP/1.1 request without a Connection field is closed
    // as well.
    struct Case {
        const char *request;
        bool closes;
        const char *framing;  // a header line that must be present, or ""
        const char *body;
    } cases[] = {
        {"GET /stream HTTP/1.1\r\nConnection: keep-alive\r\n\r\n", false,
         "Transfer-Encoding: chunked", "3\r\nabc\r\n3\r\ndef\r\n0\r\n\r\n"},
        {"GET /stream HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true, "Connection: Keep-Alive",
         "abcdef"},
        {"GET /stream HTTP/1.1\r\n\r\n", true, "Connection: close", "abcdef"},
    };
    for (const Case &c : cases) {
        bool closed = false;
        // A connection that stays open gives no end of input, so the read lasts the full 1500 ms
        // and leaves closed false.
        std::string response = Exchange(server->port(), c.request, &closed, 1500);
        EXPECT_EQ(closed, c.closes) << c.request;
        std::vector<std::string> lines = HeaderLines(response);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.framing), lines.end()) << response;
        EXPECT_EQ(Body(response), c.body) << c.request;
        // A client told of chunks would read "abcdef" as a chunk size, so the field must be absent
        // from an unchunked body.
        if (c.closes) {
            EXPECT_EQ(response.find("Transfer-Encoding"), std::string::npos);
        }
    }
}

TEST_F(Hostile, SpecialFilesAreNotServed)
{
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here. The
    // request must be refused without getting stuck in that open.
    ASSERT_EQ(mkfifo((www() + "/fifo").c_str(), 0644), 0);
    EXPECT_EQ(StatusLine(Exchange(server->port(), "GET /fifo HTTP/1.0\r\n\r\n")),
              "HTTP/1.1 404 Not Found");
    expectAlive();
}

TEST_F(Hostile, ABodyAcrossReadsIsCompleted)
{
    int fd = ConnectLoopback(server->port());
    std::string head = "POST /echo HTTP/1.0\r\nContent-Length: 10\r\n\r\nabcd";
    ASSERT_EQ(send(fd, head.data(), head.size(), 0), ssize_t(head.size()));
    // The pause makes it likely that the server has read the head and "abcd" before the other six
    // bytes exist, so the handler has to go back to the socket for them.
    usleep(100000);
    ASSERT_EQ(send(fd, "efghij", 6, 0), 6);
    bool closed = false;
    std::string response = ReadAll(fd, &closed, 5000);
    close(fd);
    EXPECT_EQ(Body(response), "got 10");
}

TEST_F(Hostile, EleventhConnectionWaitsWhileTenRequestsAreInProgress)
{
    // Ten uploads whose bodies are still coming hold their slots; none is closed for another.
    // Their bodies are too large for the waiting room to take in, so their handler reads them.
    const size_t length = CONN_WAITING_BODY_BYTES + 10;
    std::vector<int> busy;
    // "abcd" is the start of the body, which leaves length - 4 bytes owing on each of the ten
    // connections.
    std::string head =
        "POST /echo HTTP/1.0\r\nContent-Length: " + std::to_string(length) + "\r\n\r\nabcd";
    for (int i = 0; i < 10; i++) {
        busy.push_back(ConnectLoopback(server->port()));
        send(busy.back(), head.data(), head.size(), 0);
    }
    usleep(200000);  // lets the ten heads be read
    int eleventh = ConnectLoopback(server->port());
    std::string request = "GET /hello.txt HTTP/1.0\r\n\r\n";
    send(eleventh, request.data(), request.size(), 0);
    bool closed = false;
    // Nothing may arrive within 500 ms. An answer would mean that the eleventh had been given a
    // slot, an error page or a place taken from an upload.
    EXPECT_EQ(ReadAll(eleventh, &closed, 500), "") << "served while ten requests were in progress";
    std::string rest(length - 4, 'e');
    // Finishing one upload is enough: its HTTP/1.0 connection closes after the answer and frees a
    // slot.
    send(busy[0], rest.data(), rest.size(), 0);
    EXPECT_EQ(Body(ReadAll(busy[0], &closed, 4000)), "got " + std::to_string(length));
    // The request was sent long before, so this answer shows that it was kept waiting and not
    // dropped.
    EXPECT_EQ(StatusLine(ReadAll(eleventh, &closed, 4000)), "HTTP/1.1 200 OK");
    close(eleventh);
    for (int fd : busy)
        close(fd);
}

TEST_F(Hostile, BodiesAreNeverReadAsRequests)
{
    // These 50 bytes are a complete request for a file full of "z". If the server took them for
    // the next request, the run of "z" would show up in the response.
    std::string smuggled = "GET /f100.bin HTTP/1.1\r\nConnection: keep-alive\r\n\r\n";
    std::string length = std::to_string(smuggled.size());
    struct Case {
        std::string request;
        const char *status;
        bool closes;
    } cases[] = {
        // A body announced on a GET is read and dropped, and the connection goes on.
        {"GET /hello.txt HTTP/1.1\r\nConnection: keep-alive\r\nContent-Length: " + length +
             "\r\n\r\n" + smuggled,
         "HTTP/1.1 200 OK", false},
        // Too large to drop: the connection closes after the answer.
        {"GET /hello.txt HTTP/1.1\r\nConnection: keep-alive\r\nContent-Length: 100000\r\n\r\n" +
             smuggled,
         "HTTP/1.1 200 OK", true},
        {"POST /echo HTTP/1.1\r\nConnection: keep-alive\r\nTransfer-Encoding: chunked\r\n\r\n" +
             std::to_string(smuggled.size()) + "\r\n" + smuggled + "\r\n0\r\n\r\n",
         "HTTP/1.1 501 Not Implemented", true},
        {"POST /echo HTTP/1.1\r\nConnection: keep-alive\r\nContent-Length: 5\r\n"
         "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
             smuggled,
         "HTTP/1.1 400 Bad Request", true},
        {"GET /hello.txt HTTP/1.1\r\nConnection: keep-alive\r\nContent-Length: 1x\r\n\r\n" +
             smuggled,
         "HTTP/1.1 400 Bad Request", true},
    };
    for (const Case &c : cases) {
        bool closed = false;
        // Reading goes on after the first answer, for 1500 ms or until the close, because a second
        // answer would come behind it.
        std::string response = Exchange(server->port(), c.request, &closed, 1500);
        EXPECT_EQ(StatusLine(response), c.status) << c.request.substr(0, 80);
        EXPECT_EQ(closed, c.closes) << c.request.substr(0, 80);
        EXPECT_EQ(response.find("zzz"), std::string::npos) << "the body ran as a request";
    }
    expectAlive();
}

TEST_F(Hostile, ExpectContinueIsAnsweredBeforeTheBody)
{
    int fd = ConnectLoopback(server->port());
    std::string head = "POST /echo HTTP/1.1\r\nContent-Length: 5\r\nExpect: 100-continue\r\n\r\n";
    ASSERT_EQ(send(fd, head.data(), head.size(), 0), ssize_t(head.size()));
    // The text must match exactly, so neither a final answer nor further fields may come before
    // the body is sent.
    EXPECT_EQ(ReadUntil(fd, "\r\n\r\n", 5000), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_EQ(send(fd, "hello", 5, 0), 5);
    bool closed = false;
    // The interim answer has already been consumed, so the first status line read here is the
    // final one.
    std::string response = ReadAll(fd, &closed, 5000);
    close(fd);
    EXPECT_EQ(StatusLine(response), "HTTP/1.1 200 OK");
    EXPECT_EQ(Body(response), "got 5");
}

// Idle peers cannot keep requests out: with every slot held by connections that wait (silent
// ones, idle keep-alive ones), the one waiting longest is closed to make room. The timeout is
// long, so only that can let the last request through in time.
TEST(Slots, WaitingConnectionsMakeRoom)
{
    qvttest::TempRoot root;
    ASSERT_TRUE(root.write("hello.txt", "hello"));
    RunningServer server(root.root());
    // Set before start, and well above the 20 s the client waits, so a slot freed by timeout could
    // not make this test pass.
    server.server().timeout = 120;
    server.start();
    std::vector<int> held;
    for (int i = 0; i < 10; i++)
        held.push_back(ConnectLoopback(server.port()));  // silent
    std::string keepAlive = "GET /hello.txt HTTP/1.1\r\nConnection: keep-alive\r\n\r\n";
    for (int i = 0; i < 10; i++) {
        held.push_back(ConnectLoopback(server.port()));
        send(held.back(), keepAlive.data(), keepAlive.size(), 0);
        // Waiting for the body makes sure that this connection is idle before the next one opens.
        // From the first round on, the ten silent connections already fill the slots, so one of
        // them has to give way.
        EXPECT_EQ(StatusLine(ReadUntil(held.back(), "hello", 20000)), "HTTP/1.1 200 OK") << i;
    }
    bool closed = false;
    std::string response =
        Exchange(server.port(), "GET /hello.txt HTTP/1.0\r\n\r\n", &closed, 20000);
    EXPECT_EQ(StatusLine(response), "HTTP/1.1 200 OK");
    for (int fd : held)
        close(fd);
}

}  // namespace
