#ifndef QVTSIM_LISTING_CACHE_H
#define QVTSIM_LISTING_CACHE_H

// Listings of the simulated SCSI device folders (/sys/class/scsi_device and
// everything below it), which the access library reads on every SCSI
// command, kept so that listing one again costs no system call. Those
// folders are the simulator's own: `qvtsim init` lays them out (and moves
// the state generation) and only the devices' delete files and their hosts'
// scan files change them afterwards, each moving the root's tree epoch
// (sim_shared.h) once its change is made. A kept listing, or a folder found
// missing, serves while the generation and the tree epoch it was read under
// hold, in every process of the root.

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "qvt_platform_ops.h"
#include "sim_reader_gate.h"

namespace qvtsim {

typedef std::vector<qvt_platform_dirent_t> Listing;

class ListingCache {
public:
    // Whether listings of plain path `path` are kept.
    static bool kept(const char *path);

    // When a listing was read: the state generation and the tree epoch,
    // both taken before it.
    struct Stamp {
        uint64_t generation;
        uint64_t tree;
        bool operator==(const Stamp &o) const
        {
            return generation == o.generation && tree == o.tree;
        }
    };
    // The outcome of listing a folder: its entries, or the errno of a
    // missing folder (entries null).
    struct Outcome {
        std::shared_ptr<const Listing> entries;
        int err = 0;
    };
    // The outcome kept for `path` under `stamp`; false when none is.
    bool find(const std::string &path, const Stamp &stamp, Outcome &out);
    // Keeps the outcome of reading `path` under `stamp` (a missing folder
    // only: other failures are read again).
    void keep(const std::string &path, const Stamp &stamp, const Outcome &outcome);

private:
    struct Entry {
        Stamp stamp;
        Outcome outcome;
    };
    static const size_t kShards = 16;
    static const size_t kMaxEntriesPerShard = 256;
    struct alignas(64) Shard {
        ReaderGate mutex;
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
