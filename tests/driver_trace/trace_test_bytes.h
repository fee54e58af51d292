// Builders of hand-made trace rings and firmware logs for the decoder tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvttrc_test {

inline void put_le16(std::vector<uint8_t> &b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline void put_le32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void put_be32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = static_cast<uint8_t>(v >> (8 * (3 - i)));
}

inline void put_le64(std::vector<uint8_t> &b, size_t at, uint64_t v)
{
    put_le32(b, at, static_cast<uint32_t>(v));
    put_le32(b, at + 4, static_cast<uint32_t>(v >> 32));
}

// Writes a ring header (head, tail, ntrc, stopped, ticks) at ring_at.
inline void put_ring_header(std::vector<uint8_t> &b, size_t ring_at, uint32_t head, uint32_t tail,
                            uint32_t ntrc, uint32_t stopped = 0, uint32_t ticks = 0)
{
    put_le32(b, ring_at, head);
    put_le32(b, ring_at + 4, tail);
    put_le32(b, ring_at + 8, ntrc);
    put_le32(b, ring_at + 12, stopped);
    put_le32(b, ring_at + 16, ticks);
}

inline uint16_t fileno_of(unsigned module, unsigned file)
{
    return static_cast<uint16_t>(module << 10 | file);
}

// Writes record index of the ring at ring_at; data is the 64-bit view.
inline void put_record(std::vector<uint8_t> &b, size_t ring_at, uint32_t index, uint16_t line,
                       uint16_t fileno, uint32_t timestamp, uint64_t data)
{
    size_t at = ring_at + 32 + static_cast<size_t>(index) * 16;
    put_le16(b, at, line);
    put_le16(b, at + 2, fileno);
    put_le32(b, at + 4, timestamp);
    put_le64(b, at + 8, data);
}

// Reverses the bytes of every 32-bit word in [from, from + len).
inline void swap_words(std::vector<uint8_t> &b, size_t from, size_t len)
{
    for (size_t i = from; i + 4 <= from + len; i += 4) {
        std::swap(b[i], b[i + 3]);
        std::swap(b[i + 1], b[i + 2]);
    }
}

}  // namespace qvttrc_test
