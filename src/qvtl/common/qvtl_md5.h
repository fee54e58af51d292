#ifndef QVTL_MD5_H
#define QVTL_MD5_H

// The MD5 message digest (RFC 1321), used to check the control file of a
// boot-code package against the digest the package carries.

#include <cstddef>
#include <cstdint>

struct MD5Context {
    uint32_t buf[4];   // state words A, B, C, D
    uint32_t bits[2];  // message length in bits, low word first
    uint8_t in[64];    // the block being filled
};

void MD5Init(MD5Context *ctx);
void MD5Update(MD5Context *ctx, const uint8_t *data, size_t len);
// Writes the 16-byte digest and wipes the context.
void MD5Final(uint8_t digest[16], MD5Context *ctx);

// Writes the digest of `len` bytes at `data` as 32 lower-case hex digits and
// a terminating NUL into `out` (33 bytes).
void qvtl_compute_md5_hash(const uint8_t *data, size_t len, char out[33]);

#endif  // QVTL_MD5_H
