#ifndef QVTSIM_VPD_H
#define QVTSIM_VPD_H

// Images an adapter's flash starts with, built from its topology entry.

#include <json/json.h>

#include <cstdint>
#include <vector>

namespace qvtsim {

// The 512-byte PCI VPD image (the model description as product name; VPD-R
// keywords V0 with OEM data, PN model, EC, SN serial, MN manufacturer, V1
// "FFV" and the firmware version, V2 power; RV checksum): the flash VPD
// partition's contents, and the VPD of the adapter attributes unless the
// topology gives its own.
std::vector<uint8_t> vpd_image(const Json::Value &adapter);
// The manufacturing block (card type and capability letters).
std::vector<uint8_t> mfg_block(const Json::Value &adapter);

}  // namespace qvtsim

#endif
