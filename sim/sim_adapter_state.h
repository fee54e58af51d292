#ifndef QVTSIM_ADAPTER_STATE_H
#define QVTSIM_ADAPTER_STATE_H

// The state the adapter, port, QoS, trunk, flash and boot commands keep in
// the simulator's state file, created with non-default values the first time
// a command looks at it:
//   function "pport": port state, configured and operating values, QoS
//     bandwidth, rate limiting, BB-credit recovery, RNID, FEC;
//   function "bios": the boot BIOS record;
//   adapter "flash": the partition table with each partition's contents.

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim_commands.h"

namespace qvtsim {

// The port object of a function, filled with its defaults when new.
Json::Value &port_state(Json::Value &state, Json::Value &fn);
// The FC-side function and the Ethernet function on the same adapter port.
Json::Value *peer_function(Json::Value &state, const Json::Value &fn, bool want_eth);

// Flash of an adapter: the partition table, created when new.
Json::Value &flash_state(Json::Value &adapter);
// The partition of `type` and `instance`, or null.
Json::Value *flash_part(Json::Value &adapter, uint32_t type, uint32_t instance);
// The partition whose flash offset is `offset`, or null.
Json::Value *flash_part_at(Json::Value &adapter, uint32_t offset);
// A partition's contents (padded with 0xFF to `len`), and replacing them.
std::vector<uint8_t> flash_read(const Json::Value &part, size_t len);
void flash_write(Json::Value &part, const uint8_t *data, size_t len);

// The 512-byte PCI VPD image of an adapter.
std::vector<uint8_t> vpd_image(const Json::Value &adapter);

// A status forced on this function alone for the command's code (the
// function's "force": {"0xC008C201": {"status": 13}}), so that tests can fail
// one port of an adapter-wide sequence. True with the status when forced.
bool forced_on_function(Command &c, uint32_t *status);

// A data area of `len` bytes behind the record at `offset`: inside the
// payload when the payload carries it (bsg), else where `buf_ptr` points.
uint8_t *data_area(Command &c, size_t offset, uint64_t buf_ptr, size_t len);

std::string to_hex(const uint8_t *data, size_t len);
std::vector<uint8_t> from_hex(const std::string &text);

}  // namespace qvtsim

#endif
