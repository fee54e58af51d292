// Fuzzes the reading of a boot-code archive (members and control file) and
// the option-ROM walk over the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qvtl_bootpkg.h"
#include "qvtl_optrom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> archive(data, data + size);
    qvtl_boot_package pkg;
    qvtl_populate_flash_data(archive, &pkg);
    qvtl_optrom_version ver;
    qvtl_optrom_version_reset(&ver);
    qvtl_update_device_id_chksum(archive.data(), archive.size(), 0x0B21, QVT_TRUE, &ver);
    return 0;
}
