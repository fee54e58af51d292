// Explicit little- and big-endian loads from byte buffers, and the word swap
// that puts a ring written in the other byte order into little-endian order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvttrc {

// Returns the little-endian 16-bit value at p.
inline uint16_t load_le16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Returns the little-endian 32-bit value at p.
inline uint32_t load_le32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Returns the little-endian 64-bit value at p.
inline uint64_t load_le64(const uint8_t *p)
{
    return static_cast<uint64_t>(load_le32(p)) | static_cast<uint64_t>(load_le32(p + 4)) << 32;
}

// Returns the big-endian 32-bit value at p.
inline uint32_t load_be32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[3]) | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[0]) << 24;
}

// Reverses the four bytes of each of the first size / 4 words of buf; a
// trailing partial word is left alone.
void swap(uint8_t *buf, size_t size);

}  // namespace qvttrc
