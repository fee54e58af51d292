// What the simulated SCSI device folders list and stat, kept while the tree
// holds.
#include "sim_scsi_tree_cache.h"

#include <errno.h>
#include <string.h>

#include <mutex>

namespace qvtsim {

// Remembers the outcomes of listings, status calls and link reads by path, each with the stamp it
// was read under. The find and keep overloads fix the outcome type, and find_in and keep_in then
// work on the map that entries selects in the path's shard. The keep overloads decide what is
// stored; find serves whatever has an equal stamp.
bool ScsiTreeCache::kept(const char *path)
{
    static const char kFolder[] = "/sys/class/scsi_device";
    const size_t n = sizeof kFolder - 1;
    // The prefix must end at a folder boundary: /sys/class/scsi_device/x passes,
    // /sys/class/scsi_device2 does not.
    if (!path || strncmp(path, kFolder, n) != 0 || (path[n] != '\0' && path[n] != '/'))
        return false;
    // A path that climbs back out is another folder.
    return !strstr(path + n, "/..") && !strstr(path + n, "/./");
}

// The specializations of entries must precede the find and keep overloads, whose calls instantiate
// the templates that use them.
template <>
std::unordered_map<std::string, ScsiTreeCache::Entry<ScsiTreeCache::Listed>> &
ScsiTreeCache::entries<ScsiTreeCache::Listed>(Shard &s)
{
    return s.listed;
}

template <>
std::unordered_map<std::string, ScsiTreeCache::Entry<ScsiTreeCache::Status>> &
ScsiTreeCache::entries<ScsiTreeCache::Status>(Shard &s)
{
    return s.status;
}

template <>
std::unordered_map<std::string, ScsiTreeCache::Entry<ScsiTreeCache::Linked>> &
ScsiTreeCache::entries<ScsiTreeCache::Linked>(Shard &s)
{
    return s.linked;
}

template <class Outcome>
bool ScsiTreeCache::find_in(const std::string &path, const Stamp &stamp, Outcome &out)
{
    Shard &s = shard(path);
    std::shared_lock<ReaderGate> reader(s.mutex);
    auto &kept = entries<Outcome>(s);
    auto it = kept.find(path);
    if (it == kept.end() || !(it->second.stamp == stamp))
        return false;
    // Copied under the shared lock, as keep_in may clear the map; for a listing only the shared
    // pointer is copied, not the entries.
    out = it->second.outcome;
    return true;
}

template <class Outcome>
void ScsiTreeCache::keep_in(const std::string &path, const Stamp &stamp, const Outcome &outcome)
{
    Shard &s = shard(path);
    std::unique_lock<ReaderGate> writer(s.mutex);
    auto &kept = entries<Outcome>(s);
    // With 256 listings kept, a 257th path empties the shard's listings but not its other two
    // maps; renewing a kept path drops nothing.
    if (kept.size() >= kMaxEntriesPerShard && !kept.count(path))
        kept.clear();  // a bound on memory; outcomes are read again as asked
    kept[path] = Entry<Outcome>{stamp, outcome};
}

bool ScsiTreeCache::find(const std::string &path, const Stamp &stamp, Listed &out)
{
    return find_in(path, stamp, out);
}

bool ScsiTreeCache::find(const std::string &path, const Stamp &stamp, Status &out)
{
    return find_in(path, stamp, out);
}

bool ScsiTreeCache::find(const std::string &path, const Stamp &stamp, Linked &out)
{
    return find_in(path, stamp, out);
}

void ScsiTreeCache::keep(const std::string &path, const Stamp &stamp, const Listed &outcome)
{
    if (outcome.entries || outcome.err == ENOENT || outcome.err == ENOTDIR)
        keep_in(path, stamp, outcome);
}

void ScsiTreeCache::keep(const std::string &path, const Stamp &stamp, const Status &outcome)
{
    // st is looked at only when err is 0, as a failed call leaves no mode to test.
    if (outcome.err ? outcome.err == ENOENT || outcome.err == ENOTDIR : S_ISDIR(outcome.st.st_mode))
        keep_in(path, stamp, outcome);
}

void ScsiTreeCache::keep(const std::string &path, const Stamp &stamp, const Linked &outcome)
{
    // EINVAL is what readlink reports for a path that is no link.
    if (!outcome.err || outcome.err == ENOENT || outcome.err == ENOTDIR || outcome.err == EINVAL)
        keep_in(path, stamp, outcome);
}

}  // namespace qvtsim
