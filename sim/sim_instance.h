#ifndef QVTSIM_INSTANCE_H
#define QVTSIM_INSTANCE_H

// One simulated platform root as a process sees it: the shared store and the
// descriptors this process opened on simulated device nodes.

#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim_reply_cache.h"
#include "sim_store.h"

namespace qvtsim {

enum class NodeKind {
    file,     // a plain file or directory under the root
    fc_chr,   // the FC driver's character device
    fc_ipfc,  // the FC driver's IP-over-FC device
    fc_bsg,   // an FC transport bsg node of one SCSI host or remote port
    fc_rpt,   // a remote port's character node (ELS and CT frames)
    scsi_sg,  // a SCSI generic node of a LUN
    eth,      // the Ethernet driver's device
    netlink,  // a driver event socket
    ethtool,  // a socket for ethtool requests
    special,  // a debugfs or fc_host file the simulated drivers serve
};

struct OpenNode {
    NodeKind kind = NodeKind::file;
    int host = -1;     // SCSI host of a bsg node
    std::string path;  // plain platform path
};

// The open nodes of a process by descriptor, in shards by descriptor number,
// so that commands on different descriptors do not wait for one another.
class OpenNodes {
public:
    // Records the node of a new descriptor.
    void set(int fd, OpenNode node);
    // The node of a descriptor (kind `file` when none is recorded).
    OpenNode get(int fd);
    // Forgets a descriptor's node; returns it (kind `file` when none).
    OpenNode take(int fd);
    // Sets the path of a recorded node; nothing when there is none.
    void set_path(int fd, const std::string &path);

private:
    static const size_t kShards = 16;
    struct alignas(64) Shard {
        std::mutex mutex;
        std::unordered_map<int, OpenNode> nodes;
    };
    Shard &shard(int fd) { return shards_[(unsigned)fd % kShards]; }
    Shard shards_[kShards];
};

struct Instance {
    explicit Instance(const std::string &r) : root(r), store(r) {}
    ~Instance()
    {
        for (auto &m : markers)
            ::close(m.second.fd);
        for (auto &d : idle)
            ::close(d.fd);
    }
    Instance(const Instance &) = delete;
    Instance &operator=(const Instance &) = delete;

    std::string root;
    Store store;
    ReplyCache replies;
    OpenNodes nodes;

    // A descriptor of a device node's marker file, kept by this process so
    // that opening the node for a command duplicates it instead of walking
    // the path again; it serves while the state generation it was opened
    // under holds (a new topology may remove or re-create markers).
    struct Marker {
        int fd;
        uint64_t generation;
    };
    std::shared_mutex markers_mutex;
    std::unordered_map<std::string, Marker> markers;  // by path and open flags

    // Descriptors of device nodes the library closed, kept open (node
    // recorded) for the next open of the same node and flags under the same
    // state generation, as a driver's open and close of a device cost no
    // path walk: a command's open and close then cost no system call. A
    // descriptor handed out from here is the caller's alone until it closes
    // it; at most kIdleDescriptors wait here.
    static const size_t kIdleDescriptors = 32;
    struct Reusable {
        std::string key;  // path and open flags, as for markers
        uint64_t generation;
    };
    struct Idle {
        int fd;
        std::string key;
        uint64_t generation;
    };
    std::mutex idle_mutex;
    std::unordered_map<int, Reusable> reusable;  // handed out, kept when closed
    std::vector<Idle> idle;

    std::string host_path(const char *path) const
    {
        return (path && path[0] == '/') ? root + path : path;
    }
    // The open node of a descriptor (kind `file` when it is not a device).
    OpenNode node(int fd) { return nodes.get(fd); }
};

// Whether `path` belongs to a driver that the state marks absent.
bool path_of_absent_driver(Instance &inst, const std::string &path);
// The device kind of a plain path (file for anything else) and its host.
NodeKind device_kind(const std::string &path, int *host);
// Serves an ioctl on a simulated device node: -1 with errno, or 0.
int device_ioctl(Instance &inst, const OpenNode &node, unsigned long request, void *arg);

}  // namespace qvtsim

#endif
