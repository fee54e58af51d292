// Directory listings kept while their directory is unchanged.
#include "sim_listing_cache.h"

#include <mutex>

namespace qvtsim {

namespace {

bool same_time(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// File timestamps come from the coarse clock, on some file systems in whole
// seconds; a change after `taken` is stamped `taken` or later.
const time_t kSettledSeconds = 2;

}  // namespace

bool ListingCache::Entry::matches(uint64_t gen, const struct stat &st) const
{
    return generation == gen && dev == st.st_dev && ino == st.st_ino && nlink == st.st_nlink &&
           size == st.st_size && same_time(mtime, st.st_mtim) && same_time(ctime, st.st_ctim);
}

std::shared_ptr<const Listing> ListingCache::find(const std::string &host_path, uint64_t generation,
                                                  const struct stat &st)
{
    Shard &s = shard(host_path);
    std::shared_lock<std::shared_mutex> reader(s.mutex);
    auto it = s.entries.find(host_path);
    if (it == s.entries.end() || !it->second.matches(generation, st))
        return nullptr;
    return it->second.listing;
}

void ListingCache::keep(const std::string &host_path, uint64_t generation, const struct stat &st,
                        const struct timespec &taken, std::shared_ptr<const Listing> listing)
{
    if (st.st_mtim.tv_sec + kSettledSeconds > taken.tv_sec)
        return;  // a change now could carry the same time
    Shard &s = shard(host_path);
    std::unique_lock<std::shared_mutex> writer(s.mutex);
    if (s.entries.size() >= kMaxEntriesPerShard && !s.entries.count(host_path))
        s.entries.clear();  // a bound on memory; listings are read again as asked
    s.entries[host_path] = Entry{generation, st.st_dev,  st.st_ino,  st.st_nlink,
                                 st.st_size, st.st_mtim, st.st_ctim, std::move(listing)};
}

}  // namespace qvtsim
