// Listings of the simulated SCSI device folders, kept while the tree holds.
#include "sim_listing_cache.h"

#include <errno.h>
#include <string.h>

#include <mutex>

namespace qvtsim {

bool ListingCache::kept(const char *path)
{
    static const char kFolder[] = "/sys/class/scsi_device";
    const size_t n = sizeof kFolder - 1;
    if (!path || strncmp(path, kFolder, n) != 0 || (path[n] != '\0' && path[n] != '/'))
        return false;
    // A path that climbs back out is another folder.
    return !strstr(path + n, "/..") && !strstr(path + n, "/./");
}

bool ListingCache::find(const std::string &path, const Stamp &stamp, Outcome &out)
{
    Shard &s = shard(path);
    std::shared_lock<ReaderGate> reader(s.mutex);
    auto it = s.entries.find(path);
    if (it == s.entries.end() || !(it->second.stamp == stamp))
        return false;
    out = it->second.outcome;
    return true;
}

void ListingCache::keep(const std::string &path, const Stamp &stamp, const Outcome &outcome)
{
    if (!outcome.entries && outcome.err != ENOENT && outcome.err != ENOTDIR)
        return;
    Shard &s = shard(path);
    std::unique_lock<ReaderGate> writer(s.mutex);
    if (s.entries.size() >= kMaxEntriesPerShard && !s.entries.count(path))
        s.entries.clear();  // a bound on memory; listings are read again as asked
    s.entries[path] = Entry{stamp, outcome};
}

}  // namespace qvtsim
