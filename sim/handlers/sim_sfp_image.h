#ifndef QVTSIM_SFP_IMAGE_H
#define QVTSIM_SFP_IMAGE_H

// The transceiver memory a simulated function reports when the topology
// gives no image of its own.

#include <cstdint>
#include <string>
#include <vector>

namespace qvtsim {

// A 248-byte SFF-8472 image (page A0h bytes 0-95, then A2h bytes 0-151) of a
// short-wave SFP: LC connector, 200/400/800 MB/s FC and no 10G Ethernet
// codes, 850 nm, internally calibrated monitoring reading 25.5 C, 3.3 V,
// 6.5 mA, 0.5 mW sent and 0.432 mW received, no alarm or warning flags.
// `serial` (at most 16 characters) goes into the vendor serial number.
std::vector<uint8_t> default_sfp_image(const std::string &serial);

}  // namespace qvtsim

#endif
