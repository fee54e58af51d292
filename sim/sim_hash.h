#ifndef QVTSIM_HASH_H
#define QVTSIM_HASH_H

// The simulator's one hash of bytes (FNV-1a, 64 bits), for its in-process
// tables.

#include <cstddef>
#include <cstdint>

namespace qvtsim {

const uint64_t kHashStart = 1469598103934665603ull;

// Hashes `len` bytes onto `h` (kHashStart for a fresh hash).
inline uint64_t hash_bytes(const void *data, size_t len, uint64_t h = kHashStart)
{
    const unsigned char *p = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < len; i++)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

}  // namespace qvtsim

#endif
