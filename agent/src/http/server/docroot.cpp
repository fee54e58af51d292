// Opening files beneath the document directory.
#include "server.h"
#include "static_files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Where the kernel lacks openat2: resolve the path and check it still lies in the root.
int openCheckedByRealpath(const char *root, const char *relative, int flags)
{
    std::string joined = std::string(root) + "/" + relative;
    char resolvedRoot[PATH_MAX], resolved[PATH_MAX];
    if (!realpath(root, resolvedRoot) || !realpath(joined.c_str(), resolved))
        return -1;
    size_t rootLength = strlen(resolvedRoot);
    boolean inside = strncmp(resolved, resolvedRoot, rootLength) == 0 &&
                     (resolved[rootLength] == '\0' || resolved[rootLength] == '/' ||
                      (rootLength == 1 && resolvedRoot[0] == '/'));
    if (!inside) {
        errno = EACCES;
        return -1;
    }
    return open(resolved, flags | O_CLOEXEC);
}

}  // namespace

int ServerOpenInRoot(TServer *srv, const char *relative, int flags)
{
    if (!srv->filespath) {
        errno = ENOENT;
        return -1;
    }
    if (!*relative)
        relative = ".";
    int root = srv->filesroot;
    boolean ownRoot = FALSE;
    if (root < 0) {
        root = open(srv->filespath, O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0)
            return -1;
        ownRoot = TRUE;
    }
    struct open_how how;
    memset(&how, 0, sizeof(how));
    how.flags = uint64(flags | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    int fd;
    do {
        fd = int(syscall(SYS_openat2, root, relative, &how, sizeof(how)));
    } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
    int error = errno;
    if (fd < 0 && error == ENOSYS)
        fd = openCheckedByRealpath(srv->filespath, relative, flags);
    else if (fd < 0 && error == EXDEV)
        error = EACCES;  // a link or path that leads out of the root
    if (fd < 0 && error != ENOSYS)
        errno = error;
    if (ownRoot) {
        int saved = errno;
        close(root);
        errno = saved;
    }
    return fd;
}
