#ifndef QVTSIM_HASH_H
#define QVTSIM_HASH_H

// The simulator's one hash of bytes, for its in-process tables: eight bytes
// at a time (a multiply and a shift each), FNV-1a over the last few.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qvtsim {

const uint64_t kHashStart = 1469598103934665603ull;

// Hashes `len` bytes onto `h` (kHashStart for a fresh hash).
inline uint64_t hash_bytes(const void *data, size_t len, uint64_t h = kHashStart)
{
    const unsigned char *p = static_cast<const unsigned char *>(data);
    for (; len >= 8; p += 8, len -= 8) {
        uint64_t w;
        memcpy(&w, p, 8);
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    for (; len; p++, len--)
        h = (h ^ *p) * 1099511628211ull;
    return h;
}

}  // namespace qvtsim

#endif
