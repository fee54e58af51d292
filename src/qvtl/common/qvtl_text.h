// Bounded copies into the fixed-size text fields of records. A source field
// need not be NUL-terminated; the copy always is, inside its buffer.
#ifndef QVTL_TEXT_H
#define QVTL_TEXT_H

#include <cassert>
#include <cstddef>
#include <cstring>

// Copies the text of the `len`-byte field at src (up to its first NUL) into
// the `cap`-byte buffer out, cut to fit and terminated. cap must be at least 1.
inline void qvtl_copy_text(char *out, size_t cap, const void *src, size_t len)
{
    assert(out && src && cap >= 1);  // cap 0 would write the terminator before `out`
    const char *s = static_cast<const char *>(src);
    size_t n = strnlen(s, len < cap - 1 ? len : cap - 1);
    memcpy(out, s, n);
    out[n] = '\0';
}

// The same from one char array into another.
template <size_t N, size_t M>
void qvtl_copy_text(char (&dst)[N], const char (&src)[M])
{
    qvtl_copy_text(dst, N, src, M);
}

#endif  // QVTL_TEXT_H
