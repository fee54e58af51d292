#ifndef QVTSIM_FLASH_H
#define QVTSIM_FLASH_H

// The simulated adapters' flash: one partition table for every adapter, and
// each partition's contents as a file beside the state
// (.qvtsim/flash/<adapter>/<type>.<instance>), so that a firmware image is
// neither kept in nor re-read with the state document.

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvtsim {

struct FlashPart {
    uint32_t type, instance, off, size;
};

// The partition table.
const FlashPart *flash_parts(size_t *count);
// The partition of `type` and `instance`, or the one at flash offset
// `offset`; null when none.
const FlashPart *flash_part(uint32_t type, uint32_t instance);
const FlashPart *flash_part_at(uint32_t offset);

// The file holding a partition's contents.
std::string flash_file(const std::string &root, unsigned adapter, const FlashPart &part);
// Writes the contents every adapter starts with (the manufacturing block,
// the PCI VPD image, a tag in every other partition). False with errno.
bool write_initial_flash(const std::string &root, const Json::Value &adapter, unsigned index);

// A partition's contents padded with 0xFF to `len` bytes; its stored length.
std::vector<uint8_t> flash_read(const std::string &root, unsigned adapter, const FlashPart &part,
                                size_t len);
size_t flash_length(const std::string &root, unsigned adapter, const FlashPart &part);
// Replaces a partition's contents (cut to the partition's size) through a
// temporary file; the old contents stay when that fails (false, errno).
bool flash_write(const std::string &root, unsigned adapter, const FlashPart &part,
                 const uint8_t *data, size_t len);

}  // namespace qvtsim

#endif
