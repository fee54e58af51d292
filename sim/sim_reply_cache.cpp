// Replies of read-only commands, reused until the state changes.
#include "sim_reply_cache.h"

#include <string.h>

#include "sim_hash.h"

namespace qvtsim {

// Answers a repeated request from kept bytes while the caller's generation equals the one they
// were kept under. The key from key_of picks one shard, where both find variants look through
// match and both keep variants store through put. Lookups copy the reply out before releasing the
// shared lock, since put may clear the whole map.
ReplyCache::Key ReplyCache::key_of(uint32_t code, int fn, int transport, const uint8_t *request,
                                   size_t len)
{
    // Requests differ in their header and addresses, near the front; the
    // whole request is compared on a match.
    const size_t kHeadBytes = 64;
    // Two 200-byte requests that differ only at byte 100 get equal keys, so they share one entry
    // and the later one kept replaces the earlier.
    return Key{code, fn, transport, len, hash_bytes(request, len < kHeadBytes ? len : kHeadBytes)};
}

const ReplyCache::Entry *ReplyCache::match(Shard &s, const Key &key, uint64_t generation,
                                           const uint8_t *request)
{
    auto it = s.entries.find(key);
    // Equal keys mean equal lengths, so the kept request has key.len bytes to compare. An entry of
    // another generation stays until put replaces or clears it.
    if (it == s.entries.end() || it->second.generation != generation ||
        memcmp(it->second.request.data(), request, key.len) != 0)
        return nullptr;
    return &it->second;
}

void ReplyCache::put(Shard &s, const Key &key, uint64_t generation, const uint8_t *request,
                     const uint8_t *reply, size_t reply_len, uint32_t status)
{
    // The bound is tested only for a new key, before its size is added: a shard at 1,048,000 bytes
    // still takes a 4,096-byte entry, and the next new key clears it.
    auto it = s.entries.find(key);
    if (it != s.entries.end()) {
        s.bytes -= it->second.request.size() + it->second.reply.size();
    } else if (s.entries.size() >= kMaxEntriesPerShard || s.bytes >= kMaxBytesPerShard) {
        s.entries.clear();  // a bound on memory; replies are made again as asked
        s.bytes = 0;
    }
    Entry &e = s.entries[key];
    e.generation = generation;
    e.request.assign(request, request + key.len);
    e.reply.assign(reply, reply + reply_len);
    e.status = status;
    s.bytes += key.len + reply_len;
}

bool ReplyCache::find(const Key &key, uint64_t generation, uint8_t *payload, uint32_t *status)
{
    Shard &s = shard(key);
    std::shared_lock<ReaderGate> reader(s.mutex);
    const Entry *e = match(s, key, generation, payload);
    if (!e)
        return false;
    // Until here payload held the request that match compares; keep stored key.len reply bytes,
    // the amount copied over it.
    memcpy(payload, e->reply.data(), key.len);
    *status = e->status;
    return true;
}

void ReplyCache::keep(const Key &key, uint64_t generation, const uint8_t *request,
                      const uint8_t *reply, uint32_t status)
{
    Shard &s = shard(key);
    std::unique_lock<ReaderGate> writer(s.mutex);
    put(s, key, generation, request, reply, key.len, status);
}

bool ReplyCache::find_reply(const Key &key, uint64_t generation, const uint8_t *request,
                            std::vector<uint8_t> &reply)
{
    Shard &s = shard(key);
    std::shared_lock<ReaderGate> reader(s.mutex);
    const Entry *e = match(s, key, generation, request);
    if (!e)
        return false;
    reply.assign(e->reply.begin(), e->reply.end());
    return true;
}

void ReplyCache::keep_reply(const Key &key, uint64_t generation, const uint8_t *request,
                            const std::vector<uint8_t> &reply)
{
    Shard &s = shard(key);
    std::unique_lock<ReaderGate> writer(s.mutex);
    put(s, key, generation, request, reply.data(), reply.size(), 0);
}

}  // namespace qvtsim
