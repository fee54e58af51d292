// Pooled descriptors of simulated device nodes.
#include "sim_device_pool.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <cassert>

#include "sim_hash.h"

namespace qvtsim {

namespace {

// Where this thread starts looking in a node's slots, so that threads on
// one node mostly take and put different slots.
size_t first_slot()
{
    // Threads are numbered from 0 in the order of their first call here and wrap at kSlots: with
    // 16 slots, the seventeenth thread starts at slot 0 again. The number only spreads contention,
    // as callers go on to try the other slots.
    static std::atomic<size_t> threads{0};
    static thread_local const size_t first =
        threads.fetch_add(1, std::memory_order_relaxed) % DevicePool::Node::kSlots;
    return first;
}

}  // namespace

DevicePool::DevicePool() : table_(new std::atomic<Node *>[kTableSize]), fds_(new Fd[kMaxFds])
{
    for (size_t i = 0; i < kTableSize; i++)
        table_[i].store(nullptr, std::memory_order_relaxed);
}

DevicePool::~DevicePool()
{
    // Descriptors still handed out are in no slot, so they stay open. No other thread may be using
    // the pool by now.
    for (size_t i = 0; i < kTableSize; i++) {
        Node *n = table_[i].load(std::memory_order_relaxed);
        if (!n)
            continue;
        if (n->marker >= 0)
            ::close(n->marker);
        for (Node::Slot &slot : n->idle)
            if (slot.fd.load(std::memory_order_relaxed) >= 0)
                ::close(slot.fd.load(std::memory_order_relaxed));
        delete n;
    }
}

// Opened read-write for ioctls, with nothing that changes the file.
static bool for_ioctls(int flags)
{
    // O_CLOEXEC is ignored because open_fresh() sets it on every descriptor. O_RDWR | O_NONBLOCK
    // passes, while O_RDONLY or O_RDWR | O_TRUNC does not.
    return (flags & ~(O_NONBLOCK | O_CLOEXEC)) == O_RDWR;
}

bool DevicePool::poolable(NodeKind kind, int flags)
{
    bool device = kind == NodeKind::fc_chr || kind == NodeKind::fc_bsg ||
                  kind == NodeKind::fc_rpt || kind == NodeKind::scsi_sg || kind == NodeKind::eth;
    return device && for_ioctls(flags);
}

size_t DevicePool::hash(const char *path, size_t len, bool nonblock)
{
    // The mode is part of the key, as a descriptor opened without O_NONBLOCK must not serve an
    // open that asked for it.
    const unsigned char mode = nonblock ? 1 : 0;
    uint64_t h = hash_bytes(&mode, 1, hash_bytes(path, len));
    // The table index uses only the low 11 bits (2048 entries), so higher bits are folded into
    // them.
    return (size_t)(h ^ (h >> 29));
}

DevicePool::Node *DevicePool::find(const char *path, int flags)
{
    if (!path || !for_ioctls(flags))
        return nullptr;
    size_t len = strlen(path);
    bool nonblock = (flags & O_NONBLOCK) != 0;
    // Linear probing; the mask wraps the index. Entries are never removed, so the first free one
    // proves that the node was absent. The acquire load makes the fields written by add() visible.
    for (size_t i = hash(path, len, nonblock);; i++) {
        Node *n = table_[i & (kTableSize - 1)].load(std::memory_order_acquire);
        if (!n)
            return nullptr;
        if (n->nonblock == nonblock && n->open.path.size() == len &&
            memcmp(n->open.path.data(), path, len) == 0)
            return n;
    }
}

DevicePool::Node *DevicePool::add(int flags, const OpenNode &open, const char *driver)
{
    assert(poolable(open.kind, flags));
    std::unique_ptr<Node> made(new Node);
    made->open = open;
    made->nonblock = (flags & O_NONBLOCK) != 0;
    made->driver = driver;
    for (Node::Slot &slot : made->idle)
        slot.fd.store(-1, std::memory_order_relaxed);
    for (size_t i = hash(open.path.data(), open.path.size(), made->nonblock);; i++) {
        std::atomic<Node *> &entry = table_[i & (kTableSize - 1)];
        Node *n = entry.load(std::memory_order_acquire);
        if (!n) {
            if (nodes_.load(std::memory_order_relaxed) >= kTableSize / 2)
                return nullptr;  // full: a probe always ends at a free entry
            // Publishes the finished node. On failure `n` becomes the entry that won, which may be
            // the same node or another that collides with it, so it is compared below before
            // probing on.
            if (entry.compare_exchange_strong(n, made.get(), std::memory_order_acq_rel)) {
                nodes_.fetch_add(1, std::memory_order_relaxed);
                return made.release();
            }
        }
        if (n->nonblock == made->nonblock && n->open.path == open.path)
            return n;  // another thread added it first
    }
}

int DevicePool::take_idle(Node &node, uint64_t generation)
{
    size_t first = first_slot();
    for (size_t k = 0; k < Node::kSlots; k++) {
        std::atomic<int> &slot = node.idle[(first + k) % Node::kSlots].fd;
        int fd = slot.load(std::memory_order_relaxed);
        // A lost exchange means another thread took this descriptor, so the search moves on
        // instead of retrying the slot.
        if (fd < 0 || !slot.compare_exchange_strong(fd, -1, std::memory_order_acquire))
            continue;
        idle_.fetch_sub(1, std::memory_order_relaxed);
        if (fds_[fd].generation.load(std::memory_order_relaxed) == generation) {
            fds_[fd].state.store(reinterpret_cast<uintptr_t>(&node) | kHanded,
                                 std::memory_order_relaxed);
            return fd;
        }
        retire(fd);  // opened under an older state
    }
    return -1;
}

int DevicePool::open_fresh(Node &node, const std::string &root, int flags, uint64_t generation)
{
    // Threads that miss together queue here, so the first opens the path and the others can
    // duplicate its marker.
    std::lock_guard<std::mutex> guard(node.marker_mutex);
    if (node.marker >= 0 && node.marker_generation == generation)
        return ::fcntl(node.marker, F_DUPFD_CLOEXEC, 0);
    int fd = ::open((root + node.open.path).c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The marker is a separate descriptor, so the caller may close its own without losing it. If
    // duplication fails, the fresh descriptor is still returned and the next miss tries again.
    int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (kept >= 0) {
        if (node.marker >= 0)
            ::close(node.marker);  // opened under an older generation
        node.marker = kept;
        node.marker_generation = generation;
    }
    return fd;
}

int DevicePool::open(Node &node, const std::string &root, int flags, uint64_t generation,
                     bool *pooled)
{
    *pooled = false;
    int fd = take_idle(node, generation);
    if (fd >= 0) {
        *pooled = true;
        return fd;
    }
    fd = open_fresh(node, root, flags, generation);
    // Numbers from 4096 up have no entry in fds_ and are returned with `*pooled` false.
    if (fd >= 0 && fd < kMaxFds) {
        fds_[fd].generation.store(generation, std::memory_order_relaxed);
        // Stored after the generation, with release, so that a close() that sees the state also
        // sees its generation.
        fds_[fd].state.store(reinterpret_cast<uintptr_t>(&node) | kHanded,
                             std::memory_order_release);
        *pooled = true;
    }
    return fd;
}

int DevicePool::retire(int fd)
{
    // Forgotten before the kernel can hand the number out again.
    fds_[fd].state.store(0, std::memory_order_release);
    return ::close(fd);
}

bool DevicePool::close(int fd, uint64_t generation, int *rc)
{
    if (fd < 0 || fd >= kMaxFds)
        return false;
    uintptr_t s = fds_[fd].state.load(std::memory_order_acquire);
    if (!s)
        return false;
    if (!(s & kHanded)) {
        errno = EBADF;  // waiting idle: the caller closed it already
        *rc = -1;
        return true;
    }
    // Cleared before the descriptor enters a slot: from then on another thread may take it and set
    // the mark again.
    fds_[fd].state.store(s & ~kHanded, std::memory_order_relaxed);  // the caller's alone
    Node &node = *reinterpret_cast<Node *>(s & ~kHanded);
    bool keep = fds_[fd].generation.load(std::memory_order_relaxed) == generation;
    // Room is reserved before the descriptor becomes visible, so a taker's decrement cannot come
    // first. An old count of 31 admits the thirty-second descriptor; 32 is undone.
    if (keep && idle_.fetch_add(1, std::memory_order_relaxed) >= kIdleDescriptors) {
        idle_.fetch_sub(1, std::memory_order_relaxed);
        keep = false;
    }
    if (keep) {
        size_t first = first_slot();
        for (size_t k = 0; k < Node::kSlots; k++) {
            std::atomic<int> &slot = node.idle[(first + k) % Node::kSlots].fd;
            int empty = -1;
            if (slot.load(std::memory_order_relaxed) < 0 &&
                slot.compare_exchange_strong(empty, fd, std::memory_order_release)) {
                *rc = 0;
                return true;
            }
        }
        // Every slot of the node was taken, so the reservation is returned and the descriptor
        // closed.
        idle_.fetch_sub(1, std::memory_order_relaxed);
    }
    *rc = retire(fd);
    return true;
}

const OpenNode *DevicePool::opened(int fd) const
{
    if (fd < 0 || fd >= kMaxFds)
        return nullptr;
    uintptr_t s = fds_[fd].state.load(std::memory_order_acquire);
    // The mask drops the mark from the pointer, whose low bit is free because nodes are aligned.
    // An idle descriptor still yields its node.
    return s ? &reinterpret_cast<const Node *>(s & ~kHanded)->open : nullptr;
}

}  // namespace qvtsim
