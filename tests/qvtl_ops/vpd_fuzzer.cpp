// VPD images as the adapter hands them over: no input may make a walk (the
// listing, the firmware-version and keyword searches) leave the 512-byte
// image or write beyond the pair array. Beyond that each routine keeps its
// promises: the count fits the image, the listing fills exactly that many
// pairs with texts ending within their fields and leaves the image and the
// pairs beyond its room alone, the searches point into the image at what they
// name, and a recomputed checksum validates.
#include <cstdint>
#include <cstring>
#include <vector>

#include "../common/FuzzPromise.h"
#include "qvtl_vpd.h"

namespace {

using qvttest::brokenPromise;

// Records behind V0 take at least three bytes each, and the product name
// comes first.
const int kMostPairs = 1 + (QVTL_VPD_IMAGE_SIZE - QVTL_VPD_KWORD_LIST) / 3;

bool ends_within(const char *field, size_t width)
{
    return memchr(field, '\0', width) != nullptr;
}

// The listing into `count` pairs of a larger array whose other pairs hold a
// fill pattern, which they must keep.
std::vector<qvtl_vpd_name_value_t> listing(const uint8_t *image, uint8_t vendor, int count,
                                           qvt_status_t expected)
{
    std::vector<qvtl_vpd_name_value_t> nv((size_t)count + 1);
    memset(nv.data(), 0xA5, nv.size() * sizeof nv[0]);
    if (qvtl_vpd_populate_params(image, vendor, nv.data(), count) != expected)
        brokenPromise("the listing fills exactly the counted pairs");
    for (int i = 0; i < count; i++)
        if (!ends_within(nv[i].name, sizeof nv[i].name) ||
            !ends_within(nv[i].value, sizeof nv[i].value))
            brokenPromise("pair texts end within their fields");
    const uint8_t *beyond = reinterpret_cast<const uint8_t *>(&nv[count]);
    for (size_t i = 0; i < sizeof nv[0]; i++)
        if (beyond[i] != 0xA5)
            brokenPromise("the listing writes no pair beyond its room");
    nv.pop_back();
    return nv;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t vendors[] = {0x08, 0x10, 0x20, 0xF8};
    uint8_t vendor = vendors[data[0] % 4];
    uint8_t image[QVTL_VPD_IMAGE_SIZE] = {0};
    memcpy(image, data + 1, size - 1 < sizeof image ? size - 1 : sizeof image);

    // Half the inputs get a correct checksum, so the listing is reached.
    if (data[0] & 0x10)
        qvtl_vpd_update_checksum(image);
    uint8_t before[sizeof image];
    memcpy(before, image, sizeof image);

    int count = 0;
    qvt_boolean_t oem = QVT_FALSE;
    if (qvtl_vpd_get_size(image, &count, &oem, vendor) == QVT_STATUS_OK) {
        if (count < 1 || count > kMostPairs)
            brokenPromise("the pair count fits the image");
        if ((oem != QVT_FALSE) != (image[QVTL_VPD_KWORD0_DATA] != 0))
            brokenPromise("OEM VPD is told by V0's first data byte");
        std::vector<qvtl_vpd_name_value_t> all = listing(image, vendor, count, QVT_STATUS_OK);
        std::vector<qvtl_vpd_name_value_t> fewer =
            listing(image, vendor, count - 1, QVT_STATUS_ENOMEM);
        if (!fewer.empty() && memcmp(fewer.data(), all.data(), fewer.size() * sizeof all[0]) != 0)
            brokenPromise("a short array gets the same first pairs");
    }
    uint16_t off = 0;
    int len = 0;
    if (qvtl_vpd_find_fw_ver_offset(image, &off, &len) &&
        (off < QVTL_VPD_KWORD0 + 6 || off > sizeof image ||
         memcmp(image + off - 3, "FFV", 3) != 0 || image[off - 6] != 'V' || len != image[off - 4]))
        brokenPromise("the firmware version follows FFV in a vendor keyword's data");
    if (search_vpd_keyword("V0", image, &off, &len) &&
        (off < QVTL_VPD_KWORD0 + 3 || off >= sizeof image ||
         memcmp(image + off - 3, "V0", 2) != 0 || len != image[off - 1]))
        brokenPromise("a keyword search points at that keyword's data");
    if (memcmp(before, image, sizeof image) != 0)
        brokenPromise("only the checksum update changes the image");

    // A recomputed checksum validates the image and stays as it is.
    qvtl_vpd_update_checksum(image);
    if (qvtl_vpd_get_size(image, &count, &oem, vendor) == QVT_STATUS_VPD_CHK_SUM_ERR)
        brokenPromise("a recomputed checksum validates");
    memcpy(before, image, sizeof image);
    qvtl_vpd_update_checksum(image);
    if (memcmp(before, image, sizeof image) != 0)
        brokenPromise("a recomputed checksum stays as it is");
    return 0;
}
