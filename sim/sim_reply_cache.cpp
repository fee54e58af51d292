// Replies of read-only commands, reused until the state changes.
#include "sim_reply_cache.h"

#include <string.h>

namespace qvtsim {

bool ReplyCache::find(const Key &key, uint64_t generation, uint8_t *payload, uint32_t *status)
{
    Shard &s = shard(key);
    std::shared_lock<std::shared_mutex> reader(s.mutex);
    auto it = s.entries.find(key);
    if (it == s.entries.end() || it->second.generation != generation ||
        memcmp(it->second.request.data(), payload, key.len) != 0)
        return false;
    memcpy(payload, it->second.reply.data(), key.len);
    *status = it->second.status;
    return true;
}

void ReplyCache::keep(const Key &key, uint64_t generation, const uint8_t *request,
                      const uint8_t *reply, uint32_t status)
{
    Shard &s = shard(key);
    std::unique_lock<std::shared_mutex> writer(s.mutex);
    if (s.entries.size() >= kMaxEntriesPerShard && !s.entries.count(key))
        s.entries.clear();  // a bound on memory; replies are made again as asked
    Entry &e = s.entries[key];
    e.generation = generation;
    e.request.assign(request, request + key.len);
    e.reply.assign(reply, reply + key.len);
    e.status = status;
}

}  // namespace qvtsim
