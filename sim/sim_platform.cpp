// The simulator as a platform library: the operations table that the
// adapter access library takes from it. Files under the root are the real
// files there; device nodes are opened marker files whose ioctls the
// simulated drivers serve; driver directories list in topology order.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <linux/netlink.h>
#include <linux/sockios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "qvt_platform_ops.h"
#include "sim_instance.h"
#include "sim_special_files.h"
#include "sim_views.h"

namespace qvtsim {

void OpenNodes::set(int fd, OpenNode node)
{
    Shard &s = shard(fd);
    std::lock_guard<std::mutex> guard(s.mutex);
    s.nodes[fd] = std::move(node);
}

OpenNode OpenNodes::get(int fd)
{
    Shard &s = shard(fd);
    std::lock_guard<std::mutex> guard(s.mutex);
    auto it = s.nodes.find(fd);
    return it == s.nodes.end() ? OpenNode() : it->second;
}

OpenNode OpenNodes::take(int fd)
{
    Shard &s = shard(fd);
    std::lock_guard<std::mutex> guard(s.mutex);
    auto it = s.nodes.find(fd);
    if (it == s.nodes.end())
        return OpenNode();
    OpenNode node = std::move(it->second);
    s.nodes.erase(it);
    return node;
}

void OpenNodes::set_path(int fd, const std::string &path)
{
    Shard &s = shard(fd);
    std::lock_guard<std::mutex> guard(s.mutex);
    auto it = s.nodes.find(fd);
    if (it != s.nodes.end())
        it->second.path = path;
}

namespace {

Instance *as_inst(void *self)
{
    return static_cast<Instance *>(self);
}

// Fails a path call on an absent driver's files as a missing file.
bool hidden(Instance *inst, const char *path)
{
    if (path && path_of_absent_driver(*inst, path)) {
        errno = ENOENT;
        return true;
    }
    return false;
}

// A failure the state forces on a platform call ("fail": {"rename": 5}),
// so tests can watch the library handle it.
bool forced_failure(Instance *inst, const char *op)
{
    int err = 0;
    inst->store.read_state([&](const Json::Value &state) {
        err = member(member(member(state, "control"), "fail"), op).asInt();
    });
    if (err > 0)
        errno = err;
    return err > 0;
}

// The stamp of an outcome for `path` kept in the SCSI tree cache, taken
// before the outcome is read; false when outcomes of `path` are not kept.
bool scsi_tree_stamp(Instance *inst, const char *path, ScsiTreeCache::Stamp *stamp)
{
    SharedArea *shared = ScsiTreeCache::kept(path) ? inst->store.mapped_shared() : nullptr;
    if (!shared)
        return false;
    *stamp = ScsiTreeCache::Stamp{shared->generation(), shared->tree_epoch()};
    return true;
}

void *sim_attach(const char *root)
{
    std::string r = root ? root : "";
    while (r.size() > 1 && r.back() == '/')
        r.pop_back();
    struct stat st;
    if (r.empty() || r == "/" || ::stat(state_path(r).c_str(), &st) != 0) {
        errno = ENOENT;  // not a simulated root: run `qvtsim init --root DIR` first
        return nullptr;
    }
    return new (std::nothrow) Instance(r);
}

void sim_detach(void *self)
{
    delete as_inst(self);
}

// Opens a device node for its ioctls through the process's pool: no system
// call when a descriptor of the node waits idle. -1 with errno as open(2).
int open_device(Instance *inst, DevicePool::Node &node, int flags, SharedArea &shared)
{
    if (node.driver && driver_absent(*inst, node.driver)) {
        errno = ENOENT;
        return -1;
    }
    bool pooled = false;
    int fd = inst->devices.open(node, inst->root, flags, shared.generation(), &pooled);
    if (fd >= 0 && !pooled)
        inst->nodes.set(fd, node.open);
    return fd;
}

int sim_open(void *self, const char *path, int flags, mode_t mode)
{
    Instance *inst = as_inst(self);
    SharedArea *shared = inst->store.mapped_shared();
    if (shared) {
        DevicePool::Node *node = inst->devices.find(path, flags);
        if (node)
            return open_device(inst, *node, flags, *shared);
    }
    if (hidden(inst, path))
        return -1;
    int host = -1;
    std::string plain = path ? path : "";
    NodeKind kind = device_kind(plain, &host);
    if (shared && DevicePool::poolable(kind, flags)) {
        DevicePool::Node *node =
            inst->devices.add(flags, OpenNode{kind, host, plain}, driver_of_path(plain.c_str()));
        if (node)
            return open_device(inst, *node, flags, *shared);
    }
    int fd = ::open(inst->host_path(path).c_str(), flags | O_CLOEXEC, mode);
    if (fd >= 0 && kind == NodeKind::file && is_special_file(plain)) {
        kind = NodeKind::special;
        special_file_opened(*inst, plain, fd);
    }
    if (fd >= 0 && kind != NodeKind::file)
        inst->nodes.set(fd, OpenNode{kind, host, plain});
    return fd;
}

// Where the event socket of netlink port id `port` listens.
std::string event_socket_path(Instance *inst, uint32_t port)
{
    return state_dir(inst->root) + "/nl/" + std::to_string(port);
}

int sim_close(void *self, int fd)
{
    Instance *inst = as_inst(self);
    SharedArea *shared = inst->store.mapped_shared();
    int rc;
    if (shared && inst->devices.close(fd, shared->generation(), &rc))
        return rc;
    OpenNode node = inst->nodes.take(fd);
    // A bound event socket's path goes with it.
    if (node.kind == NodeKind::netlink && node.path.rfind('/', 0) == 0)
        ::unlink(node.path.c_str());
    return ::close(fd);
}

int sim_ioctl(void *self, int fd, unsigned long request, void *arg)
{
    Instance *inst = as_inst(self);
    if (const OpenNode *device = inst->devices.opened(fd))
        return device_ioctl(*inst, *device, request, arg);
    OpenNode node = inst->node(fd);
    if (node.kind == NodeKind::ethtool && request == SIOCETHTOOL)
        return ethtool_ioctl(*inst, arg);
    if (node.kind == NodeKind::file || node.kind == NodeKind::special) {
        if (fcntl(fd, F_GETFD) < 0)
            return -1;  // EBADF
        errno = ENOTTY;
        return -1;
    }
    if (node.kind == NodeKind::ethtool || node.kind == NodeKind::fc_ipfc ||
        node.kind == NodeKind::netlink) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return device_ioctl(*inst, node, request, arg);
}

ssize_t sim_read(void *, int fd, void *buf, size_t len)
{
    return ::read(fd, buf, len);
}
ssize_t sim_write(void *self, int fd, const void *buf, size_t len)
{
    Instance *inst = as_inst(self);
    OpenNode node = inst->node(fd);
    if (node.kind == NodeKind::special)
        return special_file_write(*inst, node.path, fd, buf, len);
    return ::write(fd, buf, len);
}
off_t sim_lseek(void *, int fd, off_t off, int whence)
{
    return ::lseek(fd, off, whence);
}

// A SCSI device folder's status from the process's kept one while the
// state and the tree are unchanged; anything else as it is now.
int sim_stat(void *self, const char *path, struct stat *st)
{
    Instance *inst = as_inst(self);
    if (hidden(inst, path))
        return -1;
    ScsiTreeCache::Stamp stamp;
    if (!scsi_tree_stamp(inst, path, &stamp))
        return ::stat(inst->host_path(path).c_str(), st);
    ScsiTreeCache::Status outcome;
    if (!inst->scsi_tree.find(path, stamp, outcome)) {
        outcome.err = ::stat(inst->host_path(path).c_str(), &outcome.st) == 0 ? 0 : errno;
        inst->scsi_tree.keep(path, stamp, outcome);
    }
    if (outcome.err) {
        errno = outcome.err;
        return -1;
    }
    *st = outcome.st;
    return 0;
}

int sim_fstat(void *, int fd, struct stat *st)
{
    return ::fstat(fd, st);
}

// A link in the SCSI device folders from the process's kept target while
// the state and the tree are unchanged; anything else as it is now.
ssize_t sim_readlink(void *self, const char *path, char *buf, size_t len)
{
    Instance *inst = as_inst(self);
    if (hidden(inst, path))
        return -1;
    ScsiTreeCache::Stamp stamp;
    if (!scsi_tree_stamp(inst, path, &stamp))
        return ::readlink(inst->host_path(path).c_str(), buf, len);
    ScsiTreeCache::Linked outcome;
    if (!inst->scsi_tree.find(path, stamp, outcome)) {
        char target[PATH_MAX];
        ssize_t n = ::readlink(inst->host_path(path).c_str(), target, sizeof target);
        if (n >= (ssize_t)sizeof target)  // too long to keep whole
            return ::readlink(inst->host_path(path).c_str(), buf, len);
        outcome.err = n < 0 ? errno : 0;
        if (n >= 0)
            outcome.target.assign(target, (size_t)n);
        inst->scsi_tree.keep(path, stamp, outcome);
    }
    if (outcome.err) {
        errno = outcome.err;
        return -1;
    }
    size_t n = std::min(len, outcome.target.size());  // truncated as readlink(2) does
    memcpy(buf, outcome.target.data(), n);
    return (ssize_t)n;
}

int sim_unlink(void *self, const char *path)
{
    return ::unlink(as_inst(self)->host_path(path).c_str());
}

int sim_rename(void *self, const char *from, const char *to)
{
    Instance *inst = as_inst(self);
    if (forced_failure(inst, "rename"))
        return -1;
    return ::rename(inst->host_path(from).c_str(), inst->host_path(to).c_str());
}

int sim_fsync(void *self, int fd)
{
    return forced_failure(as_inst(self), "fsync") ? -1 : ::fsync(fd);
}

int sim_mkstemp(void *self, char *tmpl)
{
    if (forced_failure(as_inst(self), "mkstemp"))
        return -1;
    std::string full = as_inst(self)->host_path(tmpl);
    int fd = ::mkostemp(&full[0], O_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t n = strlen(tmpl);
    memcpy(tmpl, full.c_str() + (full.size() - n), n);
    return fd;
}

int sim_flock(void *, int fd, int op)
{
    return ::flock(fd, op);
}

// An open directory: a listing, shared with the process's kept listings.
struct SimDir {
    std::shared_ptr<const Listing> entries;
    size_t next = 0;
};

// Reads the listing of directory `path` (`host` under the root): sorted by
// name, a driver's directory with its functions in topology order first.
// Null with errno when it cannot be read.
std::shared_ptr<const Listing> read_listing(Instance *inst, const std::string &host,
                                            const char *path)
{
    DIR *d = ::opendir(host.c_str());
    if (!d)
        return nullptr;
    Listing all;
    while (struct dirent *e = ::readdir(d)) {
        qvt_platform_dirent_t ent{};
        snprintf(ent.name, sizeof ent.name, "%s", e->d_name);
        ent.type = e->d_type;
        all.push_back(ent);
    }
    ::closedir(d);
    std::sort(all.begin(), all.end(),
              [](const qvt_platform_dirent_t &a, const qvt_platform_dirent_t &b) {
                  return strcmp(a.name, b.name) < 0;
              });
    auto listing = std::make_shared<Listing>();
    std::string p = path ? path : "";
    if (p == "/sys/bus/pci/drivers/qvt" || p == "/sys/bus/pci/drivers/rzn") {
        bool rzn = p.substr(p.size() - 3) == "rzn";
        inst->store.read_state([&](const Json::Value &state) {
            StateView view(state);
            for (size_t i = 0; i < view.function_count(); i++) {
                FunctionView fn = view.function(i);
                if (fn.is_rzn() != rzn)
                    continue;
                auto it = std::find_if(all.begin(), all.end(), [&](const qvt_platform_dirent_t &e) {
                    return fn.pci() == e.name;
                });
                if (it != all.end()) {
                    listing->push_back(*it);
                    all.erase(it);
                }
            }
        });
    }
    listing->insert(listing->end(), all.begin(), all.end());
    return listing;
}

// Lists a directory: a SCSI device folder from the process's kept listing
// while the state and the tree are unchanged, anything else as it is now.
void *sim_opendir(void *self, const char *path)
{
    Instance *inst = as_inst(self);
    if (hidden(inst, path))
        return nullptr;
    ScsiTreeCache::Stamp stamp;
    bool kept = scsi_tree_stamp(inst, path, &stamp);
    ScsiTreeCache::Listed outcome;
    if (!kept || !inst->scsi_tree.find(path, stamp, outcome)) {
        outcome.entries = read_listing(inst, inst->host_path(path), path);
        outcome.err = outcome.entries ? 0 : errno;
        if (kept)
            inst->scsi_tree.keep(path, stamp, outcome);
    }
    if (!outcome.entries) {
        errno = outcome.err;
        return nullptr;
    }
    auto *dir = new (std::nothrow) SimDir{std::move(outcome.entries)};
    if (!dir)
        errno = ENOMEM;
    return dir;
}

int sim_readdir(void *, void *d, qvt_platform_dirent_t *ent)
{
    auto *dir = static_cast<SimDir *>(d);
    if (dir->next >= dir->entries->size())
        return 0;
    *ent = (*dir->entries)[dir->next++];
    return 1;
}

int sim_closedir(void *, void *d)
{
    delete static_cast<SimDir *>(d);
    return 0;
}

// Event and ethtool sockets are real local sockets, so their descriptors are
// real; the simulated drivers serve what is sent on them.
int sim_socket(void *self, int domain, int type, int protocol)
{
    (void)protocol;
    Instance *inst = as_inst(self);
    NodeKind kind = domain == AF_NETLINK ? NodeKind::netlink : NodeKind::ethtool;
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | (type & SOCK_NONBLOCK), 0);
    if (fd < 0)
        return -1;
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    inst->nodes.set(fd, OpenNode{kind, -1, domain == AF_NETLINK ? "netlink" : "ethtool"});
    return fd;
}

// Binds `fd` at the path of port id `port`; a path left by a process that
// is gone is taken over. -1 with EADDRINUSE when a live socket holds it.
int bind_event_port(Instance *inst, int fd, uint32_t port, std::string &path)
{
    struct sockaddr_un un {};
    un.sun_family = AF_UNIX;
    path = event_socket_path(inst, port);
    if (path.size() >= sizeof un.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    snprintf(un.sun_path, sizeof un.sun_path, "%s", path.c_str());
    auto *addr = reinterpret_cast<struct sockaddr *>(&un);
    if (::bind(fd, addr, sizeof un) == 0)
        return 0;
    if (errno != EADDRINUSE)
        return -1;
    int probe = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    bool stale = probe >= 0 && ::connect(probe, addr, sizeof un) != 0 && errno == ECONNREFUSED;
    if (probe >= 0)
        ::close(probe);
    if (!stale) {
        errno = EADDRINUSE;
        return -1;
    }
    ::unlink(path.c_str());
    return ::bind(fd, addr, sizeof un);
}

// An event socket binds as at the kernel: port id 0 gets one assigned (the
// process id first, then others), a nonzero id taken by a live socket gives
// EADDRINUSE. Each listens at its port id's path under the root.
int sim_bind(void *self, int fd, const struct sockaddr *addr, socklen_t len)
{
    Instance *inst = as_inst(self);
    make_dirs(state_dir(inst->root) + "/nl");
    uint32_t port = 0;
    if (addr && len >= (socklen_t)sizeof(struct sockaddr_nl) && addr->sa_family == AF_NETLINK)
        port = reinterpret_cast<const struct sockaddr_nl *>(addr)->nl_pid;
    std::string path;
    int rc = -1;
    if (port != 0) {
        rc = bind_event_port(inst, fd, port, path);
    } else {
        static std::atomic<uint32_t> next{0};
        for (int attempt = 0; attempt < 64 && rc != 0; attempt++) {
            uint32_t candidate = attempt == 0
                                     ? (uint32_t)getpid()
                                     : 0x80000000u | (((uint32_t)getpid() & 0xFFFF) << 12) |
                                           (next.fetch_add(1) & 0xFFF);
            rc = bind_event_port(inst, fd, candidate, path);
            if (rc != 0 && errno != EADDRINUSE)
                break;
        }
    }
    if (rc == 0)
        inst->nodes.set_path(fd, path);
    return rc;
}

int sim_setsockopt(void *, int, int, int, const void *, socklen_t)
{
    return 0;
}

ssize_t sim_sendto(void *, int, const void *, size_t len, int, const struct sockaddr *, socklen_t)
{
    return (ssize_t)len;  // nothing listens on the simulated kernel side
}

// Each datagram starts with its sender's port id (0: the kernel), which
// goes into the netlink source address; the message follows.
ssize_t sim_recvfrom(void *, int fd, void *buf, size_t len, int flags, struct sockaddr *from,
                     socklen_t *fromlen)
{
    std::vector<uint8_t> framed(len + sizeof(uint32_t));
    ssize_t n = ::recv(fd, framed.data(), framed.size(), flags);
    if (n < 0)
        return -1;
    uint32_t sender = 0;
    size_t body = 0;
    if ((size_t)n >= sizeof sender) {
        memcpy(&sender, framed.data(), sizeof sender);
        body = (size_t)n - sizeof sender;
        memcpy(buf, framed.data() + sizeof sender, body);
    }
    if (from && fromlen) {
        struct sockaddr_nl nl {};
        nl.nl_family = AF_NETLINK;
        nl.nl_pid = sender;
        socklen_t room = std::min<socklen_t>(*fromlen, (socklen_t)sizeof nl);
        memcpy(from, &nl, room);
        *fromlen = sizeof nl;
    }
    return (ssize_t)body;
}

int sim_poll_in(void *, int fd, int timeout_ms)
{
    struct pollfd p = {fd, POLLIN, 0};
    int n = ::poll(&p, 1, timeout_ms);
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

int sim_poll(void *, struct pollfd *fds, nfds_t nfds, int timeout_ms)
{
    return ::poll(fds, nfds, timeout_ms);
}

int sim_gethostname(void *self, char *buf, size_t len)
{
    std::string name;
    if (!as_inst(self)->store.read_state(
            [&](const Json::Value &state) { name = member(state, "hostname").asString(); }))
        return -1;
    if (name.size() + 1 > len) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(buf, name.c_str(), name.size() + 1);
    return 0;
}

int sim_mount_debugfs(void *)
{
    return 0;
}  // the tree already has its debugfs

int sim_sleep(void *self, unsigned int seconds)
{
    unsigned ms_per_s = 0;
    as_inst(self)->store.read_state([&](const Json::Value &state) {
        ms_per_s = member(member(state, "control"), "sleep_ms_per_s").asUInt();
    });
    usleep((useconds_t)seconds * ms_per_s * 1000u);
    return 0;
}

int sim_clock_gettime(void *, clockid_t clk, struct timespec *ts)
{
    return ::clock_gettime(clk, ts);
}

const qvt_platform_ops_t g_sim_ops = {
    QVT_PLATFORM_ABI,
    sizeof(qvt_platform_ops_t),
    sim_attach,
    sim_detach,
    sim_open,
    sim_close,
    sim_ioctl,
    sim_read,
    sim_write,
    sim_lseek,
    sim_stat,
    sim_fstat,
    sim_readlink,
    sim_unlink,
    sim_rename,
    sim_fsync,
    sim_mkstemp,
    sim_flock,
    sim_opendir,
    sim_readdir,
    sim_closedir,
    sim_socket,
    sim_bind,
    sim_setsockopt,
    sim_sendto,
    sim_recvfrom,
    sim_poll_in,
    sim_gethostname,
    sim_mount_debugfs,
    sim_sleep,
    sim_clock_gettime,
    nullptr /* fchmod */,
    nullptr /* fchown */,
    sim_poll,
};

}  // namespace

}  // namespace qvtsim

extern "C" __attribute__((visibility("default"))) const qvt_platform_ops_t *
qvt_platform_get_ops(void)
{
    return &qvtsim::g_sim_ops;
}
