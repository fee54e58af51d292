#ifndef QVTSIM_INSTANCE_H
#define QVTSIM_INSTANCE_H

// One simulated platform root as a process sees it: the shared store and the
// descriptors this process opened on simulated device nodes.

#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim_device_pool.h"
#include "sim_open_node.h"
#include "sim_reply_cache.h"
#include "sim_scsi_tree_cache.h"
#include "sim_store.h"

namespace qvtsim {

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
    Instance(const Instance &) = delete;
    Instance &operator=(const Instance &) = delete;

    std::string root;
    Store store;
    ReplyCache replies;
    OpenNodes nodes;

    DevicePool devices;       // descriptors of device nodes opened for their ioctls
    ScsiTreeCache scsi_tree;  // what the SCSI device folders list and stat

    std::string host_path(const char *path) const
    {
        return (path && path[0] == '/') ? root + path : path;
    }
    // The open node of a descriptor (kind `file` when it is not a device).
    OpenNode node(int fd) { return nodes.get(fd); }
};

// The driver ("qvt" or "rzn") whose absence hides `path`, null for none.
const char *driver_of_path(const char *path);
// Whether the state marks `driver` absent.
bool driver_absent(Instance &inst, const char *driver);
// Whether `path` belongs to a driver that the state marks absent.
bool path_of_absent_driver(Instance &inst, const char *path);
// The device kind of a plain path (file for anything else) and its host.
NodeKind device_kind(const std::string &path, int *host);
// Serves an ioctl on a simulated device node: -1 with errno, or 0.
int device_ioctl(Instance &inst, const OpenNode &node, unsigned long request, void *arg);

}  // namespace qvtsim

#endif
