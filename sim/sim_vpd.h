#ifndef QVTSIM_VPD_H
#define QVTSIM_VPD_H

// Images an adapter's flash starts with, built from its topology entry.

#include <json/json.h>

#include <cstdint>
#include <vector>

namespace qvtsim {

// The 512-byte PCI VPD image (product name, VPD-R keywords, checksum).
std::vector<uint8_t> vpd_image(const Json::Value &adapter);
// The manufacturing block (card type and capability letters).
std::vector<uint8_t> mfg_block(const Json::Value &adapter);

}  // namespace qvtsim

#endif
