/*
 * The adapter access library's view of the platform. Every host access goes
 * through these calls, which forward to the process's operations table
 * (qvt_platform_ops.h). The table and its platform root are chosen once, at
 * first use: QVT_PLATFORM names a platform library to load, QVT_ROOT the root
 * (default "/"); both are read with secure_getenv.
 *
 * All calls behave as the system calls they are named after: -1 (or NULL)
 * with errno set on failure. Paths are the plain platform paths.
 */
#ifndef QVTL_PLATFORM_H
#define QVTL_PLATFORM_H

#include "qvt_platform_ops.h"

#include <sys/types.h>

/* Files, devices and directories. */
int qvtl_pf_open(const char *path, int flags, mode_t mode = 0);
int qvtl_pf_close(int fd);
int qvtl_pf_ioctl(int fd, unsigned long request, void *arg);
ssize_t qvtl_pf_read(int fd, void *buf, size_t len);
ssize_t qvtl_pf_write(int fd, const void *buf, size_t len);
/* Writes all `len` bytes, going on after partial and interrupted writes.
 * Returns 0, or -1 when a write fails or writes nothing. */
int qvtl_pf_write_all(int fd, const void *buf, size_t len);
off_t qvtl_pf_lseek(int fd, off_t off, int whence);
int qvtl_pf_stat(const char *path, struct stat *st);
int qvtl_pf_fstat(int fd, struct stat *st);
ssize_t qvtl_pf_readlink(const char *path, char *buf, size_t len);
int qvtl_pf_unlink(const char *path);
int qvtl_pf_rename(const char *from, const char *to);
int qvtl_pf_fsync(int fd);
int qvtl_pf_mkstemp(char *tmpl);
int qvtl_pf_flock(int fd, int op);
/* Not offered by every platform library: -1 with ENOSYS there. */
int qvtl_pf_fchmod(int fd, mode_t mode);
int qvtl_pf_fchown(int fd, uid_t uid, gid_t gid);
void *qvtl_pf_opendir(const char *path);
int qvtl_pf_readdir(void *dir, qvt_platform_dirent_t *ent);
int qvtl_pf_closedir(void *dir);

/* Sockets (netlink events, ethtool requests). */
int qvtl_pf_socket(int domain, int type, int protocol);
int qvtl_pf_bind(int fd, const struct sockaddr *addr, socklen_t len);
int qvtl_pf_setsockopt(int fd, int level, int name, const void *val, socklen_t len);
ssize_t qvtl_pf_sendto(int fd, const void *buf, size_t len, int flags, const struct sockaddr *to,
                       socklen_t tolen);
ssize_t qvtl_pf_recvfrom(int fd, void *buf, size_t len, int flags, struct sockaddr *from,
                         socklen_t *fromlen);
int qvtl_pf_poll_in(int fd, int timeout_ms);
/* Not offered by every platform library: -1 with ENOSYS there. */
int qvtl_pf_poll(struct pollfd *fds, nfds_t nfds, int timeout_ms);

/* Host. */
int qvtl_pf_gethostname(char *buf, size_t len);
/* Mounts debugfs, but only when the platform root is "/"; elsewhere 0. */
int qvtl_pf_mount_debugfs(void);
int qvtl_pf_sleep(unsigned int seconds);
int qvtl_pf_clock_gettime(clockid_t clk, struct timespec *ts);

/* The platform root in use ("/" on a real host). */
const char *qvtl_pf_root(void);

/*
 * Replaces the process's platform: `root` (NULL: "/") and the platform
 * library `library` (NULL: the real system). Returns 0, or -1 with errno when
 * the library cannot be loaded (the platform then fails every call). Meant
 * for tests and tools; must not run while other threads use the library.
 */
int qvtl_platform_select(const char *root, const char *library);

/* Detaches the platform; the next call chooses it again from QVT_ROOT and
 * QVT_PLATFORM. For tests; must not run while other threads use the library. */
void qvtl_platform_detach(void);

/* Detaches the platform and unloads the platform library it came from, so
 * that nothing of it is kept; the next call attaches afresh from QVT_ROOT and
 * QVT_PLATFORM. For the unload of a library that carries this one: nothing of
 * the library may run meanwhile or hold a descriptor or pointer of the
 * platform library afterwards. */
void qvtl_platform_release(void);

/* The operations table of the real system (root applied by the table). */
const qvt_platform_ops_t *qvtl_platform_system_ops(void);

#endif
