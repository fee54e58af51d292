// One request on a connection: parsing the request, validating its URI, query strings,
// request bodies and byte ranges, and writing the response.
#pragma once

#include "conn.h"
#include "date.h"
#include "list.h"
#include "server_types.h"

#include <string>

struct TServer;

enum TMethod {
    m_unknown = 0,
    m_get = 1,
    m_put = 2,
    m_head = 3,
    m_post = 4,
    m_delete = 5,
    m_trace = 6,
    m_options = 7
};

struct TSession {
    TMethod method;
    uint32 nbfileds;
    char *uri;    // %-decoded path without the query (owned)
    char *query;  // text after the first "?", or the body after RequestQueryRead (owned)
    char *host;   // "host" value cut at its port (points into the connection buffer)
    char *from;
    char *useragent;
    char *referer;
    char *requestline;  // copy of the request line for the access log (owned)
    char *user;         // authenticated user for the access log, or null (owned)
    uint16 port;        // port named in the "host" header, 80 by default
    TList cookies;
    TList ranges;  // byte ranges of a "range" header (point into the connection buffer)
    uint16 status;
    TString header;
    boolean keepalive;
    boolean cankeepalive;
    boolean done;  // status line and header fields written
    TServer *server;
    TConn *conn;
    uint8 versionminor;
    uint8 versionmajor;
    TTable request_headers;   // names in lower case
    TTable response_headers;  // in the order added
    TDate date;               // UTC time at which the server began waiting for this request
    boolean chunkedwrite;
    boolean chunkedwritemode;
    uint64 content_length;  // length of the body read by RequestQueryRead
};

// Limits that keep one request from tying up memory or time.
const uint64 HTTP_MAX_MEMORY_BODY = 1024 * 1024;    // bodies read into memory
const uint64 HTTP_MAX_STREAM_BODY = 0xFFFFFFFFull;  // bodies streamed to a file
const uint16 HTTP_MAX_RANGES = 64;                  // more ranges: the whole file

// Request side.
void RequestInit(TSession *r, TConn *conn);
void RequestFree(TSession *r);
// Reads and parses the request line and header fields within the server's timeout for the
// whole head, and notes the announced body on the connection. FALSE with status 400
// (malformed, an unreadable length, or a request line longer than the buffer), 431 (header
// fields longer than the buffer), 501 ("transfer-encoding") or 408 (not in time).
boolean RequestRead(TSession *r);
// The same by a deadline (ClockMilliseconds()); with CONN_BUFFERED_ONLY it parses what the
// connection's buffer holds and fails with 408 when the head goes on past it.
boolean RequestReadUntil(TSession *r, uint64 deadline);
// Parses a request head from what the connection's buffer holds, without reading: a new
// session (to RequestFree and delete) when the head is complete, well formed or not (its status
// telling a failure); null when it goes on past the buffered bytes, the buffer then as it was.
TSession *RequestParseBuffered(TConn *conn);
// First request header field of that (lower-case) name, or null.
char *RequestHeaderValue(TSession *r, const char *name);
// Replaces uri with a %-decoded copy of text. FALSE for a bad escape or a decoded control
// byte; uri is then null.
boolean RequestSetURI(TSession *r, const char *text);
// Checks the URI and the "host" header (sets host and port).
boolean RequestValidURI(TSession *r);
// Turns backslashes of uri into "/" and checks that the path stays inside the root.
boolean RequestValidURIPath(TSession *r);
// Decodes a query or form text in place and adds its fields to the table; FALSE on a bad escape.
boolean RequestQuerySplit(char *text, TTable *table);
// Reads a POST body into query (limit 0: no limit of the caller's own; bodies above
// HTTP_MAX_MEMORY_BODY answer 413). FALSE with status 400 or 413.
boolean RequestQueryReadEx(TSession *r, uint64 limit);
boolean RequestQueryRead(TSession *r);
// The "content-length" field as a 64-bit number; FALSE when missing or not all decimal digits
// (or too large for 64 bits), or when two "content-length" fields differ.
boolean RequestContentLength(TSession *r, uint64 *length);
// One byte range against a file of filesize bytes; FALSE when invalid or past the end.
boolean RangeDecode(char *text, uint64 filesize, uint64 *first, uint64 *last);

// Response side.
void ResponseStatus(TSession *r, uint16 status);
// 404 for ENOENT, 403 for EACCES, else 500.
void ResponseStatusErrno(TSession *r);
boolean ResponseAddField(TSession *r, const char *name, const char *value);
boolean ResponseContentType(TSession *r, const char *type);
boolean ResponseContentLength(TSession *r, uint64 length);
// Streamed body: chunked for an HTTP/1.1 request, else ended by closing the connection.
void ResponseChunked(TSession *r);
// Writes the status line and every header field.
boolean ResponseWrite(TSession *r);
// Replaces head with the status line and every header field as ResponseWrite sends them, and
// takes the head as written (done); head keeps its room.
void ResponseHead(TSession *r, std::string &head);
// ResponseWrite followed by a short body of known length, sent together in one write (the body
// is left out for HEAD). For small answers whose length was announced.
boolean ResponseWriteWithBody(TSession *r, const char *body, uint32 length);
// Body bytes: one chunk in chunked mode, else as they are. Nothing is sent for HEAD.
boolean HTTPWrite(TSession *r, const char *data, uint32 length);
boolean HTTPWriteString(TSession *r, const char *text);
// Ends a streamed body.
boolean HTTPWriteEnd(TSession *r);
// A whole streamed answer in one call: status, "Content-type" type, "Cache-Control"
// cacheControl unless it is null, then body (nothing for an empty body or HEAD), chunked for an
// HTTP/1.1 keep-alive client, else ended by closing the connection. FALSE if a write failed.
boolean ResponseSendChunked(TSession *r, uint16 status, const char *type, const char *cacheControl,
                            const char *body, uint32 length);
// Writes the complete HTML error page for the current status.
boolean ResponseError(TSession *r);
const char *HTTPReasonByStatus(uint16 status);
