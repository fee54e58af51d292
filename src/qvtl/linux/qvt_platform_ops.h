/*
 * The platform operations table: every access of the adapter access library
 * to the host (sysfs, device nodes, debugfs, sockets, the configuration file,
 * time) goes through one of these entries. The default table makes the real
 * system calls; a platform library named by QVT_PLATFORM supplies its own
 * table through the exported entry QVT_PLATFORM_ENTRY.
 *
 * Contract for every entry: the result is that of the system call it stands
 * for; on failure it returns -1 (or NULL) and sets errno. Paths are the plain
 * platform paths ("/dev/qvt", "/etc/qvt.conf"); the table applies the platform
 * root it was attached to when it touches the system.
 */
#ifndef QVT_PLATFORM_OPS_H
#define QVT_PLATFORM_OPS_H

#include <stddef.h>
#include <poll.h>
#include <stdint.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QVT_PLATFORM_ABI 1
#define QVT_PLATFORM_ENTRY "qvt_platform_get_ops"

/* One directory entry as the directory reads return it. */
typedef struct qvt_platform_dirent {
    char name[256];
    unsigned char type; /* DT_* value, DT_UNKNOWN when not known */
} qvt_platform_dirent_t;

/* Entries added later start out NULL in C++, so that a table written for the
 * first layout still compiles whole. */
#ifdef __cplusplus
#define QVT_PLATFORM_LATER = nullptr
#else
#define QVT_PLATFORM_LATER
#endif

typedef struct qvt_platform_ops {
    uint32_t abi;  /* QVT_PLATFORM_ABI */
    uint32_t size; /* sizeof(struct qvt_platform_ops) */

    /* Per-root instance: returns the state every other entry receives as
     * `self`, or NULL with errno set. */
    void *(*attach)(const char *root);
    void (*detach)(void *self);

    /* Files and devices. */
    int (*open)(void *self, const char *path, int flags, mode_t mode);
    int (*close)(void *self, int fd);
    int (*ioctl)(void *self, int fd, unsigned long request, void *arg);
    ssize_t (*read)(void *self, int fd, void *buf, size_t len);
    ssize_t (*write)(void *self, int fd, const void *buf, size_t len);
    off_t (*lseek)(void *self, int fd, off_t off, int whence);
    int (*stat)(void *self, const char *path, struct stat *st);
    int (*fstat)(void *self, int fd, struct stat *st);
    ssize_t (*readlink)(void *self, const char *path, char *buf, size_t len);
    int (*unlink)(void *self, const char *path);
    int (*rename)(void *self, const char *from, const char *to);
    int (*fsync)(void *self, int fd);
    /* Like mkstemp(3): `tmpl` is a plain path ending in XXXXXX, rewritten
     * in place to the plain path of the file created (mode 0600). */
    int (*mkstemp)(void *self, char *tmpl);
    int (*flock)(void *self, int fd, int op);

    /* Directory reads: opendir gives a handle, readdir returns 1 with an
     * entry, 0 at the end, -1 on error. */
    void *(*opendir)(void *self, const char *path);
    int (*readdir)(void *self, void *dir, qvt_platform_dirent_t *ent);
    int (*closedir)(void *self, void *dir);

    /* Netlink and ethtool sockets. */
    int (*socket)(void *self, int domain, int type, int protocol);
    int (*bind)(void *self, int fd, const struct sockaddr *addr, socklen_t len);
    int (*setsockopt)(void *self, int fd, int level, int name, const void *val, socklen_t len);
    ssize_t (*sendto)(void *self, int fd, const void *buf, size_t len, int flags,
                      const struct sockaddr *to, socklen_t tolen);
    ssize_t (*recvfrom)(void *self, int fd, void *buf, size_t len, int flags, struct sockaddr *from,
                        socklen_t *fromlen);
    int (*poll_in)(void *self, int fd, int timeout_ms); /* 1 readable, 0 timeout */

    /* Host. */
    int (*gethostname)(void *self, char *buf, size_t len);
    /* Mounts debugfs on /sys/kernel/debug/; callers run it only on the real
     * root "/". */
    int (*mount_debugfs)(void *self);
    int (*sleep)(void *self, unsigned int seconds);
    int (*clock_gettime)(void *self, clockid_t clk, struct timespec *ts);

    /* Entries added after the first layout. A table whose `size` ends before
     * one of them, or that leaves one NULL, does not offer it: the library
     * then gets -1 with errno ENOSYS. */
    int (*fchmod)(void *self, int fd, mode_t mode) QVT_PLATFORM_LATER;
    int (*fchown)(void *self, int fd, uid_t uid, gid_t gid) QVT_PLATFORM_LATER;
    /* Like poll(2) over several descriptors (an event socket and a wake-up
     * descriptor): the number ready, 0 on timeout. */
    int (*poll)(void *self, struct pollfd *fds, nfds_t nfds, int timeout_ms) QVT_PLATFORM_LATER;
} qvt_platform_ops_t;

/* The smallest table a platform library may hand out: the first layout. */
#define QVT_PLATFORM_OPS_MIN_SIZE offsetof(qvt_platform_ops_t, fchmod)

typedef const qvt_platform_ops_t *(*qvt_platform_get_ops_fn)(void);

#ifdef __cplusplus
}
#endif

#endif
