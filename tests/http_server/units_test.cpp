// Parsers and small containers of the server, without sockets.
#include "httpserver.h"
#include "TempRoot.h"
#include "memory_transport.h"
#include "report.h"

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Both ends of a range are inclusive, so the last byte of 300 is 299. An end past the file is cut
// back: "100-999" gives 100 to 299. A leading minus counts from the end: "-10" gives 290 to 299,
// and "-500", longer than the file, gives all of it. A start past the end, reversed ends, trailing
// text and a number too large for 64 bits are refused.
TEST(RangeDecode, SelectsBytesOfA300ByteFile)
{
    struct Case {
        const char *text;
        bool valid;
        uint64 first, last;
    } cases[] = {
        {"-500", true, 0, 299},
        {"100-", true, 100, 299},
        {"100-999", true, 100, 299},
        {"0-9", true, 0, 9},
        {"-10", true, 290, 299},
        {"200-100", false, 0, 0},
        {"400-500", false, 0, 0},
        {"-0", false, 0, 0},
        {"abc", false, 0, 0},
        {"1-2x", false, 0, 0},
        {"-", false, 0, 0},
        {"", false, 0, 0},
        {"99999999999999999999-", false, 0, 0},
    };
    for (const Case &c : cases) {
        // RangeDecode takes a writable char pointer, so it gets a copy and not the literal.
        std::string text = c.text;
        // No row expects 1234, so a valid row fails if an output was left unset.
        uint64 first = 1234, last = 1234;
        EXPECT_EQ(bool(RangeDecode(&text[0], 300, &first, &last)), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(first, c.first) << c.text;
            EXPECT_EQ(last, c.last) << c.text;
        }
    }
    std::string any = "0-";
    uint64 first, last;
    EXPECT_FALSE(RangeDecode(&any[0], 0, &first, &last)) << "an empty file has no byte range";
}

TEST(HttpDate, ThreeFormsDecodeToTheSameMoment)
{
    const char *forms[] = {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                           "Sun Nov  6 08:49:37 1994"};
    for (const char *form : forms) {
        TDate date;
        ASSERT_TRUE(DateDecode(form, &date)) << form;
        char text[DATE_TEXT_SIZE];
        ASSERT_TRUE(DateToString(&date, text));
        EXPECT_STREQ(text, "Sun, 06 Nov 1994 08:49:37 GMT") << form;
        // The text alone could hide a wrong conversion, so the seconds since 1970 are checked as
        // well.
        EXPECT_EQ(DateToSeconds(&date), 784111777);
    }
    TDate date;
    EXPECT_FALSE(DateDecode("Sun, 06 Foo 1994 08:49:37 GMT", &date));
    EXPECT_FALSE(DateDecode("", &date));
    // Years count from 1900 in tm_year. A two-digit 05 is taken as 2005 and gives 105, while 75 is
    // taken as 1975 and gives 75.
    ASSERT_TRUE(DateDecode("Sat, 01-Jan-05 00:00:00 GMT", &date));
    EXPECT_EQ(date.tm_year, 105);
    ASSERT_TRUE(DateDecode("Wed, 01-Jan-75 00:00:00 GMT", &date));
    EXPECT_EQ(date.tm_year, 75);
    // Beyond 2037 a date becomes the moment -1.
    ASSERT_TRUE(DateDecode("Sun, 01 Jan 2040 00:00:00 GMT", &date));
    char text[DATE_TEXT_SIZE];
    // The moment -1 is one second before 1970 began, hence the last second of 1969.
    DateToString(&date, text);
    EXPECT_STREQ(text, "Wed, 31 Dec 1969 23:59:59 GMT");
}

TEST(HttpDate, CompareIgnoresDayOfWeek)
{
    TDate a, b;
    ASSERT_TRUE(DateDecode("Sun, 06 Nov 1994 08:49:37 GMT", &a));
    b = a;
    // The date was a Sunday (0), so 3 contradicts it; the comparison must still say equal. One
    // second more then makes b the later date and the result negative.
    b.tm_wday = 3;
    EXPECT_EQ(DateCompare(&a, &b), 0);
    b.tm_sec += 1;
    EXPECT_LT(DateCompare(&a, &b), 0);
}

// Only the first equals sign of a field separates name from value, and escapes are decoded after
// that split: "b=x%3Dy=z" gives b the value "x=y=z". The empty field between && and the one
// without a name are dropped, while "c" stays with an empty value, which leaves four entries. A
// plus sign becomes a space.
TEST(QuerySplit, DecodesFieldsInPlace)
{
    std::string text = "a=1&b=x%3Dy=z&&c&=skipped&d=a+b";
    TTable table;
    TableInit(&table);
    ASSERT_TRUE(RequestQuerySplit(&text[0], &table));
    ASSERT_EQ(table.size, 4);
    EXPECT_STREQ(TableFind(&table, "a"), "1");
    EXPECT_STREQ(TableFind(&table, "b"), "x=y=z");
    EXPECT_STREQ(TableFind(&table, "c"), "");
    EXPECT_STREQ(TableFind(&table, "d"), "a b");
    TableFree(&table);

    // A cut-off escape fails the whole split. The table is freed in this case as well.
    std::string bad = "a=%4";
    TableInit(&table);
    EXPECT_FALSE(RequestQuerySplit(&bad[0], &table));
    TableFree(&table);
}

// Going up is allowed as long as the walk never passes the root. "/a/../b" goes to depth 1, 0, 1
// and is fine; "/a/./../../b" goes 1, 1, 0 and then above the root, so it is refused. Empty
// segments, names starting with a dot and paths without a leading slash are refused too.
TEST(UriPath, StaysInsideTheRoot)
{
    struct Case {
        const char *uri;
        bool valid;
    } cases[] = {
        {"/", true},         {"/a/../b", true},  {"/./a", true},   {"/docs/", true},
        {"/a\\b", true},     {"/..", false},     {"/a//b", false}, {"/.hidden", false},
        {"/a/../..", false}, {"\\..\\x", false}, {"a", false},     {"/a/./../../b", false},
    };
    for (const Case &c : cases) {
        TSession r;
        RequestInit(&r, nullptr);
        // Set directly, so the check sees exactly this text without any decoding by RequestSetURI.
        r.uri = strdup(c.uri);
        EXPECT_EQ(bool(RequestValidURIPath(&r)), c.valid) << c.uri;
        RequestFree(&r);
    }
}

// "/%2e%2e" is accepted here and becomes "/..", which RequestValidURIPath refuses; the path check
// therefore has to run on the decoded URI. A plus sign stays as it is, unlike in a query. Escapes
// that are cut short, not hexadecimal or stand for a control byte are refused.
TEST(SetUri, DecodesEscapesAndRefusesControlBytes)
{
    struct Case {
        const char *text;
        const char *uri;  // null: refused
    } cases[] = {
        {"/a%41", "/aA"},    {"/a+b", "/a+b"},       {"/a%2", nullptr},  {"/a%zz", nullptr},
        {"/a%00b", nullptr}, {"/a%0d%0aX", nullptr}, {"/a%7f", nullptr}, {"/%2e%2e", "/.."},
    };
    for (const Case &c : cases) {
        TSession r;
        RequestInit(&r, nullptr);
        EXPECT_EQ(bool(RequestSetURI(&r, c.text)), c.uri != nullptr) << c.text;
        if (c.uri) {
            EXPECT_STREQ(r.uri, c.uri);
        }
        RequestFree(&r);
    }
}

TEST(Containers, ListsAndTables)
{
    TList list;
    ListInit(&list);
    std::string text = "a,, b ,c";
    ASSERT_TRUE(ListAddFromString(&list, &text[0]));
    // The empty item is dropped and the blanks around "b" are trimmed.
    ASSERT_EQ(list.size, 3);
    EXPECT_STREQ(static_cast<char *>(list.item[1]), "b");
    uint16 index = 99;
    // Lists are searched without regard to case, so "C" finds "c"; the table below tells "Host"
    // from "host".
    EXPECT_TRUE(ListFindString(&list, "C", &index));
    EXPECT_EQ(index, 2);
    ListFree(&list);

    // A list refuses to grow past its 16-bit counter.
    ListInit(&list);
    int dummy;
    // The same pointer to a local variable is added each time, so ListFree must not free what the
    // items point to. One item more than 65535 would wrap the counter to 0.
    for (uint32 i = 0; i < 65535; i++)
        ASSERT_TRUE(ListAdd(&list, &dummy));
    EXPECT_FALSE(ListAdd(&list, &dummy));
    EXPECT_EQ(list.size, 65535);
    ListFree(&list);

    TTable table;
    TableInit(&table);
    TableAdd(&table, "host", "one");
    TableAdd(&table, "x", "y");
    TableAdd(&table, "host", "two");
    EXPECT_EQ(TableFind(&table, "Host"), nullptr);
    index = 0;
    // The index is both input and output: the search starts at it, inclusive. From 0 it finds
    // entry 0, from 1 it skips "x" and finds entry 2, and from 3, the table's size, it finds
    // nothing. The caller must step past a match to get the next one.
    ASSERT_TRUE(TableFindIndex(&table, "host", &index));
    EXPECT_EQ(index, 0);
    index++;
    ASSERT_TRUE(TableFindIndex(&table, "host", &index));
    EXPECT_EQ(index, 2);
    index = 3;
    EXPECT_FALSE(TableFindIndex(&table, "host", &index));
    TableFree(&table);
}

TEST(MimeTypes, ByExtensionAndByContent)
{
    MIMETypeInit();
    ASSERT_TRUE(MIMETypeAdd("application/gzip", "gz"));
    ASSERT_TRUE(MIMETypeAdd("text/html", "html"));
    // Adding a pair that is already there still succeeds.
    ASSERT_TRUE(MIMETypeAdd("text/html", "html"));
    EXPECT_STREQ(MIMETypeFromFileName("archive.tar.GZ"), "application/gzip");
    // The dot belongs to the directory, so the file has no extension and gets the default type.
    // MIMETypeFromExt has no such default and returns null for an unknown extension.
    EXPECT_STREQ(MIMETypeFromFileName("dir.d/README"), "application/octet-stream");
    EXPECT_STREQ(MIMETypeFromExt("HTML"), "text/html");
    // Starting over empties the table, so the types added above are gone for whatever runs next.
    MIMETypeInit();
    EXPECT_EQ(MIMETypeFromExt("html"), nullptr);
}

}  // namespace

namespace {

// A connection whose socket reads from memory, one byte per read.
struct MemoryConn {
    explicit MemoryConn(const std::string &input)
        : text(input), transport{text.data(), text.size(), 0, 1, 0}
    {
        ServerCreate(&srv, "HTTPServer", 80, "/nonexistent", nullptr, nullptr);
        conn = std::make_unique<TConn>();
        conn->server = &srv;
        // There is no descriptor; reads and writes go through the memory transport's operations
        // instead.
        conn->socket = {-1, nullptr, 1000, MemoryTransportOps(), &transport};
    }
    ~MemoryConn() { ServerFree(&srv); }

    // Must stay declared before transport, which is initialized with a pointer into this string.
    std::string text;
    MemoryTransport transport;
    TServer srv;
    std::unique_ptr<TConn> conn;
};

// One byte per read makes every line, fold and block cross a read boundary, so nothing can depend
// on how the input is split.
TEST(ConnReads, FoldedLinesPipeliningAndBlocks)
{
    MemoryConn m("GET / HTTP/1.1\r\nA: 1\r\n\tB\r\nC: 2\r\n\r\n0123456789GET /next");
    char *line;
    ASSERT_TRUE(ConnReadLine(m.conn.get(), &line, TRUE, 5));
    EXPECT_STREQ(line, "GET / HTTP/1.1");
    ASSERT_TRUE(ConnReadLine(m.conn.get(), &line, FALSE, 5));
    // The CR and LF of the fold each become a space and the tab stays, so "1" and "B" end up three
    // characters apart.
    EXPECT_STREQ(line, "A: 1  \tB");
    ASSERT_TRUE(ConnReadLine(m.conn.get(), &line, FALSE, 5));
    EXPECT_STREQ(line, "C: 2");
    ASSERT_TRUE(ConnReadLine(m.conn.get(), &line, FALSE, 5));
    EXPECT_STREQ(line, "");
    // The body: what the buffer holds first, the rest from the socket.
    char body[10];
    ASSERT_TRUE(ConnReadBlock(m.conn.get(), body, sizeof(body), 5));
    EXPECT_EQ(std::string(body, sizeof(body)), "0123456789");
    // A pipelined start stays for the next request; the peer then closes.
    ConnReadInit(m.conn.get());
    EXPECT_FALSE(ConnReadLine(m.conn.get(), &line, TRUE, 5));
    EXPECT_EQ(std::string(m.conn->buffer), "GET /next");
}

// The status tells which part failed: a request line that does not fit gives 400, a header that
// does not fit gives 431, and a head that ends early gives 408. RequestRead returns false for all
// three, so only r.status separates them.
TEST(ConnReads, HeadLongerThanTheBufferIsRefused)
{
    struct Case {
        std::string input;
        uint16 status;
    } cases[] = {
        {"GET / HTTP/1.1\r\nX: " + std::string(5000, 'a') + "\r\n\r\n", 431},
        {"GET /" + std::string(5000, 'a') + " HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nX: a", 408},  // the peer left before the head ended
    };
    for (const Case &c : cases) {
        MemoryConn m(c.input);
        m.transport.piece = 0;
        TSession r;
        RequestInit(&r, m.conn.get());
        EXPECT_FALSE(RequestRead(&r));
        EXPECT_EQ(r.status, c.status) << c.input.substr(0, 30);
        RequestFree(&r);
    }
}

TEST(ConnReads, BodyDeadlineGrowsWithTheBytesOnly)
{
    // 10 s timeout: 10 s for the first 64 KiB, 10 s more for each further 64 KiB.
    struct Case {
        uint64 bytes;
        uint64 deadline;
    } cases[] = {
        {0, 1010000},
        {4096, 1010000},
        {CONN_MIN_BODY_BYTES - 1, 1010000},
        {CONN_MIN_BODY_BYTES, 1020000},
        {10 * CONN_MIN_BODY_BYTES + 1, 1110000},
    };
    // The start is 1000000 in milliseconds and each period adds 10000. Ten full blocks and one
    // byte make 1 + 10 periods, so 1110000; one byte short of the first block still has a single
    // period. The current time is not an input, so waiting alone moves nothing.
    for (const Case &c : cases)
        EXPECT_EQ(ConnMinRateDeadline(1000000, c.bytes, 10), c.deadline) << c.bytes;
}

TEST(ConnReads, SingleReadsAndAvailableBytes)
{
    MemoryConn m("GET / HTTP/1.0\r\n\r\n");
    // 14 characters of request line and two line ends of 2 bytes each.
    EXPECT_EQ(SocketAvailableReadBytes(&m.conn->socket), 18u);
    char two[2];
    EXPECT_EQ(SocketRead(&m.conn->socket, two, sizeof(two)), 1);  // one byte per read
    EXPECT_EQ(SocketAvailableReadBytes(&m.conn->socket), 17u);
    // The "G" was taken directly from the socket above, so the connection's buffer starts with "E"
    // and counts one byte.
    ASSERT_TRUE(ConnRead(m.conn.get(), 5));
    EXPECT_STREQ(m.conn->buffer, "E");
    EXPECT_EQ(m.conn->inbytes, 1u);
    // Moving to the end of the input acts as the peer closing; the failed read must leave the
    // buffer as it was.
    m.transport.position = m.transport.size;
    EXPECT_FALSE(ConnRead(m.conn.get(), 5));  // the peer closed
    EXPECT_STREQ(m.conn->buffer, "E");
}

TEST(Support, ThreadsFilesAndDirectoryScans)
{
    TThread thread = pthread_self();
    ThreadClose(&thread);  // threads are detached: nothing to do, and nothing breaks

    qvttest::TempRoot tmp{"httpserver-unit-"};
    const std::string &dir = tmp.root();
    ASSERT_TRUE(tmp.write("f.txt", "12345"));
    struct stat status;
    ASSERT_TRUE(FileStat((dir + "/f.txt").c_str(), &status));
    EXPECT_EQ(status.st_size, 5);
    EXPECT_FALSE(FileStat((dir + "/missing").c_str(), &status));

    TDirScan scan;
    TDirEntry entry;
    std::vector<std::string> names;
    // FileFindFirst already delivers an entry, so the body runs before the first FileFindNext.
    for (bool more = FileFindFirst(&scan, dir.c_str(), &entry); more;
         more = FileFindNext(&scan, &entry)) {
        // Copied out, since the next call reuses the entry.
        names.push_back(entry.name);
        if (names.back() == "f.txt") {
            EXPECT_EQ(entry.size, 5u);
            EXPECT_EQ(entry.attrib & FILE_ATTRIB_DIRECTORY, 0u);
        }
    }
    FileFindClose(&scan);
    EXPECT_EQ(scan.handle, nullptr);
    // A directory is listed in no fixed order. The entries "." and ".." are part of the result, so
    // callers have to expect them.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "f.txt"}));
    EXPECT_FALSE(FileFindFirst(&scan, (dir + "/missing").c_str(), &entry));
}

// The handler returns TRUE in each row, even for 400 and 404: the request counts as handled and
// the outcome is in r.status. For those two nothing may have been written to the connection yet.
// Of the queries tried, "plain" is accepted and "sort=name" refused.
TEST(Support, DirectoryHandlerByPath)
{
    struct Case {
        const char *path;
        const char *query;
        uint16 status;
        bool body;
    } cases[] = {
        {"/tmp", nullptr, 200, true},
        {"/tmp", "plain", 200, true},
        {"/tmp", "sort=name", 400, false},
        {"/nonexistent-directory", nullptr, 404, false},
    };
    for (const Case &c : cases) {
        MemoryConn m("");
        TSession r;
        RequestInit(&r, m.conn.get());
        r.method = m_get;
        RequestSetURI(&r, "/");
        r.query = c.query ? strdup(c.query) : nullptr;
        TDate date;
        DateFromGMT(&date, 0);
        EXPECT_TRUE(ServerDirectoryHandler(&r, c.path, &date));
        EXPECT_EQ(r.status, c.status) << c.path << " " << (c.query ? c.query : "");
        EXPECT_EQ(m.transport.written > 0, c.body) << c.path;
        RequestFree(&r);
    }
}

TEST(ConnWrites, FileRangePastTheEndReportsFailure)
{
    qvttest::TempRoot tmp{"httpserver-unit-"};
    ASSERT_TRUE(tmp.write("f.txt", "0123456789abcde"));
    int fd = open(tmp.path("f.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    MemoryConn m("");
    // The file has 15 bytes, so of the range 10 to 19 only bytes 10 to 14 exist. Those 5 are
    // written, but the result must be false, because fewer bytes went out than the range promised.
    EXPECT_FALSE(ConnWriteFromFile(m.conn.get(), &fd, 10, 19));
    EXPECT_EQ(m.transport.written, 5u);
    // The same descriptor serves a range from 0 again, so the earlier call's position does not
    // matter.
    EXPECT_TRUE(ConnWriteFromFile(m.conn.get(), &fd, 0, 14));
    close(fd);
}

// The hook is a plain function pointer, so its lambda can capture nothing and has to store the
// lines in a global.
std::vector<std::string> g_reported;

// What peers cause again and again is reported as one line a period at most, the first at
// once, each with the counts since the line before, and nothing when nothing happened.
TEST(Report, OneLineAPeriodWithTheCountsSinceTheLast)
{
    ReportSetHook([](const char *line) { g_reported.push_back(line); }, 60000);
    // Time is passed in as an argument, so a period of 60000 is tested without any waiting.
    const uint64 t = 1000000000;
    EXPECT_EQ(ReportFlush(t), 0u);
    EXPECT_TRUE(g_reported.empty());
    ReportCount(report_plain_http);
    ReportCount(report_plain_http);
    ReportCount(report_no_shared);
    // The first line goes out at once, and 0 means that nothing is left waiting.
    EXPECT_EQ(ReportFlush(t), 0u);
    ASSERT_EQ(g_reported.size(), 1u);
    EXPECT_EQ(g_reported[0],
              "Since the last count: 3 TLS handshakes failed (plain HTTP: 2, no shared protocol or "
              "cipher: 1, closed by the peer: 0, other: 0), 0 TLS sessions failed after the "
              "handshake, 0 connections could not be accepted");
    ReportCount(report_session);
    ReportCount(report_accept);
    ReportCount(report_closed);
    ReportCount(report_handshake);
    // Halfway through the period the four new counts are held back, and the result is the time
    // when they fall due.
    EXPECT_EQ(ReportFlush(t + 30000), t + 60000);
    EXPECT_EQ(g_reported.size(), 1u);
    EXPECT_EQ(ReportFlush(t + 60000), 0u);
    ASSERT_EQ(g_reported.size(), 2u);
    // The two kinds reported in the first line are 0 again and the four counted since are 1, which
    // shows that a line resets its counts.
    uint64 counts[report_kinds] = {0, 0, 1, 1, 1, 1};
    char line[320];
    ReportFormat(counts, line, sizeof(line));
    EXPECT_EQ(g_reported[1], line);
    // The period is long over, but nothing was counted, so no line is written.
    EXPECT_EQ(ReportFlush(t + 200000), 0u);
    EXPECT_EQ(g_reported.size(), 2u);
    ReportSetHook(nullptr);
}

}  // namespace
