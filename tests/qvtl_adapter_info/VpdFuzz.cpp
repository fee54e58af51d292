// The VPD parser over arbitrary images: it must stay inside the 512 bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "qvtl_vpd.h"

// Takes the first input byte as vendor code and the rest as a zero-padded image, then runs sizing,
// listing and keyword search on it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    uint8_t image[QVTL_VPD_IMAGE_SIZE] = {0};
    memcpy(image, data + 1, size - 1 < sizeof image ? size - 1 : sizeof image);
    const uint8_t vendor = data[0];
    int count = 0;
    qvt_boolean_t oem = QVT_FALSE;
    if (qvtl_vpd_get_size(image, &count, &oem, vendor) == QVT_STATUS_OK && count > 0) {
        // Sized exactly to the reported count, so a list that writes more entries leaves the
        // allocation.
        std::vector<qvtl_vpd_name_value_t> nv(static_cast<size_t>(count));
        qvtl_vpd_populate_params(image, vendor, nv.data(), count);
    }
    uint16_t pos = 0;
    int len = 0;
    search_vpd_keyword("V0", image, &pos, &len);
    return 0;
}
