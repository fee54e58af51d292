// Test fixtures for boot-code packages: a tiny ustar writer, packages in the
// flat and nested shapes with their digest member, and expansion ROMs with a
// legacy and an EFI image.
#ifndef TESTS_QVTL_UPDATE_BOOTPACKAGEFIXTURE_H
#define TESTS_QVTL_UPDATE_BOOTPACKAGEFIXTURE_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qvtl_md5.h"

namespace qvttest {

struct TarEntry {
    std::string name;
    std::string data;
};

// One ustar header block for `name` and `size` (checksum filled in, as tar
// writes it, though the reader ignores it).
inline std::string tarHeader(const std::string &name, size_t size)
{
    std::string h(512, '\0');
    memcpy(&h[0], name.data(), name.size() < 100 ? name.size() : 100);
    memcpy(&h[100], "0000644", 7);
    memcpy(&h[108], "0000000", 7);
    memcpy(&h[116], "0000000", 7);
    char field[16];
    snprintf(field, sizeof field, "%011zo", size);
    memcpy(&h[124], field, 11);
    memcpy(&h[136], "00000000000", 11);
    h[156] = '0';
    memcpy(&h[257], "ustar", 6);
    memcpy(&h[263], "00", 2);
    memset(&h[148], ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : h)
        sum += c;
    snprintf(field, sizeof field, "%06o", sum);
    memcpy(&h[148], field, 7);
    return h;
}

// The members, each padded to 512 bytes, and (with `end`) two zero blocks.
inline std::string tarArchive(const std::vector<TarEntry> &members, bool end = true)
{
    std::string out;
    for (const TarEntry &m : members) {
        out += tarHeader(m.name, m.data.size());
        out += m.data;
        out.append((512 - m.data.size() % 512) % 512, '\0');
    }
    if (end)
        out.append(1024, '\0');
    return out;
}

inline std::string md5Hex(const std::string &data)
{
    char hex[33];
    qvtl_compute_md5_hash(reinterpret_cast<const uint8_t *>(data.data()), data.size(), hex);
    return hex;
}

// A flat package: boot.txt, the digest member, then the images.
inline std::string flatPackage(const std::string &control, const std::vector<TarEntry> &images)
{
    std::vector<TarEntry> members = {{"boot.txt", control},
                                     {"boot.md5", "md5 <hash>" + md5Hex(control) + "\n"}};
    members.insert(members.end(), images.begin(), images.end());
    return tarArchive(members);
}

// A nested package: an inner archive of boot.txt and the images, the digest.
inline std::string nestedPackage(const std::string &control, const std::vector<TarEntry> &images)
{
    std::vector<TarEntry> inner = {{"boot.txt", control}};
    inner.insert(inner.end(), images.begin(), images.end());
    std::string innerTar = tarArchive(inner);
    return tarArchive({{"image.tar", innerTar}, {"image.md5", "<hash>" + md5Hex(innerTar)}});
}

// The byte sum of [p, p + n) modulo 256.
inline uint8_t byteSum(const uint8_t *p, size_t n)
{
    uint8_t s = 0;
    for (size_t i = 0; i < n; i++)
        s = (uint8_t)(s + p[i]);
    return s;
}

// An expansion ROM: a legacy x86 image (1024 bytes, version "3.2.3.0", a
// 32-byte PnP header) and an EFI image (512 bytes, last), both with valid
// checksums and device id 0x1111.
inline std::vector<uint8_t> optionRom()
{
    std::vector<uint8_t> rom(1536, 0);
    auto image = [&](size_t off, size_t units, uint8_t codeType, bool last) {
        uint8_t *p = &rom[off];
        p[0] = 0x55;
        p[1] = 0xAA;
        p[2] = (uint8_t)units;
        p[0x18] = 0x20;  // PCI data structure at 0x20
        memcpy(p + 0x20, "PCIR", 4);
        p[0x20 + 6] = 0x11;
        p[0x20 + 7] = 0x11;
        p[0x20 + 0x10] = (uint8_t)units;
        p[0x20 + 0x14] = codeType;
        p[0x20 + 0x15] = last ? 0x80 : 0;
        if (codeType == 0) {
            p[0x16] = 0x40;  // version text
            memcpy(p + 0x40, "3.2.3.0", 7);
            p[0x1A] = 0x60;  // PnP header
            memcpy(p + 0x60, "$PnP", 4);
            p[0x60 + 5] = 2;
            p[0x60 + 12] = 0x11;
            p[0x60 + 13] = 0x11;
            p[0x60 + 9] = (uint8_t)(0x100 - byteSum(p + 0x60, 32));
        }
        size_t len = units * 512;
        p[len - 1] = (uint8_t)(0x100 - byteSum(p, len - 1));
    };
    image(0, 2, 0, false);
    image(1024, 1, 3, true);
    return rom;
}

}  // namespace qvttest

#endif
