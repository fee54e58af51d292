// Status lines, header fields and bodies of the server's answers over a real socket.
#include "test_server.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Names its user for the access log and answers in one call; "?empty" answers an empty body.
boolean whoamiHandler(TSession *r)
{
    // Other paths are handed on, so the file requests of this fixture are unaffected.
    if (strcmp(r->uri, "/whoami") != 0)
        return FALSE;
    // The escape byte at the end lets AccessLogLines check that user names are escaped in the log.
    r->user = strdup("admin\x1b");
    // The presence of a query decides, not its text: /whoami?empty has one and gets the empty
    // body.
    const char *body = r->query ? "" : "me";
    ResponseSendChunked(r, 200, "text/plain", "no-store", body, uint32(strlen(body)));
    return TRUE;
}

// Fills a document directory whose sizes and names are picked for particular tests, and keeps the
// access log in a second directory so that it does not turn up in listings.
class Responses : public ::testing::Test {
protected:
    void SetUp() override
    {
        MIMETypeInit();
        MIMETypeAdd("text/plain", "txt");
        MIMETypeAdd("text/html", "html");
        std::string hundred;
        // The alphabet repeats every 26 bytes, so the expected text of a range follows from its
        // offsets: byte 0 and byte 26 are both "A", and byte 99 is "V" because 99 = 3 * 26 + 21.
        for (int i = 0; i < 100; i++)
            hundred += char('A' + i % 26);
        ASSERT_TRUE(root.write("f100.bin", hundred));
        ASSERT_TRUE(root.write("hello.txt", "hello world\n"));
        ASSERT_TRUE(root.write("docs/index.html", "<h1>index</h1>"));
        ASSERT_TRUE(root.write("docs/main.html", "<h1>main</h1>"));
        ASSERT_TRUE(root.write("sub/.profile", "hidden"));
        // The name has 30 characters, enough to be shortened in a listing, and the size is shown
        // in K. The next file, two bytes smaller, is still shown in bytes.
        ASSERT_TRUE(root.write("sub/abcdefghijklmnopqrstuvwxyz.txt", std::string(10000, 'x')));
        ASSERT_TRUE(root.write("sub/small.txt", std::string(9998, 'x')));
        // The name holds both a tag and something that looks like an entity, to test escaping in
        // listings.
        ASSERT_TRUE(root.write("sub/<b>&amp.txt", "x"));
        // The order matters: the name added last is tried first, so docs/ answers with main.html.
        ListAdd(&server.server().defaultfilenames, strdup("index.html"));
        ListAdd(&server.server().defaultfilenames, strdup("main.html"));
        ASSERT_TRUE(LogOpen(&server.server(), (logs.root() + "/access.log").c_str()));
        ServerAddHandler(&server.server(), whoamiHandler);
        // Default names, log and handler are all in place before the first connection can arrive.
        server.start();
    }

    std::string get(const std::string &request, bool *closed = nullptr)
    {
        return Exchange(server.port(), request, closed);
    }

    // The server is built from root.root(), so root must be declared before it. Destruction runs
    // the other way and removes the server first.
    qvttest::TempRoot root;
    qvttest::TempRoot logs;
    RunningServer server{root.root()};
};

TEST_F(Responses, StatusLinesOfTheTypicalCases)
{
    // A range wholly past the end, 150-160 of 100 bytes, is ignored and the full file is sent with
    // 200. For /docs/ the length 13 identifies main.html, since index.html has 14 bytes. The query
    // sort=name is not one the listing knows and is refused, unlike plain or name-down in
    // DirectoryListing.
    struct Case {
        const char *request;
        const char *status;
        const char *field;  // a header line that must be present, or ""
    } cases[] = {
        {"GET /a%2 HTTP/1.0\r\n\r\n", "HTTP/1.1 400 Bad Request", "Content-type: text/html"},
        {"GET / HTTP/2.0\r\n\r\n", "HTTP/1.1 505 HTTP Version Not Supported", ""},
        {"GET /docs HTTP/1.0\r\n\r\n", "HTTP/1.1 302 Moved Temporarily", "Location: /docs/"},
        {"GET /missing.txt HTTP/1.0\r\n\r\n", "HTTP/1.1 404 Not Found", ""},
        {"GET / HTTP/1.1\r\nHost:localhost\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
        {"GET\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
        {"GET / HTTP/1.1\r\nHost: localhost:0\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
        {"GET /hello.txt HTTP/1.1\r\nHost: [::1]:8443\r\n\r\n", "HTTP/1.1 200 OK",
         "Content-type: text/plain"},
        {"GET /f100.bin HTTP/1.1\r\nRange: bytes=150-160\r\n\r\n", "HTTP/1.1 200 OK",
         "Content-length: 100"},
        {"OPTIONS /hello.txt HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", "Allow: GET, HEAD"},
        {"DELETE /hello.txt HTTP/1.0\r\n\r\n", "HTTP/1.1 405 Method Not Allowed",
         "Allow: GET, HEAD"},
        {"GET /?sort=name HTTP/1.0\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
        {"GET /docs/ HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", "Content-length: 13"},
    };
    for (const Case &c : cases) {
        std::string response = get(c.request);
        EXPECT_EQ(StatusLine(response), c.status) << c.request;
        if (*c.field) {
            std::vector<std::string> lines = HeaderLines(response);
            // Whole lines are compared, so the spelling of the field name and its spacing count as
            // well.
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.field), lines.end())
                << c.request << "\n"
                << response;
        }
    }
}

TEST_F(Responses, NameTooLongForTheFileSystem)
{
    // The name exceeds the 255 bytes file systems commonly allow, yet the request line is short
    // enough to be read. The refusal therefore comes from the file lookup, unlike the 400 for a
    // 5000-character path.
    std::string response = get("GET /" + std::string(300, 'a') + " HTTP/1.0\r\n\r\n");
    EXPECT_EQ(StatusLine(response), "HTTP/1.1 414 Request-URI Too Long");
}

TEST_F(Responses, RequestWithoutVersionIsAnswered)
{
    // Without a version there are no header fields to wait for, so a single line end completes the
    // request. The answer still has a status line.
    EXPECT_EQ(StatusLine(get("GET /hello.txt\r\n")), "HTTP/1.1 200 OK");
}

TEST_F(Responses, SingleRangeHasExactHead)
{
    bool closed = false;
    std::string response =
        get("GET /f100.bin HTTP/1.1\r\nHost: x\r\nRange: bytes=0-9\r\n\r\n", &closed);
    std::vector<std::string> lines = HeaderLines(response);
    // Fatal on a mismatch, because the lines are indexed below. There is no Content-type among the
    // six: the fixture registers types for txt and html, not for bin.
    ASSERT_EQ(lines.size(), 6u) << response;
    EXPECT_EQ(StatusLine(response), "HTTP/1.1 206 Partial Content");
    EXPECT_EQ(lines[0], "Content-range: bytes 0-9/100");
    EXPECT_EQ(lines[1], "Content-length: 10");
    // rfind with position 0 tests for a prefix, since the date after it changes from run to run.
    EXPECT_EQ(lines[2].rfind("Last-Modified: ", 0), 0u);
    EXPECT_EQ(lines[3], "Connection: close");
    EXPECT_EQ(lines[4].rfind("Date: ", 0), 0u);
    EXPECT_EQ(lines[5], "Server: TARSEL/0.4.5 SSL");
    EXPECT_EQ(Body(response), "ABCDEFGHIJ");
    EXPECT_TRUE(closed);
}

TEST_F(Responses, SeveralRangesAreSentAsDelimitedParts)
{
    std::string response = get("GET /f100.bin HTTP/1.0\r\nRange: bytes=0-1, 26-27\r\n\r\n");
    EXPECT_EQ(StatusLine(response), "HTTP/1.1 206 Partial Content");
    std::string body = Body(response);
    EXPECT_NE(body.find("Content-range: bytes 0-1/100\r\nContent-length: 2\r\n\r\nAB\r\n"),
              std::string::npos)
        << body;
    // Bytes 26 and 27 are "AB" again, so it is the Content-range line that tells the two parts
    // apart.
    EXPECT_NE(body.find("Content-range: bytes 26-27/100\r\nContent-length: 2\r\n\r\nAB\r\n"),
              std::string::npos);
    // The last delimiter is the boundary with two dashes before and after it. Without the trailing
    // dashes a client would expect another part.
    EXPECT_NE(body.find("--##123456789###BOUNDARY--\r\n"), std::string::npos);
    std::vector<std::string> lines = HeaderLines(response);
    EXPECT_EQ(lines[0], "Content-type: multipart/ranges; boundary=##123456789###BOUNDARY");
    // The length must cover the delimiters and the part heads too, not just the four bytes of file
    // data.
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "Content-length: " + std::to_string(body.size())),
        lines.end());
}

TEST_F(Responses, IfModifiedSince)
{
    // The file is not newer than a date in the future: 304 and no body.
    std::string notModified =
        get("GET /hello.txt HTTP/1.0\r\nIf-Modified-Since: Sun, 06 Nov 2033 08:49:37 GMT\r\n"
            "Range: bytes=0-1\r\n\r\n");
    // The request also asks for a range, so this shows that the date is decided first: a 206 would
    // be wrong here.
    EXPECT_EQ(StatusLine(notModified), "HTTP/1.1 304 Not Modified");
    EXPECT_EQ(Body(notModified), "");
    // Newer than an old date: the whole file with 200, the range ignored.
    std::string modified = get("GET /hello.txt HTTP/1.0\r\nIf-Modified-Since: Sun, 06 Nov 1994 "
                               "08:49:37 GMT\r\nRange: bytes=0-1\r\n\r\n");
    EXPECT_EQ(StatusLine(modified), "HTTP/1.1 200 OK");
    EXPECT_EQ(Body(modified), "hello world\n");
}

TEST_F(Responses, HeadSendsTheHeadOnly)
{
    std::string head = get("HEAD /hello.txt HTTP/1.0\r\n\r\n");
    std::string whole = get("GET /hello.txt HTTP/1.0\r\n\r\n");
    EXPECT_EQ(Body(head), "");
    // The comparison stops at the Date field, which may differ when the second changes between the
    // two requests. The fields before it, including the length of the body that HEAD leaves out,
    // must be identical.
    EXPECT_EQ(head.substr(0, head.find("Date:")), whole.substr(0, whole.find("Date:")));
}

TEST_F(Responses, KeepAliveEndsWithTheThirtiethRequest)
{
    std::string one = "GET /hello.txt HTTP/1.1\r\nHost: x\r\nConnection: keep-alive\r\n\r\n";
    std::string many;
    // One request more than the limit is sent at once, so the close has to come from the server's
    // count and not from a lack of input.
    for (int i = 0; i < 31; i++)
        many += one;
    bool closed = false;
    std::string response = get(many, &closed);
    EXPECT_TRUE(closed);
    size_t answers = 0, keepAlive = 0, pos = 0;
    while ((pos = response.find("HTTP/1.1 200 OK", pos)) != std::string::npos) {
        answers++;
        // Stepping one past the match keeps the next search from finding the same answer again.
        pos++;
    }
    pos = 0;
    while ((pos = response.find("Connection: Keep-Alive\r\nKeep-Alive: timeout=15, max=30\r\n",
                                pos)) != std::string::npos) {
        keepAlive++;
        pos++;
    }
    EXPECT_EQ(answers, 30u);
    // One less than the answers, because the thirtieth announces the close. The max=30 in the
    // field is the same each time and does not count down.
    EXPECT_EQ(keepAlive, 29u);
    // The search from the end finds the thirtieth answer, the one that must no longer offer to
    // stay open.
    std::string last = response.substr(response.rfind("HTTP/1.1 200 OK"));
    EXPECT_NE(last.find("Connection: close\r\n"), std::string::npos);
    EXPECT_EQ(last.find("Keep-Alive:"), std::string::npos);
}

TEST_F(Responses, ErrorPageOfAKeepAliveRequestCloses)
{
    bool closed = false;
    std::string response = get("GET /missing HTTP/1.1\r\nConnection: keep-alive\r\n\r\n", &closed);
    EXPECT_EQ(StatusLine(response), "HTTP/1.1 404 Not Found");
    // The client asked to keep the connection, but an error page ends it, and the head has to say
    // so.
    EXPECT_NE(response.find("Connection: close\r\n"), std::string::npos);
    EXPECT_NE(Body(response).find("<H1>Error 404</H1><P>Not Found</P>"), std::string::npos);
    EXPECT_TRUE(closed);
}

TEST_F(Responses, DefaultDocumentsTriedFromTheLastConfigured)
{
    EXPECT_EQ(Body(get("GET /docs/ HTTP/1.0\r\n\r\n")), "<h1>main</h1>");
}

TEST_F(Responses, DirectoryListing)
{
    std::string listing = Body(get("GET /sub/ HTTP/1.0\r\n\r\n"));
    EXPECT_NE(listing.find("<A HREF=\"../\">../</A>"), std::string::npos) << listing;
    EXPECT_EQ(listing.find(".profile"), std::string::npos);
    // The first ten and last eleven characters are kept around the dots, which brings 30
    // characters down to 24 and keeps the extension visible.
    EXPECT_NE(listing.find(">abcdefghij...tuvwxyz.txt</A>"), std::string::npos);
    // 10000 / 1024 is 9.77, and the fraction is cut off, not rounded to 10.
    EXPECT_NE(listing.find("    9 K    "), std::string::npos);
    EXPECT_NE(listing.find(" 9998 b    "), std::string::npos);
    // Names are escaped, never taken as markup.
    EXPECT_EQ(listing.find("<b>&amp"), std::string::npos);
    // The "&" of the name is escaped itself, so "&amp" becomes "&amp;amp" and a browser shows the
    // name as it is on disk.
    EXPECT_NE(listing.find("&lt;b&gt;&amp;amp.txt"), std::string::npos);

    std::string top = Body(get("GET /?plain HTTP/1.0\r\n\r\n"));
    // The plain form starts with the title, underlined by as many dashes as it has characters, ten
    // for "Index of /".
    EXPECT_EQ(top.rfind("Index of /\r\n----------\r\n", 0), 0u) << top;
    // The top directory offers no way up, unlike /sub/ above.
    EXPECT_EQ(top.find("../"), std::string::npos);
    // Descending by name lists files before directories.
    std::string down = Body(get("GET /?name-down HTTP/1.0\r\n\r\n"));
    EXPECT_LT(down.find("hello.txt"), down.find("docs/"));
}

TEST_F(Responses, AccessLogLines)
{
    get("GET /hello.txt HTTP/1.0\r\n\r\n");
    get("GET /a\x1b[2J\" HTTP/1.0\r\n\r\n");
    get("GET /slow HTTP/1.0\r\n");  // never completed: no line
    get("GET /whoami HTTP/1.0\r\n\r\n");
    // The file is read while the server is still running, so the test relies on a request's line
    // being in it by the time the client has seen its connection end.
    FILE *file = fopen((logs.root() + "/access.log").c_str(), "r");
    ASSERT_NE(file, nullptr);
    char line[2048];
    std::vector<std::string> lines;
    while (fgets(line, sizeof(line), file))
        lines.push_back(line);
    fclose(file);
    // Four requests were sent, but the one whose head never ended leaves no line.
    ASSERT_EQ(lines.size(), 3u);
    // With no user the field stays empty, which gives the two spaces between the dashes.
    EXPECT_TRUE(std::regex_match(lines[0],
                                 std::regex("127\\.0\\.0\\.1 -  - \\[\\d\\d/[A-Z][a-z]{2}/\\d{4}:"
                                            "\\d\\d:\\d\\d:\\d\\d [+-]\\d{4}\\] \"GET /hello\\.txt "
                                            "HTTP/1\\.0\" 200 \\d+\n")))
        << lines[0];
    // Control bytes and quotes of a request line are written escaped.
    EXPECT_NE(lines[1].find("\"GET /a\\x1B[2J\\x22 HTTP/1.0\" 400 "), std::string::npos)
        << lines[1];
    // The user a handler authenticated, escaped like the request line.
    EXPECT_NE(lines[2].find(" - admin\\x1B - ["), std::string::npos) << lines[2];
}

// Connections answered at once write their access lines without a lock:
// each line still lands whole, none lost.
TEST_F(Responses, AccessLinesOfConnectionsAtOnceStayWhole)
{
    const int kThreads = 8, kEach = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        // The thread number is captured by value, because the loop changes t while earlier threads
        // are still running.
        threads.emplace_back([this, t] {
            // A long request line, so that lines cut into each other would show.
            const std::string query(800, char('a' + t));
            for (int i = 0; i < kEach; i++)
                get("GET /hello.txt?" + query + " HTTP/1.0\r\n\r\n");
        });
    }
    // All clients must be done before the file is read, or lines could be missing from the count.
    for (std::thread &thread : threads)
        thread.join();
    std::ifstream file(logs.root() + "/access.log");
    // The group takes one letter and the back reference demands 799 more of the same, 800 in all.
    // A piece of another thread's line, which has a different letter, breaks the match.
    const std::regex whole(
        "127\\.0\\.0\\.1 -  - \\[[^\\]]+\\] \"GET /hello\\.txt\\?([a-z])\\1{799} "
        "HTTP/1\\.0\" 200 \\d+");
    std::string line;
    int lines = 0;
    while (std::getline(file, line)) {
        lines++;
        EXPECT_TRUE(std::regex_match(line, whole)) << line.substr(0, 120);
    }
    // 8 threads with 25 requests each must leave 200 lines. A lost line shows up here and not in
    // the pattern.
    EXPECT_EQ(lines, kThreads * kEach);
}

TEST_F(Responses, WholeStreamedAnswerInOneCall)
{
    // An empty body consists of the final chunk alone, since a chunk of length zero already means
    // the end. HEAD gets not even that: on an open connection those bytes would be taken for the
    // start of the next answer.
    struct Case {
        const char *request;
        const char *body;
        bool closes;
    } cases[] = {
        {"GET /whoami HTTP/1.1\r\nConnection: keep-alive\r\n\r\n", "2\r\nme\r\n0\r\n\r\n", false},
        {"GET /whoami?empty HTTP/1.1\r\nConnection: keep-alive\r\n\r\n", "0\r\n\r\n", false},
        {"GET /whoami HTTP/1.0\r\n\r\n", "me", true},
        {"HEAD /whoami HTTP/1.1\r\nConnection: keep-alive\r\n\r\n", "", false},
    };
    for (const Case &c : cases) {
        bool closed = false;
        // For the cases that stay open the read ends after 1000 ms, with closed still false.
        std::string response = Exchange(server.port(), c.request, &closed, 1000);
        EXPECT_EQ(StatusLine(response), "HTTP/1.1 200 OK") << c.request;
        std::vector<std::string> lines = HeaderLines(response);
        ASSERT_GE(lines.size(), 2u) << c.request;
        EXPECT_EQ(lines[0], "Content-type: text/plain");
        EXPECT_EQ(lines[1], "Cache-Control: no-store");
        EXPECT_EQ(Body(response), c.body) << c.request;
        EXPECT_EQ(closed, c.closes) << c.request;
    }
}

TEST_F(Responses, PipelinedRequestsAndFoldedHeaders)
{
    // The line starting with a tab continues X-Folded. If it were taken as a header of its own, it
    // would be malformed and the second request would never be reached. That one is HTTP/1.0 and
    // ends the connection.
    bool closed = false;
    std::string response =
        get("GET /hello.txt HTTP/1.1\r\nConnection: keep-alive\r\nX-Folded: a\r\n\tb\r\n\r\n"
            "GET /f100.bin HTTP/1.0\r\nRange: bytes=-3\r\n\r\n",
            &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(StatusLine(response), "HTTP/1.1 200 OK");
    size_t second = response.find("HTTP/1.1 206 Partial Content");
    ASSERT_NE(second, std::string::npos) << response;
    // "bytes=-3" asks for the last three bytes, 97 to 99. As 97 = 3 * 26 + 19, they are "TUV".
    EXPECT_EQ(Body(response.substr(second)), "TUV");
}

TEST_F(Responses, ChunkedListingForHttp11KeepAlive)
{
    int fd = ConnectLoopback(server.port());
    std::string request = "GET /sub/ HTTP/1.1\r\nConnection: keep-alive\r\n\r\n";
    ASSERT_EQ(send(fd, request.data(), request.size(), 0), ssize_t(request.size()));
    bool closed = false;
    // The connection stays open after the listing, so this returns when the 1500 ms are over.
    std::string response = ReadAll(fd, &closed, 1500);
    close(fd);
    EXPECT_FALSE(closed);
    EXPECT_NE(response.find("Transfer-Encoding: chunked\r\n"), std::string::npos);
    // The listing's length is not announced, so the zero chunk at the very end is what tells the
    // client that it is complete.
    EXPECT_EQ(response.substr(response.size() - 5), "0\r\n\r\n");
}

}  // namespace
