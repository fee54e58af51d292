// The simulated adapters' flash partitions and their contents.
#include "sim_flash.h"

#include <errno.h>
#include <sys/stat.h>

#include "qvt_flash_records.h"
#include "sim_store.h"
#include "sim_vpd.h"

namespace qvtsim {

namespace {

// Maps a fixed partition table onto one file per adapter and partition, so the lookups and the
// file functions agree on a FlashPart. write_initial_flash creates an adapter's directory and
// fills each partition through flash_write, which caps the length. Type and instance together must
// stay unique, because they select the row and also name the file.
const FlashPart kParts[] = {
    {QVT_FLASH_PART_OPTROM, 0, 0x000000, 0x10000},  {QVT_FLASH_PART_FWIMG, 0, 0x010000, 0x80000},
    {QVT_FLASH_PART_FWCFG, 0, 0x090000, 0x1000},    {QVT_FLASH_PART_FWCFG, 1, 0x091000, 0x1000},
    {QVT_FLASH_PART_DRV, 0, 0x092000, 0x1000},      {QVT_FLASH_PART_DRV, 1, 0x093000, 0x1000},
    {QVT_FLASH_PART_BOOT, 0, 0x094000, 0x1000},     {QVT_FLASH_PART_BOOT, 1, 0x095000, 0x1000},
    {QVT_FLASH_PART_ASIC, 0, 0x096000, 0x1000},     {QVT_FLASH_PART_MFG, 0, 0x097000, 0x100},
    {QVT_FLASH_PART_VPD, 0, 0x098000, 0x200},       {QVT_FLASH_PART_PBC, 0, 0x099000, 0x1000},
    {QVT_FLASH_PART_PBC, 1, 0x09A000, 0x1000},      {QVT_FLASH_PART_PXECFG, 0, 0x09B000, 0x1000},
    {QVT_FLASH_PART_PXECFG, 1, 0x09C000, 0x1000},   {QVT_FLASH_PART_OPTROM2, 0, 0x0A0000, 0x10000},
    {QVT_FLASH_PART_BOOTOVL, 0, 0x0B0000, 0x10000}, {QVT_FLASH_PART_PXEOVL, 0, 0x0C0000, 0x10000},
};

std::string adapter_dir(const std::string &root, unsigned adapter)
{
    return state_dir(root) + "/flash/" + std::to_string(adapter);
}

}  // namespace

const FlashPart *flash_parts(size_t *count)
{
    *count = sizeof kParts / sizeof kParts[0];
    return kParts;
}

const FlashPart *flash_part(uint32_t type, uint32_t instance)
{
    for (const FlashPart &p : kParts)
        if (p.type == type && p.instance == instance)
            return &p;
    return nullptr;
}

const FlashPart *flash_part_at(uint32_t offset)
{
    // Only a partition's first byte matches: 0x010000 finds the firmware image, while 0x010004
    // finds nothing.
    for (const FlashPart &p : kParts)
        if (p.off == offset)
            return &p;
    return nullptr;
}

std::string flash_file(const std::string &root, unsigned adapter, const FlashPart &part)
{
    return adapter_dir(root, adapter) + "/" + std::to_string(part.type) + "." +
           std::to_string(part.instance);
}

bool write_initial_flash(const std::string &root, const Json::Value &ad, unsigned index)
{
    // The directory has to exist before the partition files are written into it.
    if (!make_dirs(adapter_dir(root, index)))
        return false;
    for (const FlashPart &p : kParts) {
        std::vector<uint8_t> data;
        if (p.type == QVT_FLASH_PART_MFG) {
            data = mfg_block(ad);
        } else if (p.type == QVT_FLASH_PART_VPD) {
            data = vpd_image(ad);
        } else {
            // The tag carries type, instance and serial, so the contents show which partition and
            // adapter they came from.
            std::string tag = "QVTSIM area " + std::to_string(p.type) + "." +
                              std::to_string(p.instance) + " of " + ad.get("serial", "").asString();
            data.assign(tag.begin(), tag.end());
        }
        // The first failure ends the loop; partitions written before it keep their new contents.
        if (!flash_write(root, index, p, data.data(), data.size()))
            return false;
    }
    return true;
}

std::vector<uint8_t> flash_read(const std::string &root, unsigned adapter, const FlashPart &part,
                                size_t len)
{
    std::string text;
    read_file(flash_file(root, adapter, part), text);
    std::vector<uint8_t> data(text.begin(), text.end());
    // Resizing works both ways: 5 stored bytes with len 8 gain three 0xFF bytes, and a longer file
    // is cut to len. If no text was read, the result is entirely 0xFF.
    data.resize(len, 0xFF);
    return data;
}

size_t flash_length(const std::string &root, unsigned adapter, const FlashPart &part)
{
    struct stat st;
    // A file that cannot be examined counts as length 0, the same as an empty one.
    return ::stat(flash_file(root, adapter, part).c_str(), &st) == 0 ? (size_t)st.st_size : 0;
}

bool flash_write(const std::string &root, unsigned adapter, const FlashPart &part,
                 const uint8_t *data, size_t len)
{
    // Excess data is dropped without an error: 0x300 bytes for the VPD partition store the first
    // 0x200.
    if (len > part.size)
        len = part.size;
    return write_file_atomic(flash_file(root, adapter, part),
                             std::string(reinterpret_cast<const char *>(data), len));
}

}  // namespace qvtsim
