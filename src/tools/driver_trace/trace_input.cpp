/*
 * Serves positioned reads from memory or a descriptor; a short count is the only sign that bytes
 * ran out.
 */
#include "trace_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qvttrc {

size_t MemoryTraceInput::read_at(uint64_t offset, uint8_t *buf, size_t len)
{
    if (offset >= len_)
        return 0;
    // The test above keeps this from wrapping: 10 bytes held and offset 8 leave 2.
    size_t n = len_ - static_cast<size_t>(offset);
    if (n > len)
        n = len;
    std::memcpy(buf, data_ + offset, n);
    return n;
}

FdTraceInput::~FdTraceInput()
{
    if (fd_ >= 0)
        close(fd_);
}

uint64_t FdTraceInput::size()
{
    struct stat st;
    if (fstat(fd_, &st) != 0 || st.st_size < 0)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

size_t FdTraceInput::read_at(uint64_t offset, uint8_t *buf, size_t len)
{
    size_t done = 0;
    while (done < len) {
        // Partial reads resume at offset + done, and pread leaves the descriptor's own position
        // unchanged.
        ssize_t n = pread(fd_, buf + done, len - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

}  // namespace qvttrc
