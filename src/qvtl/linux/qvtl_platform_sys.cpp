// The operations table of the real system: the system calls themselves, with
// the platform root put in front of every path, like a chroot.
#include "qvtl_platform.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

// Implements the platform operations as direct system calls behind one constant table. Attaching
// builds a SysRoot, which the calls get back as `self`; calls that take a path run it through
// host_path, while those on a descriptor or directory handle ignore `self`. Detaching frees that
// root, so no path call may follow it. Descriptors from open, mkstemp and socket are
// close-on-exec, which keeps them out of the mount program spawned for debugfs.
extern char **environ;

namespace {

struct SysRoot {
    std::string root;  // "" for the real root, else the root without a trailing '/'
};

SysRoot *as_root(void *self)
{
    return static_cast<SysRoot *>(self);
}

// The host path of a platform path.
std::string host_path(void *self, const char *path)
{
    const std::string &root = as_root(self)->root;
    // Relative paths pass unchanged and a null path becomes an empty one. With root "/tmp/t",
    // "/sys/class" becomes "/tmp/t/sys/class".
    if (root.empty() || !path || path[0] != '/')
        return path ? path : "";
    return root + path;
}

void *sys_attach(const char *root)
{
    // The nothrow form turns a failed allocation into NULL with errno, as the table's callers
    // expect.
    auto *r = new (std::nothrow) SysRoot;
    if (!r) {
        errno = ENOMEM;
        return nullptr;
    }
    std::string s = root ? root : "/";
    // Stops at one character so that "/" itself survives: "/tmp/t//" becomes "/tmp/t", and "//"
    // becomes "/".
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    // The real root is stored as empty, which host_path and sys_mount_debugfs both test for.
    r->root = (s == "/") ? "" : s;
    return r;
}

void sys_detach(void *self)
{
    delete as_root(self);
}

int sys_open(void *self, const char *path, int flags, mode_t mode)
{
    return ::open(host_path(self, path).c_str(), flags | O_CLOEXEC, mode);
}

int sys_close(void *, int fd)
{
    return ::close(fd);
}
int sys_ioctl(void *, int fd, unsigned long request, void *arg)
{
    return ::ioctl(fd, request, arg);
}
ssize_t sys_read(void *, int fd, void *buf, size_t len)
{
    return ::read(fd, buf, len);
}
ssize_t sys_write(void *, int fd, const void *buf, size_t len)
{
    return ::write(fd, buf, len);
}
off_t sys_lseek(void *, int fd, off_t off, int whence)
{
    return ::lseek(fd, off, whence);
}
int sys_stat(void *self, const char *path, struct stat *st)
{
    return ::stat(host_path(self, path).c_str(), st);
}
int sys_fstat(void *, int fd, struct stat *st)
{
    return ::fstat(fd, st);
}

// Gives the link text as stored, without a terminating NUL and without removing the root from it.
ssize_t sys_readlink(void *self, const char *path, char *buf, size_t len)
{
    return ::readlink(host_path(self, path).c_str(), buf, len);
}

int sys_unlink(void *self, const char *path)
{
    return ::unlink(host_path(self, path).c_str());
}

// Both names get the root, so a rename stays within the same tree.
int sys_rename(void *self, const char *from, const char *to)
{
    return ::rename(host_path(self, from).c_str(), host_path(self, to).c_str());
}

int sys_fsync(void *, int fd)
{
    return ::fsync(fd);
}

int sys_mkstemp(void *self, char *tmpl)
{
    std::string full = host_path(self, tmpl);
    // mkostemp fills in the template in place, so it needs the writable copy `full`, not the
    // caller's shorter string.
    int fd = ::mkostemp(&full[0], O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Hand back the plain path: same length suffix, the root stays outside.
    size_t n = strlen(tmpl);
    // For root "/tmp/t" and template "/etc/aXXXXXX", the last 12 characters of `full` go back to
    // the caller. On failure `tmpl` keeps its old text.
    memcpy(tmpl, full.c_str() + (full.size() - n), n);
    return fd;
}

int sys_flock(void *, int fd, int op)
{
    return ::flock(fd, op);
}

void *sys_opendir(void *self, const char *path)
{
    return ::opendir(host_path(self, path).c_str());
}

// Returns 1 with `ent` filled, 0 at the end of the directory and -1 on a read error.
int sys_readdir(void *, void *dir, qvt_platform_dirent_t *ent)
{
    // readdir returns NULL both at the end and on error; only errno tells them apart, so it must
    // be cleared first.
    errno = 0;
    struct dirent *d = ::readdir(static_cast<DIR *>(dir));
    if (!d)
        return errno ? -1 : 0;
    // A name longer than the slot is cut, but always ends in a NUL.
    snprintf(ent->name, sizeof ent->name, "%s", d->d_name);
    ent->type = d->d_type;
    return 1;
}

int sys_closedir(void *, void *dir)
{
    return ::closedir(static_cast<DIR *>(dir));
}

int sys_socket(void *, int domain, int type, int protocol)
{
    return ::socket(domain, type | SOCK_CLOEXEC, protocol);
}

int sys_bind(void *, int fd, const struct sockaddr *addr, socklen_t len)
{
    return ::bind(fd, addr, len);
}

int sys_setsockopt(void *, int fd, int level, int name, const void *val, socklen_t len)
{
    return ::setsockopt(fd, level, name, val, len);
}

ssize_t sys_sendto(void *, int fd, const void *buf, size_t len, int flags,
                   const struct sockaddr *to, socklen_t tolen)
{
    return ::sendto(fd, buf, len, flags, to, tolen);
}

ssize_t sys_recvfrom(void *, int fd, void *buf, size_t len, int flags, struct sockaddr *from,
                     socklen_t *fromlen)
{
    return ::recvfrom(fd, buf, len, flags, from, fromlen);
}

// Returns 1 when poll reports an event, 0 on timeout, -1 on error. A hangup or socket error also
// counts as 1, so the read that follows may still fail.
int sys_poll_in(void *, int fd, int timeout_ms)
{
    struct pollfd p = {fd, POLLIN, 0};
    int n = ::poll(&p, 1, timeout_ms);
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

int sys_poll(void *, struct pollfd *fds, nfds_t nfds, int timeout_ms)
{
    return ::poll(fds, nfds, timeout_ms);
}

int sys_gethostname(void *, char *buf, size_t len)
{
    return ::gethostname(buf, len);
}

// mount -t debugfs debugfs /sys/kernel/debug/, by absolute path with an
// argument vector and its error output discarded; no shell is involved.
int sys_mount_debugfs(void *self)
{
    // mount would act on the host's own /sys, so under another root nothing is run and success is
    // reported.
    if (!as_root(self)->root.empty())
        return 0;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    // Applies to descriptor 2 of the child only; this process keeps its own error output.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char *const argv[] = {const_cast<char *>("mount"),
                          const_cast<char *>("-t"),
                          const_cast<char *>("debugfs"),
                          const_cast<char *>("debugfs"),
                          const_cast<char *>("/sys/kernel/debug/"),
                          nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, "/bin/mount", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number and need not set errno, so it is copied there for the
    // caller.
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    int status = 0;
    // A signal can interrupt the wait; it is repeated so that the child is reaped and its status
    // known.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // Only a normal exit with code 0 counts as mounted; a nonzero code or death by signal gives
    // -1.
    return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ? 0 : -1;
}

int sys_sleep(void *, unsigned int seconds)
{
    ::sleep(seconds);
    // Reports success even when a signal ends the sleep early.
    return 0;
}

int sys_clock_gettime(void *, clockid_t clk, struct timespec *ts)
{
    return ::clock_gettime(clk, ts);
}

int sys_fchmod(void *, int fd, mode_t mode)
{
    return ::fchmod(fd, mode);
}

int sys_fchown(void *, int fd, uid_t uid, gid_t gid)
{
    return ::fchown(fd, uid, gid);
}

// Initialized by position: the entries must stay in the order in which qvt_platform_ops_t declares
// its fields, after the ABI number and the table size.
const qvt_platform_ops_t g_sys_ops = {
    QVT_PLATFORM_ABI,  sizeof(qvt_platform_ops_t),
    sys_attach,        sys_detach,
    sys_open,          sys_close,
    sys_ioctl,         sys_read,
    sys_write,         sys_lseek,
    sys_stat,          sys_fstat,
    sys_readlink,      sys_unlink,
    sys_rename,        sys_fsync,
    sys_mkstemp,       sys_flock,
    sys_opendir,       sys_readdir,
    sys_closedir,      sys_socket,
    sys_bind,          sys_setsockopt,
    sys_sendto,        sys_recvfrom,
    sys_poll_in,       sys_gethostname,
    sys_mount_debugfs, sys_sleep,
    sys_clock_gettime, sys_fchmod,
    sys_fchown,        sys_poll,
};

}  // namespace

// The table is static and constant, so the pointer stays valid and must not be freed.
const qvt_platform_ops_t *qvtl_platform_system_ops(void)
{
    return &g_sys_ops;
}
