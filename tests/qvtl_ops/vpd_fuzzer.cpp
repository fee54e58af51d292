// VPD images as the adapter hands them over: no input may make a walk (the
// listing, the firmware-version and keyword searches) leave the 512-byte
// image or write beyond the pair array.
#include <cstdint>
#include <cstring>
#include <vector>

#include "qvtl_vpd.h"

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
    int count = 0;
    qvt_boolean_t oem = QVT_FALSE;
    if (qvtl_vpd_get_size(image, &count, &oem, vendor) == QVT_STATUS_OK && count > 0 &&
        count < 1024) {
        std::vector<qvtl_vpd_name_value_t> nv((size_t)count);
        qvtl_vpd_populate_params(image, vendor, nv.data(), count);
        qvtl_vpd_populate_params(image, vendor, nv.data(), count - 1);
    }
    uint16_t off = 0;
    int len = 0;
    qvtl_vpd_find_fw_ver_offset(image, &off, &len);
    search_vpd_keyword("V0", image, &off, &len);
    qvtl_vpd_update_checksum(image);
    return 0;
}
