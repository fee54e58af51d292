// Response side of a session: status line, header fields, plain and chunked bodies, and the
// HTML error page.
#include "session.h"

#include "server.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Reason {
    uint16 status;
    const char *text;
};

const Reason reasons[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Moved Temporarily"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Request Entity Too Large"},
    {414, "Request-URI Too Long"},
    {415, "Unsupported Media Type"},
    {431, "Request Header Fields Too Large"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {507, "Insufficient Storage"},
};

const char kServerField[] = "TARSEL/0.4.5 SSL";
const char kChunkEnd[] = "0\r\n\r\n";
// Chunks up to this size go out in one write with their framing.
const uint32 kJoinedChunk = 64 * 1024;

}  // namespace

const char *HTTPReasonByStatus(uint16 status)
{
    for (const Reason &reason : reasons) {
        if (reason.status == status)
            return reason.text;
    }
    return "No Reason";
}

void ResponseStatus(TSession *r, uint16 status)
{
    r->status = status;
}

void ResponseStatusErrno(TSession *r)
{
    int error = errno;
    r->status = error == ENOENT ? 404 : error == EACCES ? 403 : 500;
}

boolean ResponseAddField(TSession *r, const char *name, const char *value)
{
    return TableAdd(&r->response_headers, name, value);
}

boolean ResponseContentType(TSession *r, const char *type)
{
    return ResponseAddField(r, "Content-type", type);
}

boolean ResponseContentLength(TSession *r, uint64 length)
{
    char text[24];
    snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(length));
    return ResponseAddField(r, "Content-length", text);
}

void ResponseChunked(TSession *r)
{
    r->chunkedwritemode = TRUE;
    r->chunkedwrite = (r->versionmajor != 0 && r->versionminor != 0);
}

void ResponseHead(TSession *r, std::string &head)
{
    if (r->status == 0)
        r->status = 500;
    r->done = TRUE;

    boolean staying = r->status < 400 && r->keepalive && r->cankeepalive;
    ResponseAddField(r, "Connection", staying ? "Keep-Alive" : "close");
    if (!staying) {
        r->keepalive = FALSE;
        r->chunkedwrite = FALSE;
    } else {
        char text[64];
        snprintf(text, sizeof(text), "timeout=%u, max=%u", r->server->keepalivetimeout,
                 r->server->keepalivemaxconn);
        ResponseAddField(r, "Keep-Alive", text);
        if (r->chunkedwrite && r->chunkedwritemode &&
            !ResponseAddField(r, "Transfer-Encoding", "chunked")) {
            r->chunkedwrite = FALSE;
            r->keepalive = FALSE;
        }
    }
    if (r->status >= 200) {
        char date[DATE_TEXT_SIZE];
        if (DateToString(&r->date, date))
            ResponseAddField(r, "Date", date);
    }
    if (r->server->advertise)
        ResponseAddField(r, "Server", kServerField);

    head.clear();
    head.reserve(256);
    char statusLine[64];
    snprintf(statusLine, sizeof(statusLine), "HTTP/1.1 %d ", int(r->status));
    head += statusLine;
    head += HTTPReasonByStatus(r->status);
    head += "\r\n";
    for (uint16 i = 0; i < r->response_headers.size; i++) {
        head += r->response_headers.item[i].name;
        head += ": ";
        head += r->response_headers.item[i].value;
        head += "\r\n";
    }
    head += "\r\n";
}

namespace {

// A thread keeps no more room for its next answer than ordinary answers need.
const size_t kKeptMessageBytes = size_t(1) << 20;

}  // namespace

boolean ResponseWrite(TSession *r)
{
    std::string head;
    ResponseHead(r, head);
    return ConnWrite(r->conn, head.data(), uint32(head.size()));
}

boolean ResponseWriteWithBody(TSession *r, const char *body, uint32 length)
{
    std::string message;
    ResponseHead(r, message);
    if (r->method != m_head)
        message.append(body, length);
    return ConnWrite(r->conn, message.data(), uint32(message.size()));
}

boolean HTTPWrite(TSession *r, const char *data, uint32 length)
{
    if (r->method == m_head)
        return TRUE;  // a HEAD answer carries no body
    if (!(r->chunkedwrite && r->chunkedwritemode))
        return ConnWrite(r->conn, data, length);
    char size[16];
    int sizeLength = snprintf(size, sizeof(size), "%x\r\n", length);
    if (length <= kJoinedChunk) {
        std::string chunk;
        chunk.reserve(size_t(sizeLength) + length + 2);
        chunk.append(size, size_t(sizeLength)).append(data, length).append("\r\n");
        return ConnWrite(r->conn, chunk.data(), uint32(chunk.size()));
    }
    return ConnWrite(r->conn, size, uint32(sizeLength)) && ConnWrite(r->conn, data, length) &&
           ConnWrite(r->conn, "\r\n", 2);
}

boolean HTTPWriteString(TSession *r, const char *text)
{
    return HTTPWrite(r, text, uint32(strlen(text)));
}

boolean HTTPWriteEnd(TSession *r)
{
    if (!r->chunkedwritemode)
        return TRUE;
    r->chunkedwritemode = FALSE;
    if (r->chunkedwrite) {
        if (r->method == m_head)
            return TRUE;
        return ConnWrite(r->conn, kChunkEnd, sizeof(kChunkEnd) - 1);
    }
    // Without chunk framing only closing the connection ends the body.
    r->keepalive = FALSE;
    return TRUE;
}

boolean ResponseSendChunked(TSession *r, uint16 status, const char *type, const char *cacheControl,
                            const char *body, uint32 length)
{
    ResponseChunked(r);
    ResponseContentType(r, type);
    if (cacheControl)
        ResponseAddField(r, "Cache-Control", cacheControl);
    ResponseStatus(r, status);
    // The head, the body as one chunk and the last chunk go out in one write, so that a small
    // answer costs one TLS record and one segment. The bytes are those of ResponseWrite,
    // HTTPWrite and HTTPWriteEnd in turn. The thread's buffer keeps its room between answers:
    // a fresh large block would first make the allocator sort every small block the answer's
    // building has just freed.
    thread_local std::string message;
    ResponseHead(r, message);
    boolean framed = r->chunkedwrite && r->chunkedwritemode;
    // An empty chunk would end the body early, so an empty body writes nothing.
    if (r->method != m_head && length > 0) {
        if (framed) {
            char size[16];
            int sizeLength = snprintf(size, sizeof(size), "%x\r\n", length);
            message.reserve(message.size() + size_t(sizeLength) + length + 2 + sizeof(kChunkEnd));
            message.append(size, size_t(sizeLength)).append(body, length).append("\r\n");
        } else {
            message.append(body, length);
        }
    }
    r->chunkedwritemode = FALSE;
    if (!framed)
        r->keepalive = FALSE;  // without chunk framing only closing the connection ends the body
    else if (r->method != m_head)
        message.append(kChunkEnd, sizeof(kChunkEnd) - 1);
    const boolean written = ConnWrite(r->conn, message.data(), uint32(message.size()));
    if (message.capacity() > kKeptMessageBytes)
        std::string().swap(message);
    return written;
}

boolean ResponseError(TSession *r)
{
    if (r->status == 0)
        r->status = 500;
    char page[512];
    int length = snprintf(page, sizeof(page),
                          "<HTML><HEAD><TITLE>Error %d</TITLE></HEAD><BODY><H1>Error %d</H1>"
                          "<P>%s</P><p><HR><b><i>TARSEL Web Server</i></b> version 0.4.5.9 SSL"
                          "</p></BODY></HTML>",
                          int(r->status), int(r->status), HTTPReasonByStatus(r->status));
    ResponseContentType(r, "text/html");
    // The length lets a connection that stays open (a redirect) find the end of the page.
    ResponseContentLength(r, uint64(length));
    return ResponseWriteWithBody(r, page, uint32(length));
}
