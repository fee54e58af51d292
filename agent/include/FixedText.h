// Text in the fixed-size char fields of driver and inventory records. Such a
// field is normally NUL-terminated but need not be: reading one never runs
// past its end, and filling one always cuts the text to fit and terminates it
// inside the field.
#ifndef AGENT_INCLUDE_FIXEDTEXT_H
#define AGENT_INCLUDE_FIXEDTEXT_H

#include <cassert>
#include <cstddef>
#include <cstring>
#include <string>

// Returns the text of the `width`-byte field at `field`: up to its first NUL
// or the field's end, whichever comes first.
inline std::string agtFieldText(const void *field, size_t width)
{
    const char *s = static_cast<const char *>(field);
    return std::string(s, strnlen(s, width));
}

// The same for a field declared as an array of bytes (char, signed or
// unsigned), whose width the array gives.
template <typename Byte, size_t N>
std::string agtFieldText(const Byte (&field)[N])
{
    static_assert(sizeof(Byte) == 1, "a text field is an array of bytes");
    return agtFieldText(field, N);
}

// Copies the text of the `srcWidth`-byte field at src (up to its first NUL)
// into the `dstSize`-byte field dst, cut to fit and terminated. A null src
// gives "". dstSize must be at least 1.
inline void agtCopyBounded(char *dst, size_t dstSize, const void *src, size_t srcWidth)
{
    assert(dst != nullptr && dstSize >= 1);
    const char *s = static_cast<const char *>(src);
    size_t n = 0;
    if (s != nullptr)
        n = strnlen(s, srcWidth < dstSize - 1 ? srcWidth : dstSize - 1);
    if (n)
        memcpy(dst, s, n);
    dst[n] = '\0';
}

// Fills the `dstSize`-byte field dst with the text of the `srcWidth`-byte
// field at src (up to its first NUL), like a fixed-width record field: a text
// as long as dst fills it wholly and is not terminated inside it, a shorter
// one is terminated. Read such a field only with agtFieldText.
inline void agtFillField(char *dst, size_t dstSize, const void *src, size_t srcWidth)
{
    const char *s = static_cast<const char *>(src);
    size_t n = s != nullptr ? strnlen(s, srcWidth < dstSize ? srcWidth : dstSize) : 0;
    if (n)
        memcpy(dst, s, n);
    if (n < dstSize)
        dst[n] = '\0';
}

// Field to field: copies the text of the byte array src into the byte array
// dst, cut to fit and terminated (agtCopyBounded).
template <typename Dst, size_t N, typename Src, size_t M>
void agtCopyField(Dst (&dst)[N], const Src (&src)[M])
{
    static_assert(sizeof(Dst) == 1 && sizeof(Src) == 1, "text fields are arrays of bytes");
    agtCopyBounded(reinterpret_cast<char *>(dst), N, src, M);
}

// Field to field at full width: a text as wide as dst fills it without a
// terminator (agtFillField).
template <typename Dst, size_t N, typename Src, size_t M>
void agtFillField(Dst (&dst)[N], const Src (&src)[M])
{
    static_assert(sizeof(Dst) == 1 && sizeof(Src) == 1, "text fields are arrays of bytes");
    agtFillField(reinterpret_cast<char *>(dst), N, src, M);
}

// The same into a char array; src is read for at most srcCap bytes.
template <size_t N>
void agtCopyText(char (&dst)[N], const char *src, size_t srcCap = N)
{
    agtCopyBounded(dst, N, src, srcCap);
}

// The same from a string, which may be longer than the field.
template <size_t N>
void agtCopyText(char (&dst)[N], const std::string &src)
{
    agtCopyBounded(dst, N, src.data(), src.size());
}

#endif
