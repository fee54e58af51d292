#ifndef QVTSIM_DEVICE_POOL_H
#define QVTSIM_DEVICE_POOL_H

// The descriptors a process opens on simulated device nodes for their
// ioctls, kept so that a command's open and close cost no system call, as a
// driver's open and close of a device cost no path walk. Threads that open
// and close nodes at once never wait for one another: nodes are found in a
// table that only grows, and a node's closed descriptors wait in slots that
// an open takes by compare-and-swap.
//
// Per node opened read-write (path and O_NONBLOCK): a marker descriptor
// opened under a state generation, duplicated while that generation holds
// (a new topology may remove or re-create markers), and the descriptors the
// library closed, handed out again to the next open under the generation
// they were opened under. A descriptor handed out is the caller's alone
// until it closes it; at most kIdleDescriptors wait in the whole process,
// and a node never keeps more than the number of its descriptors that were
// open at once.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "sim_open_node.h"

namespace qvtsim {

class DevicePool {
public:
    static const size_t kIdleDescriptors = 32;

    // One device node and open mode; lives as long as the pool.
    struct Node {
        OpenNode open;       // what a command on its descriptors addresses
        bool nonblock;       // opened with O_NONBLOCK
        const char *driver;  // the driver whose absence hides it, or null

        // Closed descriptors, -1 for none; a slot to a cache line, as each
        // thread mostly puts and takes its own.
        static const size_t kSlots = 16;
        struct alignas(64) Slot {
            std::atomic<int> fd;
        };
        Slot idle[kSlots];

        std::mutex marker_mutex;  // the slow path: no idle descriptor
        int marker = -1;
        uint64_t marker_generation = 0;
    };

    DevicePool();
    ~DevicePool();  // closes the markers and the idle descriptors
    DevicePool(const DevicePool &) = delete;
    DevicePool &operator=(const DevicePool &) = delete;

    // Whether an open of a node of `kind` with `flags` may be pooled: a
    // simulated device opened read-write for its ioctls, with nothing that
    // changes the file.
    static bool poolable(NodeKind kind, int flags);

    // The node of `path` opened with `flags`, null when none was added.
    Node *find(const char *path, int flags);
    // Adds the node of `open.path` opened with `flags` (poolable), or finds
    // the one another thread added; null when the table is full.
    Node *add(int flags, const OpenNode &open, const char *driver);

    // A descriptor of `node` for a command under state `generation`: an
    // idle one opened under it, else a duplicate of the marker, else a fresh
    // open of `root` + path. -1 with errno as open(2) sets it. `*pooled`
    // tells whether the descriptor is recorded here (else the caller records
    // its node).
    int open(Node &node, const std::string &root, int flags, uint64_t generation, bool *pooled);

    // Closes a descriptor handed out by open(): kept idle when there is
    // room and `generation` still holds, else closed. False when `fd` is no
    // pooled descriptor (the caller closes it); true with `*rc` the close's
    // result otherwise (-1 with EBADF for a descriptor already closed).
    bool close(int fd, uint64_t generation, int *rc);

    // The node of a pooled descriptor, null for any other.
    const OpenNode *opened(int fd) const;

private:
    // A descriptor's state: its node with kHanded set while the caller has
    // it, the node alone while it waits idle, 0 when it is not pooled.
    static const uintptr_t kHanded = 1;
    struct alignas(64) Fd {  // a cache line each: threads hold neighbouring numbers
        std::atomic<uintptr_t> state{0};
        std::atomic<uint64_t> generation{0};
    };
    static const int kMaxFds = 4096;
    static const size_t kTableSize = 2048;  // a power of two; at most half in use

    static size_t hash(const char *path, size_t len, bool nonblock);
    int take_idle(Node &node, uint64_t generation);
    int open_fresh(Node &node, const std::string &root, int flags, uint64_t generation);
    int retire(int fd);  // closes a descriptor that leaves the pool: close(2)'s result

    std::unique_ptr<std::atomic<Node *>[]> table_;
    std::atomic<size_t> nodes_{0};
    std::unique_ptr<Fd[]> fds_;
    alignas(64) std::atomic<size_t> idle_{0};  // descriptors waiting in any node's slots
};

}  // namespace qvtsim

#endif
