#ifndef QVTSIM_LISTING_CACHE_H
#define QVTSIM_LISTING_CACHE_H

// Directory listings a process served, kept so that listing a directory
// again costs one stat(2) instead of an open, reads and a sort. A kept
// listing serves while the state generation it was made under holds (the
// driver directories list in topology order) and the directory's status is
// the one taken before it was read: any entry added, removed or renamed,
// by this process, another one or a test writing the tree directly, moves
// the directory's modification time. A listing is kept only when that time
// lies two seconds or more before the moment its status was taken, so that
// a later change cannot carry the same timestamp.

#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "qvt_platform_ops.h"

namespace qvtsim {

typedef std::vector<qvt_platform_dirent_t> Listing;

class ListingCache {
public:
    // The listing kept for directory `host_path` under `generation` with
    // status `st`; null when there is none.
    std::shared_ptr<const Listing> find(const std::string &host_path, uint64_t generation,
                                        const struct stat &st);
    // Keeps `listing`, read after `st` was taken at `taken` (the coarse
    // real-time clock) under `generation`, when the directory had settled.
    void keep(const std::string &host_path, uint64_t generation, const struct stat &st,
              const struct timespec &taken, std::shared_ptr<const Listing> listing);

private:
    struct Entry {
        uint64_t generation;
        dev_t dev;
        ino_t ino;
        nlink_t nlink;
        off_t size;
        struct timespec mtime, ctime;
        std::shared_ptr<const Listing> listing;
        bool matches(uint64_t generation, const struct stat &st) const;
    };
    static const size_t kShards = 16;
    static const size_t kMaxEntriesPerShard = 256;
    struct alignas(64) Shard {
        std::shared_mutex mutex;
        std::unordered_map<std::string, Entry> entries;
    };
    Shard &shard(const std::string &path)
    {
        return shards_[std::hash<std::string>()(path) % kShards];
    }
    Shard shards_[kShards];
};

}  // namespace qvtsim

#endif
