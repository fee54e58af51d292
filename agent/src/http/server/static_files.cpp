// The default handler and the file sender.
#include "static_files.h"

#include "escape.h"
#include "mime.h"
#include "outgoing.h"
#include "server.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char kBoundary[] = "##123456789###BOUNDARY";
// Files up to this size go out together with the head in one write.
const uint64 kSmallFile = 16 * 1024;
const int kOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY;

// What goes out of a file answer, in order: bytes (a part's head), then length bytes of the
// file from first.
struct Part {
    std::string head;
    uint64 first;
    uint64 length;
};

const int kNotServable = -2;

// Opens a regular file or directory below the root with its status. Anything else (device,
// FIFO, socket) is looked at without being opened and gives kNotServable; other failures -1
// with errno set.
int openServable(TServer *srv, const char *relative, struct stat *status)
{
    int path = ServerOpenInRoot(srv, relative, O_PATH);
    if (path < 0)
        return -1;
    int rc = fstat(path, status);
    int error = errno;
    close(path);
    if (rc != 0) {
        errno = error;
        return -1;
    }
    if (!S_ISREG(status->st_mode) && !S_ISDIR(status->st_mode))
        return kNotServable;
    int fd = ServerOpenInRoot(srv, relative, kOpenFlags);
    if (fd >= 0 && fstat(fd, status) != 0) {
        error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

void dateOfFile(const struct stat &status, TDate *date)
{
    DateFromGMT(date, int64_t(status.st_mtime));
}

// Sends the head and then, unless the request is HEAD, each piece in turn: its bytes, then its
// range of the file. What the socket does not take at once is left queued, for the waiting room
// to send as the reader takes it. Takes over the descriptor.
void sendPieces(TSession *r, int fd, const std::vector<Part> &pieces)
{
    if (r->method == m_head) {
        ResponseWrite(r);
        close(fd);
        return;
    }
    std::string head;
    ResponseHead(r, head);
    TConn *conn = r->conn;
    for (size_t i = 0; i < pieces.size(); i++) {
        if (i == 0)
            head += pieces[i].head;
        const std::string &bytes = i == 0 ? head : pieces[i].head;
        OutgoingAdd(conn, bytes.data(), bytes.size(), fd, pieces[i].first, pieces[i].length);
    }
    OutgoingOwnFile(conn, fd);
    if (!ConnSendQueued(conn))
        r->keepalive = FALSE;
}

// The whole file; small ones together with the head in one write. Takes over the descriptor.
void sendWhole(TSession *r, int fd, uint64 size)
{
    if (size <= kSmallFile && r->method != m_head) {
        std::vector<char> body(size_t(size) + 1);
        ssize_t got = pread(fd, body.data(), size_t(size), 0);
        if (got == ssize_t(size)) {
            ResponseWriteWithBody(r, body.data(), uint32(size));
            close(fd);
            return;
        }
    }
    sendPieces(r, fd, {Part{"", 0, size}});
}

// The accepted ranges among several; empty when none is valid or together they would send
// more than the whole file (overlapping ranges used to multiply the output).
std::vector<Part> decodeRanges(TSession *r, uint64 size, const char *type)
{
    std::vector<Part> parts;
    uint64 total = 0;
    for (uint16 i = 0; i < r->ranges.size; i++) {
        uint64 first, last;
        if (!RangeDecode(static_cast<char *>(r->ranges.item[i]), size, &first, &last))
            continue;
        total += last - first + 1;
        if (total > size)
            return {};
        char head[512];
        snprintf(head, sizeof(head),
                 "%s--%s\r\nContent-type: %s\r\nContent-range: bytes %llu-%llu/%llu\r\n"
                 "Content-length: %llu\r\n\r\n",
                 parts.empty() ? "" : "\r\n", kBoundary, type,
                 static_cast<unsigned long long>(first), static_cast<unsigned long long>(last),
                 static_cast<unsigned long long>(size),
                 static_cast<unsigned long long>(last - first + 1));
        parts.push_back(Part{head, first, last - first + 1});
    }
    return parts;
}

// Each part: the delimiter (after the CR LF that ends the part before) and part head, then its
// bytes; after the last, CR LF and the closing delimiter. Takes over the descriptor.
void sendMultipart(TSession *r, int fd, std::vector<Part> parts)
{
    parts.push_back(Part{std::string("\r\n--") + kBoundary + "--\r\n", 0, 0});
    uint64 length = 0;
    for (const Part &part : parts)
        length += part.head.size() + part.length;
    ResponseContentLength(r, length);
    sendPieces(r, fd, parts);
}

// Sends an open regular file; takes over the descriptor.
boolean serveFile(TSession *r, int fd, const char *name, const TDate *fileDate)
{
    uint64 size = FileSize(&fd);
    TDate date = *fileDate;
    if (DateCompare(&date, &r->date) > 0)
        date = r->date;  // a file dated in the future counts as modified now

    boolean useRanges = r->ranges.size > 0;
    const char *since = RequestHeaderValue(r, "if-modified-since");
    TDate sinceDate;
    if (since && DateDecode(since, &sinceDate)) {
        if (DateCompare(&date, &sinceDate) <= 0) {
            ResponseStatus(r, 304);
            ResponseWrite(r);
            close(fd);
            return TRUE;
        }
        useRanges = FALSE;
    }

    const char *type = MIMETypeGuessFromOpenFile(name, fd);
    char lastModified[DATE_TEXT_SIZE];
    DateToString(&date, lastModified);

    uint64 first = 0, last = 0;
    if (useRanges && r->ranges.size == 1 &&
        RangeDecode(static_cast<char *>(r->ranges.item[0]), size, &first, &last)) {
        char range[96];
        snprintf(range, sizeof(range), "bytes %llu-%llu/%llu",
                 static_cast<unsigned long long>(first), static_cast<unsigned long long>(last),
                 static_cast<unsigned long long>(size));
        ResponseStatus(r, 206);
        ResponseAddField(r, "Content-range", range);
        ResponseContentLength(r, last - first + 1);
        ResponseAddField(r, "Last-Modified", lastModified);
        sendPieces(r, fd, {Part{"", first, last - first + 1}});
        return TRUE;
    }
    if (useRanges && r->ranges.size > 1) {
        std::vector<Part> parts = decodeRanges(r, size, type);
        if (!parts.empty()) {
            std::string multipart = std::string("multipart/ranges; boundary=") + kBoundary;
            ResponseStatus(r, 206);
            ResponseContentType(r, multipart.c_str());
            ResponseAddField(r, "Last-Modified", lastModified);
            sendMultipart(r, fd, parts);
            return TRUE;
        }
    }
    ResponseStatus(r, 200);
    ResponseContentLength(r, size);
    ResponseContentType(r, type);
    ResponseAddField(r, "Last-Modified", lastModified);
    sendWhole(r, fd, size);
    return TRUE;
}

// Tries the default documents from the last configured to the first; TRUE if one was sent.
boolean serveDefaultDocument(TSession *r, const std::string &relative)
{
    TList &names = r->server->defaultfilenames;
    for (uint32 i = names.size; i > 0; i--) {
        std::string candidate = relative + "/" + static_cast<const char *>(names.item[i - 1]);
        struct stat status;
        int fd = openServable(r->server, candidate.c_str(), &status);
        if (fd < 0)
            continue;
        if (S_ISREG(status.st_mode)) {
            TDate date;
            dateOfFile(status, &date);
            return serveFile(r, fd, candidate.c_str(), &date);
        }
        close(fd);
    }
    return FALSE;
}

void redirectToDirectory(TSession *r)
{
    std::string location = URLEncodePath(std::string(r->uri) + "/");
    ResponseStatus(r, 302);
    ResponseAddField(r, "Location", location.c_str());
}

}  // namespace

boolean ServerAnswerOtherMethods(TSession *r)
{
    if (r->method == m_options) {
        ResponseStatus(r, 200);
        ResponseAddField(r, "Allow", "GET, HEAD");
        ResponseContentLength(r, 0);
        ResponseWrite(r);
        return TRUE;
    }
    if (r->method != m_get && r->method != m_head) {
        ResponseStatus(r, 405);
        ResponseAddField(r, "Allow", "GET, HEAD");
        return TRUE;
    }
    return FALSE;
}

boolean ServerDefaultHandlerFunc(TSession *r)
{
    if (!RequestValidURIPath(r)) {
        ResponseStatus(r, 400);
        return TRUE;
    }
    if (ServerAnswerOtherMethods(r))
        return TRUE;

    std::string relative(r->uri + 1);
    boolean endsWithSlash = !relative.empty() && relative.back() == '/';
    if (endsWithSlash)
        relative.pop_back();
    if (relative.empty())
        endsWithSlash = TRUE;  // the root itself

    struct stat status;
    int fd = openServable(r->server, relative.c_str(), &status);
    if (fd == kNotServable)
        return FALSE;
    if (fd < 0) {
        if (errno == ENAMETOOLONG)
            ResponseStatus(r, 414);
        else
            ResponseStatusErrno(r);
        return TRUE;
    }
    TDate date;
    dateOfFile(status, &date);
    if (S_ISDIR(status.st_mode)) {
        if (!endsWithSlash) {
            close(fd);
            redirectToDirectory(r);
            return TRUE;
        }
        if (serveDefaultDocument(r, relative.empty() ? "." : relative)) {
            close(fd);
            return TRUE;
        }
        return ServerDirectoryHandlerFd(r, fd, &date);
    }
    return serveFile(r, fd, relative.c_str(), &date);
}

boolean ServerFileHandler(TSession *r, const char *filename, TDate *date)
{
    int fd = open(filename, kOpenFlags | O_CLOEXEC);
    if (fd < 0) {
        ResponseStatusErrno(r);
        return TRUE;
    }
    return serveFile(r, fd, filename, date);
}

boolean ServerDirectoryHandler(TSession *r, const char *path, TDate *date)
{
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        ResponseStatusErrno(r);
        return TRUE;
    }
    return ServerDirectoryHandlerFd(r, fd, date);
}
