// Opening files beneath the document directory.
#include "server.h"
#include "static_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The path with its "." and ".." segments resolved as text, so that the kernel never walks
// ".." out of a directory reached through a symbolic link. FALSE for a path that climbs
// above the root.
boolean collapseDotSegments(const char *relative, std::string *out)
{
    std::string path;
    const char *p = relative;
    while (*p) {
        const char *end = strchr(p, '/');
        size_t length = end ? size_t(end - p) : strlen(p);
        if (length == 2 && p[0] == '.' && p[1] == '.') {
            if (path.empty())
                return FALSE;
            size_t slash = path.rfind('/');
            path.erase(slash == std::string::npos ? 0 : slash);
        } else if (length > 0 && !(length == 1 && p[0] == '.')) {
            if (!path.empty())
                path += '/';
            path.append(p, length);
        }
        p += length;
        if (*p == '/')
            p++;
    }
    *out = path.empty() ? "." : path;
    return TRUE;
}

}  // namespace

int ServerOpenInRoot(TServer *srv, const char *relative, int flags)
{
    std::string path;
    if (!srv->filespath) {
        errno = ENOENT;
        return -1;
    }
    if (!collapseDotSegments(relative, &path)) {
        errno = EACCES;
        return -1;
    }
    int root = srv->filesroot;
    boolean ownRoot = FALSE;
    if (root < 0) {
        root = open(srv->filespath, O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0)
            return -1;
        ownRoot = TRUE;
    }
    // Symbolic links are followed: packages link files into the document directory. The
    // request path itself cannot climb out (RequestValidURIPath, collapseDotSegments); the
    // kernel's /proc links that name open files are still refused.
    struct open_how how;
    memset(&how, 0, sizeof(how));
    how.flags = uint64(flags | O_CLOEXEC);
    how.resolve = RESOLVE_NO_MAGICLINKS;
    int fd;
    do {
        fd = int(syscall(SYS_openat2, root, path.c_str(), &how, sizeof(how)));
    } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
    if (fd < 0 && errno == ENOSYS)
        fd = openat(root, path.c_str(), flags | O_CLOEXEC);
    if (ownRoot) {
        int saved = errno;
        close(root);
        errno = saved;
    }
    return fd;
}
