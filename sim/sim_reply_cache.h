#ifndef QVTSIM_REPLY_CACHE_H
#define QVTSIM_REPLY_CACHE_H

// Replies of read-only commands, kept per process for as long as the state
// generation they were made under holds. A repeated query (the same code,
// function, transport and payload bytes) gets the same bytes without its
// handler running again. Only replies that depended on the state document
// alone are kept (Command::cacheable()).

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "sim_reader_gate.h"

namespace qvtsim {

class ReplyCache {
public:
    struct Key {
        uint32_t code;
        int fn;         // the addressed function (-1: none), or the node of a SCSI LUN
        int transport;  // Transport, or -1 for a SCSI command
        size_t len;     // bytes of the request
        uint64_t head;  // a hash of the request's first bytes, where requests differ
        bool operator==(const Key &o) const
        {
            return code == o.code && fn == o.fn && transport == o.transport && len == o.len &&
                   head == o.head;
        }
    };
    // The key of a request of `len` bytes, so that requests of one command
    // to one function that differ (another remote port, another CDB) are
    // kept side by side.
    static Key key_of(uint32_t code, int fn, int transport, const uint8_t *request, size_t len);

    // Fills `payload` and `status` from a reply made under `generation` for
    // the same request bytes; false when there is none.
    bool find(const Key &key, uint64_t generation, uint8_t *payload, uint32_t *status);
    // Keeps a reply: the request bytes as received and the bytes answered.
    void keep(const Key &key, uint64_t generation, const uint8_t *request, const uint8_t *reply,
              uint32_t status);

    // The same for a request whose reply has a length of its own (`key.len`
    // is the request's): the reply kept for `request` under `generation`
    // into `reply`; false when there is none.
    bool find_reply(const Key &key, uint64_t generation, const uint8_t *request,
                    std::vector<uint8_t> &reply);
    void keep_reply(const Key &key, uint64_t generation, const uint8_t *request,
                    const std::vector<uint8_t> &reply);

private:
    struct Entry {
        uint64_t generation;
        std::vector<uint8_t> request, reply;
        uint32_t status;
    };
    struct Shard;
    // The entry of `key` made under `generation` for `request`, or null;
    // call with the shard's lock held.
    const Entry *match(Shard &s, const Key &key, uint64_t generation, const uint8_t *request);
    // Keeps an entry (under the shard's exclusive lock).
    void put(Shard &s, const Key &key, uint64_t generation, const uint8_t *request,
             const uint8_t *reply, size_t reply_len, uint32_t status);
    struct Hash {
        size_t operator()(const Key &k) const
        {
            return std::hash<uint64_t>()(((uint64_t)k.code << 32) ^ ((uint64_t)k.fn << 8) ^
                                         ((uint64_t)k.transport << 4) ^ k.len ^ k.head);
        }
    };
    // Shards by key, so that a reply kept waits for the lookups of its
    // shard only; lookups run in parallel and share no lock word.
    static const size_t kShards = 16;
    static const size_t kMaxEntriesPerShard = 512;
    static const size_t kMaxBytesPerShard = 1 << 20;
    struct alignas(64) Shard {
        ReaderGate mutex;
        std::unordered_map<Key, Entry, Hash> entries;
        size_t bytes = 0;  // of the requests and replies kept
    };
    Shard &shard(const Key &k) { return shards_[(Hash()(k) >> 7) % kShards]; }
    Shard shards_[kShards];
};

}  // namespace qvtsim

#endif
