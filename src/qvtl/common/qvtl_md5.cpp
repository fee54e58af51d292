// MD5 as RFC 1321 defines it: 64-byte blocks, four rounds of sixteen steps.
#include "qvtl_md5.h"

#include <cstring>

namespace {

// Computes an MD5 digest piece by piece and can deliver it as 32 hex digits. MD5Init sets the
// starting state, MD5Update gathers input in ctx->in and has transform mix each full block into
// ctx->buf, and MD5Final pads, appends the length and writes the digest. The calls must come in
// that order: the fill level of the block is not stored but derived from ctx->bits.
// qvtl_compute_md5_hash runs the whole sequence on a context of its own.
inline uint32_t rotl(uint32_t x, int c)
{
    return (x << c) | (x >> (32 - c));
}

// Built byte by byte, so neither the host's byte order nor the alignment of p matters. The casts
// come before the shifts because a top byte of 0x80 or more would otherwise reach the sign bit of
// an int.
inline uint32_t le32(const uint8_t *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Per-step shift amounts and the sine-derived constants of the RFC.
const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

void transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t m[16];
    for (int i = 0; i < 16; i++)
        m[i] = le32(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; i++) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Each round visits the sixteen words in another order; here i = 16, 17, 18 picks
            // words 1, 6, 11.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // The sums wrap modulo 2^32, as the algorithm needs. Shifts run from 4 to 23, so rotl
        // never shifts by 32.
        uint32_t next = b + rotl(a + f + kSine[i] + m[g], kShift[i]);
        // Moved from d upwards so that each variable is copied before it is overwritten.
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Added to the old state, not stored over it: this chains the blocks together.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void MD5Init(MD5Context *ctx)
{
    ctx->buf[0] = 0x67452301;
    ctx->buf[1] = 0xefcdab89;
    ctx->buf[2] = 0x98badcfe;
    ctx->buf[3] = 0x10325476;
    ctx->bits[0] = ctx->bits[1] = 0;
}

void MD5Update(MD5Context *ctx, const uint8_t *data, size_t len)
{
    // Must be read before bits is updated. After 70 bytes bits[0] is 560, and 560 >> 3 & 63 gives
    // 6 bytes waiting in the block.
    size_t used = (ctx->bits[0] >> 3) & 0x3f;
    // Joined to 64 bits so that a carry out of the low word reaches the high one.
    uint64_t total = ((uint64_t)ctx->bits[1] << 32 | ctx->bits[0]) + ((uint64_t)len << 3);
    ctx->bits[0] = (uint32_t)total;
    ctx->bits[1] = (uint32_t)(total >> 32);
    while (len > 0) {
        size_t take = 64 - used < len ? 64 - used : len;
        memcpy(ctx->in + used, data, take);
        used += take;
        data += take;
        len -= take;
        if (used == 64) {
            transform(ctx->buf, ctx->in);
            used = 0;
        }
    }
}

void MD5Final(uint8_t digest[16], MD5Context *ctx)
{
    uint8_t length[8];
    // Saved before padding, since the MD5Update calls below count their own bytes into bits.
    for (int i = 0; i < 4; i++) {
        length[i] = (uint8_t)(ctx->bits[0] >> (8 * i));
        length[4 + i] = (uint8_t)(ctx->bits[1] >> (8 * i));
    }
    size_t used = (ctx->bits[0] >> 3) & 0x3f;
    static const uint8_t kPad[64] = {0x80};
    // Pads to byte 56 of a block, leaving room for the length. With 3 bytes used it adds 53; with
    // 60 used it adds 60 and spills into a further block. The count stays within 1 to 64, the size
    // of kPad.
    MD5Update(ctx, kPad, used < 56 ? 56 - used : 120 - used);
    // These 8 bytes fill the block exactly, which triggers the last transform.
    MD5Update(ctx, length, 8);
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 4; k++)
            digest[4 * i + k] = (uint8_t)(ctx->buf[i] >> (8 * k));
    memset(ctx, 0, sizeof *ctx);
}

void qvtl_compute_md5_hash(const uint8_t *data, size_t len, char out[33])
{
    static const char kHex[] = "0123456789abcdef";
    MD5Context ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, data, len);
    uint8_t digest[16];
    MD5Final(digest, &ctx);
    for (int i = 0; i < 16; i++) {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0x0f];
    }
    out[32] = '\0';
}
