#ifndef QVTSIM_SCSI_TREE_CACHE_H
#define QVTSIM_SCSI_TREE_CACHE_H

// What the simulated SCSI device folders (/sys/class/scsi_device and
// everything below it) list, what a folder's status is and what their links
// hold, kept so that the access library's look at them on every SCSI command
// costs no system call.
// Those folders are the simulator's own: `qvtsim init` lays them out (and
// moves the state generation) and only the devices' delete files and their
// hosts' scan files change them afterwards, each moving the root's tree
// epoch (sim_shared.h) once its change is made. An outcome kept (a listing,
// a folder's status, or the path found missing) serves while the generation
// and the tree epoch it was read under hold, in every process of the root.
// Files in the folders are not kept: their contents may change.

#include <sys/stat.h>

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

class ScsiTreeCache {
public:
    // Whether outcomes for plain path `path` are kept.
    static bool kept(const char *path);

    // When an outcome was read: the state generation and the tree epoch,
    // both taken before it.
    struct Stamp {
        uint64_t generation;
        uint64_t tree;
        bool operator==(const Stamp &o) const
        {
            return generation == o.generation && tree == o.tree;
        }
    };
    // Listing a folder: its entries, or the errno of a missing folder
    // (entries null).
    struct Listed {
        std::shared_ptr<const Listing> entries;
        int err = 0;
    };
    // A path's status: a folder's, or the errno of a missing path.
    struct Status {
        struct stat st;
        int err = 0;
    };
    // What a link holds, or the errno of a path that is no link or missing.
    struct Linked {
        std::string target;
        int err = 0;
    };

    // The outcome kept for `path` under `stamp`; false when none is.
    bool find(const std::string &path, const Stamp &stamp, Listed &out);
    bool find(const std::string &path, const Stamp &stamp, Status &out);
    bool find(const std::string &path, const Stamp &stamp, Linked &out);
    // Keeps the outcome of reading `path` under `stamp`: a listing, a
    // folder's status or a link's target, or the path missing or no link
    // (other failures, and files' status, are read again).
    void keep(const std::string &path, const Stamp &stamp, const Listed &outcome);
    void keep(const std::string &path, const Stamp &stamp, const Status &outcome);
    void keep(const std::string &path, const Stamp &stamp, const Linked &outcome);

private:
    template <class Outcome>
    struct Entry {
        Stamp stamp;
        Outcome outcome;
    };
    static const size_t kShards = 16;
    static const size_t kMaxEntriesPerShard = 256;  // of each kind
    struct alignas(64) Shard {
        ReaderGate mutex;
        std::unordered_map<std::string, Entry<Listed>> listed;
        std::unordered_map<std::string, Entry<Status>> status;
        std::unordered_map<std::string, Entry<Linked>> linked;
    };
    Shard &shard(const std::string &path)
    {
        return shards_[std::hash<std::string>()(path) % kShards];
    }
    template <class Outcome>
    static std::unordered_map<std::string, Entry<Outcome>> &entries(Shard &s);
    template <class Outcome>
    bool find_in(const std::string &path, const Stamp &stamp, Outcome &out);
    template <class Outcome>
    void keep_in(const std::string &path, const Stamp &stamp, const Outcome &outcome);
    Shard shards_[kShards];
};

}  // namespace qvtsim

#endif
