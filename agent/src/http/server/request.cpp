// Request side of a session: reading and parsing the head, URI and path checks, query
// strings, bodies and byte ranges.
#include "session.h"

#include "server.h"
#include "token.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

namespace {

struct MethodName {
    const char *word;
    TMethod method;
};

const MethodName kMethods[] = {{"GET", m_get},       {"PUT", m_put},   {"OPTIONS", m_options},
                               {"DELETE", m_delete}, {"POST", m_post}, {"TRACE", m_trace},
                               {"HEAD", m_head}};

// The comparison is exact, so "get" in lower case is m_unknown. An unknown method does not fail
// the parsing; it is left to the code that looks at the method.
TMethod methodOf(const char *word)
{
    for (const MethodName &m : kMethods) {
        if (strcmp(word, m.word) == 0)
            return m.method;
    }
    return m_unknown;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes "%XX" escapes (and "+" as blank when plusIsBlank) from text into out, which may be
// text itself. FALSE for a "%" without two hexadecimal digits.
boolean percentDecode(const char *text, char *out, boolean plusIsBlank)
{
    // Decoding in place works because the output never overtakes the input: an escape reads three
    // bytes and writes one.
    while (*text) {
        if (*text == '%') {
            int high = hexValue(text[1]);
            // text[2] is read only after text[1] proved to be a digit, so a "%" at the very end
            // does not read past the terminator.
            int low = high < 0 ? -1 : hexValue(text[2]);
            if (low < 0)
                return FALSE;
            *out++ = char(high * 16 + low);
            text += 3;
        } else {
            *out++ = (plusIsBlank && *text == '+') ? ' ' : *text;
            text++;
        }
    }
    *out = '\0';
    return TRUE;
}

// Bytes from 0x80 up pass, so UTF-8 names are accepted. The parameter is unsigned because a signed
// char would make those bytes negative and thus smaller than 0x20.
boolean isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// One version number: its digits, with anything above 255 (however long) counted as 255.
boolean versionNumber(const char **cursor, uint8 *number)
{
    const char *p = *cursor;
    if (*p < '0' || *p > '9')
        return FALSE;
    uint64 value;
    if (!ScanDecimal(&p, &value))
        value = UINT64_MAX;  // too long for 64 bits
    // Steps over digits the scan may have left, so that the cursor stands behind the whole number
    // even when it was too long.
    while (*p >= '0' && *p <= '9')
        p++;
    *number = uint8(value > 255 ? 255 : value);
    *cursor = p;
    return TRUE;
}

// "HTTP/<major>.<minor>". Text after the minor is ignored.
boolean parseVersion(const char *text, uint8 *major, uint8 *minor)
{
    if (strncmp(text, "HTTP/", 5) != 0)
        return FALSE;
    const char *p = text + 5;
    return versionNumber(&p, major) && *p++ == '.' && versionNumber(&p, minor);
}

// Returns FALSE so that a caller can set the status and give up in one statement.
boolean fail(TSession *r, uint16 status)
{
    r->status = status;
    return FALSE;
}

// A line that could not be read: the head did not fit the buffer (tooLarge), else it did not
// arrive in time or the peer left (408, not answered).
boolean failedLine(TSession *r, uint16 tooLarge)
{
    if (r->conn->buffersize < CONN_BUFFER_SIZE - 1)
        return fail(r, 408);
    r->conn->headoverrun = TRUE;
    return fail(r, tooLarge);
}

// How the body that follows the head is framed. Only "content-length" is understood; a
// "transfer-encoding" (alone 501, beside a length 400) or an unreadable length makes the end
// of the body unknown, so the request is refused and the connection closed.
boolean readBodyFraming(TSession *r)
{
    // The length is looked up first because it decides between 400 and 501 when a
    // transfer-encoding is present.
    boolean hasLength = RequestHeaderValue(r, "content-length") != nullptr;
    if (RequestHeaderValue(r, "transfer-encoding"))
        return fail(r, hasLength ? 400 : 501);
    if (!hasLength)
        return TRUE;
    if (!RequestContentLength(r, &r->conn->bodylength))
        return fail(r, 400);
    const char *expect = RequestHeaderValue(r, "expect");
    // The interim answer is meant only for a client that waits with a body and knows of it, so an
    // empty body or a version below 1.1 leaves this FALSE.
    r->conn->expectcontinue =
        expect && strcasecmp(expect, "100-continue") == 0 && r->conn->bodylength > 0 &&
        (r->versionmajor > 1 || (r->versionmajor == 1 && r->versionminor >= 1));
    return TRUE;
}

// One header line: "name: value". Records it and its effect on the session.
boolean parseHeaderLine(TSession *r, char *line)
{
    char *cursor = line;
    char *name = GetToken(&cursor);
    if (!name)
        return FALSE;
    size_t length = strlen(name);
    if (length < 2 || name[length - 1] != ':')
        return FALSE;
    name[length - 1] = '\0';
    // Names are stored in lower case because the comparisons below are exact.
    for (char *p = name; *p; p++)
        *p = char(tolower(static_cast<unsigned char>(*p)));
    NextToken(&cursor);
    // The value is the rest of the line, not a copy. The session's host, from, useragent and
    // referer point into it and last only as long as the line's memory does.
    char *value = cursor;
    if (!TableAdd(&r->request_headers, name, value))
        return FALSE;

    // Only the first ten characters count, in any case, so "Keep-Alive, x" also keeps the
    // connection. Any other value turns keeping off, and with repeated fields the last one
    // decides.
    if (strcmp(name, "connection") == 0)
        r->keepalive = strncasecmp(value, "keep-alive", 10) == 0;
    else if (strcmp(name, "host") == 0)
        r->host = value;
    else if (strcmp(name, "from") == 0)
        r->from = value;
    else if (strcmp(name, "user-agent") == 0)
        r->useragent = value;
    else if (strcmp(name, "referer") == 0)
        r->referer = value;
    else if (strcmp(name, "range") == 0 && strncmp(value, "bytes=", 6) == 0)
        return ListAddFromString(&r->ranges, value + 6);
    return TRUE;
}

}  // namespace

void RequestInit(TSession *r, TConn *conn)
{
    memset(static_cast<void *>(r), 0, sizeof(*r));
    DateFromGMT(&r->date, time(nullptr));
    r->port = 80;
    r->method = m_unknown;
    ListInit(&r->cookies);
    ListInit(&r->ranges);
    TableInit(&r->request_headers);
    TableInit(&r->response_headers);
    r->conn = conn;
    // A session may be made without a connection, but RequestRead needs one, as it takes the
    // timeout from the server.
    r->server = conn ? conn->server : nullptr;
}

void RequestFree(TSession *r)
{
    free(r->requestline);
    free(r->user);
    ListFree(&r->cookies);
    ListFree(&r->ranges);
    TableFree(&r->request_headers);
    TableFree(&r->response_headers);
    free(r->header.data);
    free(r->query);
    free(r->uri);
    // Cleared so that a second call does not free these strings twice. The host and the other
    // header pointers are not freed, since they point into the line that was read.
    r->requestline = r->user = r->query = r->uri = nullptr;
    r->header.data = nullptr;
}

boolean RequestRead(TSession *r)
{
    // One deadline for the whole head, so a peer trickling lines cannot hold the connection.
    return RequestReadUntil(r, ClockMilliseconds() + uint64(r->server->timeout) * 1000);
}

// Reads the request line, then header lines up to an empty one, then settles the body's framing,
// all under one deadline. After FALSE the status tells why; 408 means that the head did not arrive
// whole.
boolean RequestReadUntil(TSession *r, uint64 deadline)
{
    char *line;
    do {
        if (!ConnReadLineUntil(r->conn, &line, TRUE, deadline))
            return failedLine(r, 400);
    } while (line[0] == '\0');

    char *cursor = line;
    NextToken(&cursor);
    free(r->requestline);
    // Copied before the line is split below, so that it keeps the full text, query included.
    r->requestline = strdup(cursor);
    if (!r->requestline)
        return fail(r, 500);

    char *method = GetToken(&cursor);
    if (!method)
        return fail(r, 400);
    r->method = methodOf(method);

    NextToken(&cursor);
    char *target = GetToken(&cursor);
    if (!target)
        return fail(r, 400);
    // The query is cut off before the path is decoded, so an escaped question mark stays in the
    // path: "/a%3Fb?x=1" gives the path "/a?b" and the query "x=1". The query stays encoded until
    // RequestQuerySplit.
    char *question = strchr(target, '?');
    if (question) {
        *question = '\0';
        free(r->query);
        r->query = strdup(question + 1);
        if (!r->query)
            return fail(r, 500);
    }
    if (!RequestSetURI(r, target))
        return fail(r, 400);

    NextToken(&cursor);
    char *version = GetToken(&cursor);
    if (!version)
        return TRUE;  // HTTP/0.9: no header fields follow
    if (!parseVersion(version, &r->versionmajor, &r->versionminor))
        return fail(r, 400);

    for (;;) {
        if (!ConnReadLineUntil(r->conn, &line, FALSE, deadline))
            return failedLine(r, 431);
        if (line[0] == '\0')
            break;
        if (!parseHeaderLine(r, line))
            return fail(r, 400);
    }
    // Too many ranges are not worth the work: the whole file is sent instead.
    if (r->ranges.size > HTTP_MAX_RANGES)
        ListFree(&r->ranges);
    return readBodyFraming(r);
}

// Returns null while the head is incomplete or when memory runs out. Otherwise the caller gets a
// session it must release with RequestFree and delete, whether the request was read or refused; in
// the latter case its status holds the reason.
TSession *RequestParseBuffered(TConn *conn)
{
    uint32 from = conn->bufferpos;
    uint32 length = conn->buffersize - from;
    boolean full = conn->buffersize >= CONN_BUFFER_SIZE - 1;
    // A full buffer is parsed even without a line feed: nothing more fits, so failedLine has to
    // refuse the request rather than let it wait for more.
    if (!full && !memchr(conn->buffer + from, '\n', length))
        return nullptr;
    TSession *r = new (std::nothrow) TSession;
    if (!r)
        return nullptr;
    // Parsing works in place: a head that goes on is put back as it came.
    char saved[CONN_BUFFER_SIZE];
    memcpy(saved, conn->buffer + from, length);
    RequestInit(r, conn);
    // Any failure other than 408 is final, since further bytes could not mend the head.
    if (RequestReadUntil(r, CONN_BUFFERED_ONLY) || r->status != 408)
        return r;
    RequestFree(r);
    delete r;
    memcpy(conn->buffer + from, saved, length);
    conn->bufferpos = from;
    return nullptr;
}

char *RequestHeaderValue(TSession *r, const char *name)
{
    return TableFind(&r->request_headers, name);
}

boolean RequestSetURI(TSession *r, const char *text)
{
    // The old path is freed first, so text must not point into it. After a failure uri is null,
    // which both path checks refuse.
    free(r->uri);
    r->uri = nullptr;
    char *decoded = static_cast<char *>(malloc(strlen(text) + 1));
    if (!decoded)
        return FALSE;
    // "%00" would cut the path short; it is refused like every other control byte.
    if (strstr(text, "%00") || !percentDecode(text, decoded, FALSE)) {
        free(decoded);
        return FALSE;
    }
    // Checked after decoding, so that an escaped control byte such as "%0A" is caught as well as a
    // raw one.
    for (const char *p = decoded; *p; p++) {
        if (isControl(static_cast<unsigned char>(*p))) {
            free(decoded);
            return FALSE;
        }
    }
    r->uri = decoded;
    return TRUE;
}

// Besides checking, this cuts the port off the host in place and stores it: "[::1]:8080" leaves
// the host "[::1]" and port 8080. Without a port in the host, the session keeps the one it has, 80
// from RequestInit.
boolean RequestValidURI(TSession *r)
{
    if (!r->uri || r->uri[0] != '/')
        return FALSE;
    if (r->host) {
        char *portText = nullptr;
        // An IPv6 address contains colons itself, so only the one right after the closing bracket
        // starts a port.
        if (r->host[0] == '[') {
            char *close = strstr(r->host, "]:");
            if (close) {
                close[1] = '\0';
                portText = close + 2;
            }
        } else {
            char *colon = strchr(r->host, ':');
            if (colon) {
                *colon = '\0';
                portText = colon + 1;
            }
        }
        if (portText) {
            uint64 port;
            if (!ParseDecimal(portText, &port) || port < 1 || port > 65535)
                return FALSE;
            r->port = uint16(port);
        }
    }
    return strchr(r->uri, '*') == nullptr;
}

boolean RequestValidURIPath(TSession *r)
{
    if (!r->uri)
        return FALSE;
    // Backslashes are turned first, so that the segment checks below also see "..\" as a step up.
    // The change stays in uri.
    for (char *p = r->uri; *p; p++) {
        if (*p == '\\')
            *p = '/';
    }
    if (r->uri[0] != '/')
        return FALSE;
    // Counts the root as 1, and a ".." that brings it to 0 would leave the root. "/a/../b" goes 2,
    // 1, 2 and passes; "/a/../../b" goes 2, 1, 0 and is refused. The segments are only checked, so
    // ".." remains in uri.
    int depth = 1;
    const char *p = r->uri + 1;
    while (*p) {
        const char *end = strchr(p, '/');
        size_t length = end ? size_t(end - p) : strlen(p);
        // Refuses "//" inside or at the start of a path. A single slash at the end passes, because
        // the loop stops there.
        if (length == 0)
            return FALSE;
        if (length == 1 && p[0] == '.') {
            // "." stays where it is
        } else if (length == 2 && p[0] == '.' && p[1] == '.') {
            if (--depth == 0)
                return FALSE;
        } else if (p[0] == '.') {
            return FALSE;
        } else {
            depth++;
        }
        p += length;
        if (*p == '/')
            p++;
    }
    return TRUE;
}

// Works inside text, which is cut up and decoded on the way. After FALSE the table may already
// hold the pairs that came before the bad one.
boolean RequestQuerySplit(char *text, TTable *table)
{
    if (!text)
        return TRUE;
    char *field = text;
    for (;;) {
        char *end = strchr(field, '&');
        if (end)
            *end = '\0';
        // Fields are cut at "&" and "=" before decoding, so escaped separators stay data:
        // "a=1%262&b" gives a the value "1&2" and b an empty one.
        char *value = strchr(field, '=');
        if (value)
            *value++ = '\0';
        else
            value = field + strlen(field);
        if (!percentDecode(field, field, TRUE) || !percentDecode(value, value, TRUE))
            return FALSE;
        // A field without a name, as in "&&" or "=x", is dropped without an error.
        if (field[0] != '\0' && !TableAdd(table, field, value))
            return FALSE;
        if (!end)
            return TRUE;
        field = end + 1;
    }
}

boolean RequestContentLength(TSession *r, uint64 *length)
{
    uint16 index = 0;
    if (!TableFindIndex(&r->request_headers, "content-length", &index))
        return FALSE;
    const char *value = r->request_headers.item[index].value;
    // A second length that differs leaves the body's end unknown.
    for (index++; TableFindIndex(&r->request_headers, "content-length", &index); index++) {
        // The texts are compared, not the numbers, so "5" beside "05" is refused while "5" twice
        // is accepted.
        if (strcmp(r->request_headers.item[index].value, value) != 0)
            return FALSE;
    }
    return ParseDecimal(value, length);
}

boolean RequestQueryReadEx(TSession *r, uint64 limit)
{
    // These methods carry their query in the target, which RequestReadUntil has already stored.
    if (r->method == m_get || r->method == m_head)
        return TRUE;
    uint64 length;
    if (r->method != m_post || !RequestContentLength(r, &length))
        return fail(r, 400);
    r->content_length = length;
    // Checked before the allocation, as the length is whatever the peer claims. The limit below is
    // the caller's own, with 0 for none, and going over it gives 400 instead of 413.
    if (length > HTTP_MAX_MEMORY_BODY)
        return fail(r, 413);
    if (limit != 0 && limit < length)
        return fail(r, 400);
    char *body = static_cast<char *>(malloc(length + 1));
    if (!body)
        return fail(r, 500);
    if (!ConnReadBlock(r->conn, body, uint32(length), r->server->timeout)) {
        free(body);
        return fail(r, 400);
    }
    body[length] = '\0';
    // The body takes the place of a query given in the target, and the session now owns it. The
    // terminator set above lets RequestQuerySplit treat it as a string.
    free(r->query);
    r->query = body;
    return TRUE;
}

boolean RequestQueryRead(TSession *r)
{
    return RequestQueryReadEx(r, 0);
}

// Both ends are inclusive and are written only on success. For a file of 1000 bytes, "-200" gives
// 800 to 999, "500-" gives 500 to 999, "0-4999" gives 0 to 999, and "1000-" is refused.
boolean RangeDecode(char *text, uint64 filesize, uint64 *first, uint64 *last)
{
    // An empty file has no last byte, and filesize - 1 would wrap around.
    if (filesize == 0)
        return FALSE;
    uint64 a = 0, b = filesize - 1;
    const char *p = text;
    if (*p == '-') {
        p++;
        uint64 k;
        if (!ScanDecimal(&p, &k) || *p)
            return FALSE;
        // A suffix longer than the file means the whole file. "-0" makes a equal to filesize and
        // is refused by the last check.
        a = k > filesize ? 0 : filesize - k;
    } else {
        if (!ScanDecimal(&p, &a) || *p++ != '-')
            return FALSE;
        if (*p) {
            if (!ScanDecimal(&p, &b) || *p || b < a)
                return FALSE;
        }
    }
    if (b > filesize - 1)
        b = filesize - 1;
    if (a > filesize - 1)
        return FALSE;
    *first = a;
    *last = b;
    return TRUE;
}
