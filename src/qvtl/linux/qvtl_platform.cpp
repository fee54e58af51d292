// The process's platform context: which operations table is in use, its
// per-root instance and the library it came from.
#include "qvtl_platform.h"

#include "qvtl_context.h"

#include <dlfcn.h>
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>

#include <mutex>
#include <string>

namespace {

// Used when a named platform library cannot be loaded: every call fails, so
// that a misconfigured test never reaches the real devices.
const qvt_platform_ops_t *failed_ops();

// Loads `library` (or takes the system table) and attaches it to `root`.
// On failure the context holds the failing table and errno is set.
int attach(qvtl_platform_context &ctx, const char *root, const char *library)
{
    // A null or empty root means the real one. It is set first because the table's attach receives
    // this string.
    ctx.root = (root && *root) ? root : "/";
    ctx.ops = qvtl_platform_system_ops();
    if (library && *library) {
        // RTLD_NOW makes an unresolved symbol fail here, not in the middle of a later call;
        // RTLD_LOCAL keeps the library's symbols from resolving references elsewhere.
        void *handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
        auto get =
            handle ? reinterpret_cast<qvt_platform_get_ops_fn>(dlsym(handle, QVT_PLATFORM_ENTRY))
                   : nullptr;
        // A missing library, a missing entry symbol and a null table all end as a null `ops`, so
        // one test below handles them.
        const qvt_platform_ops_t *ops = get ? get() : nullptr;
        // The ABI number must match exactly, but the size need only reach the minimum: a shorter,
        // older table is accepted, and PF_CALL_LATER checks the later entries call by call.
        if (!ops || ops->abi != QVT_PLATFORM_ABI || ops->size < QVT_PLATFORM_OPS_MIN_SIZE) {
            if (handle)
                dlclose(handle);
            ctx.ops = failed_ops();
            ctx.self = nullptr;
            // Kept in the context because errno is soon overwritten; fail_int sets it again for
            // each later call.
            ctx.load_errno = ENXIO;
            errno = ENXIO;
            return -1;
        }
        // Stored only once the table is accepted, so the context never holds a handle that was
        // closed above.
        ctx.library = handle;
        ctx.ops = ops;
    }
    ctx.self = ctx.ops->attach(ctx.root.c_str());
    if (!ctx.self) {
        // Saved at once, before anything can change errno, with ENXIO standing in if attach left
        // it 0. If attach failed with EACCES, a later qvtl_pf_open fails with EACCES too.
        int err = errno ? errno : ENXIO;
        ctx.ops = failed_ops();
        ctx.load_errno = err;
        errno = err;
        return -1;
    }
    ctx.load_errno = 0;
    return 0;
}

// The platform, attached at first use from the environment.
qvtl_platform_context &ctx()
{
    qvtl_platform_context &c = qvtl_ctx().platform;
    // The usual path takes no lock. The acquire pairs with the release store below, so a thread
    // that sees true also sees the table, instance and root that attach wrote.
    if (!c.attached.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(c.attach_mutex);
        // Tested again under the lock, as another thread may have attached while this one waited.
        if (!c.attached.load(std::memory_order_relaxed)) {
            // The result is not needed: after a failure the context holds the failing table and
            // still counts as attached, so calls fail steadily instead of retrying the load.
            // secure_getenv gives null in a set-user-ID program, so there the environment selects
            // neither root nor library.
            attach(c, secure_getenv("QVT_ROOT"), secure_getenv("QVT_PLATFORM"));
            c.attached.store(true, std::memory_order_release);
        }
    }
    return c;
}

int fail_int()
{
    // Read directly and not through ctx(), which could start an attach from inside a failing call.
    int err = qvtl_ctx().platform.load_errno;
    errno = err ? err : ENXIO;
    return -1;
}

const qvt_platform_ops_t *failed_ops()
{
    static_assert(sizeof(qvt_platform_ops_t) > 0, "");
    // Built once, on the first call, and static, so contexts may keep the pointer for the life of
    // the process. C++ makes this initialization thread-safe.
    static const qvt_platform_ops_t table = [] {
        // Value-initialized, so an entry not assigned below is null and not garbage.
        qvt_platform_ops_t t{};
        t.abi = QVT_PLATFORM_ABI;
        // The full size lets PF_CALL_LATER accept the newer entries, so they too report the
        // remembered load error and not ENOSYS.
        t.size = sizeof(t);
        // A lambda without captures converts to the plain function pointer the table needs.
        t.attach = [](const char *) -> void * {
            errno = ENXIO;
            return nullptr;
        };
        t.detach = [](void *) {};
        t.open = [](void *, const char *, int, mode_t) { return fail_int(); };
        t.close = [](void *, int) { return fail_int(); };
        t.ioctl = [](void *, int, unsigned long, void *) { return fail_int(); };
        t.read = [](void *, int, void *, size_t) -> ssize_t { return fail_int(); };
        t.write = [](void *, int, const void *, size_t) -> ssize_t { return fail_int(); };
        t.lseek = [](void *, int, off_t, int) -> off_t { return fail_int(); };
        t.stat = [](void *, const char *, struct stat *) { return fail_int(); };
        t.fstat = [](void *, int, struct stat *) { return fail_int(); };
        t.readlink = [](void *, const char *, char *, size_t) -> ssize_t { return fail_int(); };
        t.unlink = [](void *, const char *) { return fail_int(); };
        t.rename = [](void *, const char *, const char *) { return fail_int(); };
        t.fsync = [](void *, int) { return fail_int(); };
        t.mkstemp = [](void *, char *) { return fail_int(); };
        t.flock = [](void *, int, int) { return fail_int(); };
        // fail_int is called only for its errno here, since failure of this entry is a null
        // pointer.
        t.opendir = [](void *, const char *) -> void * {
            fail_int();
            return nullptr;
        };
        t.readdir = [](void *, void *, qvt_platform_dirent_t *) { return fail_int(); };
        t.closedir = [](void *, void *) { return fail_int(); };
        t.socket = [](void *, int, int, int) { return fail_int(); };
        t.bind = [](void *, int, const struct sockaddr *, socklen_t) { return fail_int(); };
        t.setsockopt = [](void *, int, int, int, const void *, socklen_t) { return fail_int(); };
        t.sendto = [](void *, int, const void *, size_t, int, const struct sockaddr *,
                      socklen_t) -> ssize_t { return fail_int(); };
        t.recvfrom = [](void *, int, void *, size_t, int, struct sockaddr *,
                        socklen_t *) -> ssize_t { return fail_int(); };
        t.poll_in = [](void *, int, int) { return fail_int(); };
        t.gethostname = [](void *, char *, size_t) { return fail_int(); };
        t.mount_debugfs = [](void *) { return fail_int(); };
        t.sleep = [](void *, unsigned int) { return fail_int(); };
        t.clock_gettime = [](void *, clockid_t, struct timespec *) { return fail_int(); };
        t.fchmod = [](void *, int, mode_t) { return fail_int(); };
        t.fchown = [](void *, int, uid_t, gid_t) { return fail_int(); };
        t.poll = [](void *, struct pollfd *, nfds_t, int) { return fail_int(); };
        return t;
    }();
    return &table;
}

}  // namespace

// Expands to a declaration and a return, so it must be the whole body of a wrapper. The instance
// is passed first, and ## drops the comma when no further arguments follow.
#define PF_CALL(name, ...)                                                                         \
    qvtl_platform_context &c = ctx();                                                              \
    return c.ops->name(c.self, ##__VA_ARGS__)

// Like the wrappers after it, this may be the process's first platform call, in which case ctx()
// attaches before the table is used. Results and errno come from the table unchanged.
int qvtl_pf_open(const char *path, int flags, mode_t mode)
{
    PF_CALL(open, path, flags, mode);
}
int qvtl_pf_close(int fd)
{
    PF_CALL(close, fd);
}
int qvtl_pf_ioctl(int fd, unsigned long request, void *arg)
{
    PF_CALL(ioctl, fd, request, arg);
}
ssize_t qvtl_pf_read(int fd, void *buf, size_t len)
{
    PF_CALL(read, fd, buf, len);
}
ssize_t qvtl_pf_write(int fd, const void *buf, size_t len)
{
    PF_CALL(write, fd, buf, len);
}
off_t qvtl_pf_lseek(int fd, off_t off, int whence)
{
    PF_CALL(lseek, fd, off, whence);
}
int qvtl_pf_stat(const char *path, struct stat *st)
{
    PF_CALL(stat, path, st);
}
int qvtl_pf_fstat(int fd, struct stat *st)
{
    PF_CALL(fstat, fd, st);
}
ssize_t qvtl_pf_readlink(const char *path, char *buf, size_t len)
{
    PF_CALL(readlink, path, buf, len);
}
int qvtl_pf_unlink(const char *path)
{
    PF_CALL(unlink, path);
}
int qvtl_pf_rename(const char *from, const char *to)
{
    PF_CALL(rename, from, to);
}
int qvtl_pf_fsync(int fd)
{
    PF_CALL(fsync, fd);
}
int qvtl_pf_mkstemp(char *tmpl)
{
    PF_CALL(mkstemp, tmpl);
}
int qvtl_pf_flock(int fd, int op)
{
    PF_CALL(flock, fd, op);
}
void *qvtl_pf_opendir(const char *path)
{
    PF_CALL(opendir, path);
}
int qvtl_pf_readdir(void *dir, qvt_platform_dirent_t *ent)
{
    PF_CALL(readdir, dir, ent);
}
int qvtl_pf_closedir(void *dir)
{
    PF_CALL(closedir, dir);
}
int qvtl_pf_socket(int domain, int type, int protocol)
{
    PF_CALL(socket, domain, type, protocol);
}
int qvtl_pf_bind(int fd, const struct sockaddr *addr, socklen_t len)
{
    PF_CALL(bind, fd, addr, len);
}
int qvtl_pf_setsockopt(int fd, int level, int name, const void *val, socklen_t len)
{
    PF_CALL(setsockopt, fd, level, name, val, len);
}
ssize_t qvtl_pf_sendto(int fd, const void *buf, size_t len, int flags, const struct sockaddr *to,
                       socklen_t tolen)
{
    PF_CALL(sendto, fd, buf, len, flags, to, tolen);
}
ssize_t qvtl_pf_recvfrom(int fd, void *buf, size_t len, int flags, struct sockaddr *from,
                         socklen_t *fromlen)
{
    PF_CALL(recvfrom, fd, buf, len, flags, from, fromlen);
}
int qvtl_pf_poll_in(int fd, int timeout_ms)
{
    PF_CALL(poll_in, fd, timeout_ms);
}
int qvtl_pf_gethostname(char *buf, size_t len)
{
    PF_CALL(gethostname, buf, len);
}
int qvtl_pf_sleep(unsigned int seconds)
{
    PF_CALL(sleep, seconds);
}
int qvtl_pf_clock_gettime(clockid_t clk, struct timespec *ts)
{
    PF_CALL(clock_gettime, clk, ts);
}

// Entries added after the first layout: absent from an older table.
#define PF_CALL_LATER(name, ...)                                                                   \
    qvtl_platform_context &c = ctx();                                                              \
    if (c.ops->size < offsetof(qvt_platform_ops_t, name) + sizeof c.ops->name || !c.ops->name) {   \
        errno = ENOSYS;                                                                            \
        return -1;                                                                                 \
    }                                                                                              \
    return c.ops->name(c.self, ##__VA_ARGS__)

// With a table that ends before this entry, or holds null for it, the call gives -1 and ENOSYS.
// The size is compared first because reading the slot of a shorter table would run past its end.
int qvtl_pf_fchmod(int fd, mode_t mode)
{
    PF_CALL_LATER(fchmod, fd, mode);
}
int qvtl_pf_fchown(int fd, uid_t uid, gid_t gid)
{
    PF_CALL_LATER(fchown, fd, uid, gid);
}
int qvtl_pf_poll(struct pollfd *fds, nfds_t nfds, int timeout_ms)
{
    PF_CALL_LATER(poll, fds, nfds, timeout_ms);
}

// Returns 0 only when all `len` bytes are written, at once for length 0. After -1 an unknown part
// of the data may already be in the file.
int qvtl_pf_write_all(int fd, const void *buf, size_t len)
{
    const char *p = static_cast<const char *>(buf);
    size_t done = 0;
    while (done < len) {
        ssize_t n = qvtl_pf_write(fd, p + done, len - done);
        // Interrupted before any byte was taken, so the same range is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure; retrying it could loop forever.
        if (n <= 0)
            return -1;
        // If the first write of 100 bytes takes 60, the next one starts at byte 60 with 40 left.
        done += (size_t)n;
    }
    return 0;
}

int qvtl_pf_mount_debugfs(void)
{
    qvtl_platform_context &c = ctx();
    // An exact text comparison: a null or empty root was already stored as "/", while any other
    // spelling counts as a different root.
    if (c.root != "/")
        return 0;  // a simulated or staged root never mounts anything on the host
    return c.ops->mount_debugfs(c.self);
}

const char *qvtl_pf_root(void)
{
    // The pointer refers to the context's own string, so it must not be used after the platform is
    // detached or selected anew.
    return ctx().root.c_str();
}

// Detaches the platform instance and returns the context to its first-use
// state; returns the platform library's handle, which the context no longer
// holds (null when none was loaded).
static void *detach_platform(void)
{
    // Taken directly, because ctx() would first attach a platform that nobody has used yet.
    qvtl_platform_context &c = qvtl_ctx().platform;
    // Keeps a first-use attach from running at the same time. Calls already inside the table hold
    // no lock, so none may be in progress.
    std::lock_guard<std::mutex> guard(c.attach_mutex);
    // After a failed attach the instance is null, so there is nothing to detach.
    if (c.attached.load() && c.self && c.ops->detach)
        c.ops->detach(c.self);
    // Taken out before the fields are cleared, so that the caller alone decides whether to unload
    // it.
    void *library = c.library;
    c.library = nullptr;
    c.self = nullptr;
    c.ops = nullptr;
    c.root = "/";
    c.load_errno = 0;
    // Cleared last; the next platform call then attaches from the environment again.
    c.attached.store(false);
    return library;
}

void qvtl_platform_detach(void)
{
    // The library stays loaded: code from it may still be referenced by
    // descriptors or function pointers the caller holds.
    detach_platform();
}

// Unlike qvtl_platform_detach this unloads the library, so no function pointer or other code from
// it may be used afterwards.
void qvtl_platform_release(void)
{
    // Unloading comes after the detach, whose code lives in the library.
    if (void *library = detach_platform())
        dlclose(library);
}

int qvtl_platform_select(const char *root, const char *library)
{
    // Attaches the environment's platform first if there is none yet. This marks the context as
    // attached; without it the next call would attach from the environment and replace the
    // selection made here.
    qvtl_platform_context &c = ctx();
    // No lock is held while table and instance are exchanged, so no other thread may be making
    // platform calls.
    if (c.self && c.ops->detach)
        c.ops->detach(c.self);
    c.self = nullptr;
    // The previous library stays loaded: code from it may still be referenced
    // by descriptors or function pointers the caller holds.
    return attach(c, root, library);
}
