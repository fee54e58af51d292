/*
 * Reverses each 4-byte word in place, so 11 22 33 44 becomes 44 33 22 11.
 */
#include "trace_byteorder.h"

#include <utility>

namespace qvttrc {

void swap(uint8_t *buf, size_t size)
{
    for (size_t i = 0; i + 4 <= size; i += 4) {
        std::swap(buf[i], buf[i + 3]);
        std::swap(buf[i + 1], buf[i + 2]);
    }
}

}  // namespace qvttrc
