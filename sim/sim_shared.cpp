// The mapped generation, read counters and journal buffer of a root.
#include "sim_shared.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sim_store.h"

namespace qvtsim {

// Lays out the memory that processes share through one mapped file per root. map must succeed
// before the generation, epoch, journal and counter methods are used, since they follow area_
// without checking it. Field order and sizes are also the file's format, so changing them makes
// existing files read wrongly.
struct SharedArea::Area {
    std::atomic<uint64_t> generation;
    std::atomic<uint64_t> tree_epoch;
    // With the two words above, these fill 64 bytes, so the counters start at offset 64.
    std::atomic<uint64_t> reserved[6];
    std::atomic<uint64_t> counters[kMaxFunctions][kCounterKinds];
    alignas(4096) unsigned char journal[kJournalAreaBytes];
};
// An atomic built on a lock would keep that lock in one process's own memory, where it could not
// hold off the others.
static_assert(std::atomic<uint64_t>::is_always_lock_free, "counters shared between processes");

namespace {

std::string shared_path(const std::string &root)
{
    return state_dir(root) + "/shared";
}

}  // namespace

SharedArea::~SharedArea()
{
    if (area_)
        ::munmap(area_, sizeof(Area));
}

bool SharedArea::map(const std::string &root)
{
    // A second call keeps the first mapping, whatever root it names.
    if (area_)
        return true;
    int fd = ::open(shared_path(root).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A new file grows to its size as zeros: generation 0, no reads.
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 &&
              (st.st_size >= (off_t)sizeof(Area) || ::ftruncate(fd, sizeof(Area)) == 0);
    void *p =
        ok ? ::mmap(nullptr, sizeof(Area), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    // Saved because close may change errno; the mapping itself stays valid after the descriptor is
    // closed.
    int err = errno;
    ::close(fd);
    if (p == MAP_FAILED) {
        errno = err;
        return false;
    }
    area_ = static_cast<Area *>(p);
    return true;
}

uint64_t SharedArea::generation() const
{
    return area_->generation.load(std::memory_order_acquire);
}

void SharedArea::bump_generation()
{
    area_->generation.fetch_add(1, std::memory_order_acq_rel);
}

void *SharedArea::journal_area()
{
    return area_->journal;
}

uint64_t SharedArea::tree_epoch() const
{
    return area_->tree_epoch.load(std::memory_order_acquire);
}

void SharedArea::bump_tree_epoch()
{
    area_->tree_epoch.fetch_add(1, std::memory_order_acq_rel);
}

uint64_t SharedArea::count_read(size_t fn, Counter k)
{
    if (fn >= kMaxFunctions)
        return 0;
    // Gives the count before this read: 0 for the first after a reset, then 1.
    return area_->counters[fn][(size_t)k].fetch_add(1, std::memory_order_relaxed);
}

void SharedArea::reset(size_t fn, Counter k)
{
    if (fn < kMaxFunctions)
        area_->counters[fn][(size_t)k].store(0, std::memory_order_relaxed);
}

void SharedArea::reset_all()
{
    // Cleared one by one, so a read counted meanwhile by another process may remain.
    for (auto &fn : area_->counters)
        for (auto &c : fn)
            c.store(0, std::memory_order_relaxed);
}

}  // namespace qvtsim
