#ifndef QVTSIM_SCSI_DEVICES_H
#define QVTSIM_SCSI_DEVICES_H

// The operating system's SCSI devices of the simulated remote ports' LUNs:
// /sys/class/scsi_device/H:0:k:L/device/ with its generic node, delete file
// and block (or tape) device, and /dev/sgN. The list is fixed at init in
// the state's "scsi_devices"; the tree follows the delete and scan files.
//
// Per-LUN options of a remote port, in its "lun_options" keyed by LUN:
//   "block": "name" (a "block:sdX" entry), "link" (a "block" link to
//            .../block/sdX) or "dir" (a "block/" directory holding sdX);
//            by default the three forms take turns;
//   "block_target": the text of the block link;
//   "tape": true, a tape LUN ("tape" link to .../scsi_tape/stN);
//   "generic": "dir" (scsi_generic/sgN, the default), "older" (a
//            "scsi_generic:sgN" entry) or "none" (no generic node).

#include <json/json.h>

#include <string>

namespace qvtsim {

// The device list of a state whose functions are complete: one entry per
// LUN of every remote port of every FC-side function with a SCSI host, in
// topology order ({"host", "target", "lun", "fn", "rport", "sg" (-1 none),
// "generic", "block", "disk" or "tape", "block_target"}).
Json::Value scsi_devices_of(const Json::Value &state);

// Lays out the devices of `host` (every host when -1) that are missing
// under `root`. False with errno when a file cannot be made.
bool lay_out_scsi_devices(const std::string &root, const Json::Value &state, int host);

// The device entry of generic node number `sg`; null when none.
const Json::Value &scsi_device_by_sg(const Json::Value &state, int sg);

// Whether `path` is a SCSI host's scan file or a SCSI device's delete file.
bool is_scsi_sysfs_file(const std::string &path);
// Serves a write to one of them, journalled: "- - -" to a scan file adds
// the host's missing devices back; "1" to a delete file removes the device
// and its /dev/sgN. The write's result, -1 with errno on failure.
struct Instance;
ssize_t scsi_sysfs_write(Instance &inst, const std::string &path, const char *text, size_t len);

}  // namespace qvtsim

#endif
