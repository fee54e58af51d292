#ifndef QVTSIM_BOOT_RECORD_H
#define QVTSIM_BOOT_RECORD_H

// The boot BIOS record a function starts with, and its checksum.

#include <json/json.h>

#include "qvt_boot_records.h"
#include "qvt_ethboot_records.h"

namespace qvtsim {

// XOR of a record's 16-bit little-endian words, the checksum word (bytes
// 2-3) left out.
uint16_t record_checksum(const void *rec, size_t len);
uint16_t boot_record_checksum(const qvt_boot_cfg_t &cfg);
// The first remote port of a function (the boot target), 0 when none.
wwn_t boot_target(const Json::Value &fn);
// The record a function of the topology starts with: enabled, automatic
// speed and topology, the boot target as its one boot LUN.
qvt_boot_cfg_t default_boot_record(const Json::Value &fn);
// The network-boot record an Ethernet function starts with: erased (all
// zero) on port 0, so that a query writes the default; elsewhere valid,
// enabled, on a VLAN.
qvt_ethboot_cfg_t default_ethboot_record(const Json::Value &fn);

}  // namespace qvtsim

#endif
