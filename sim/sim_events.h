#ifndef QVTSIM_EVENTS_H
#define QVTSIM_EVENTS_H

// Driver events of the simulated drivers: an event entry built from the
// topology, the kernel's vendor-event message that carries it, and the
// per-function, per-application queues the fetch command drains.

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qvt_aen_records.h"

namespace qvtsim {

// The most entries a queue keeps; a further event pushes out the oldest.
constexpr size_t kEventQueueMax = 256;

// Builds the entry of event `event` of class `category` for the function
// with PCI address `pci`, filled from the state (instance, serial, WWNs,
// MAC, function type, port; the logical port is the function's WWN, the
// remote port its first). Each "FIELD=VALUE" of `sets` then sets one field
// of the class's data record by its name. False with `err` for an unknown
// function, class or field, or a bad value.
bool build_event(const Json::Value &state, const std::string &pci, uint32_t category, int32_t event,
                 const std::vector<std::string> &sets, qvt_aen_entry_t &out, std::string &err);

// The 116-byte netlink message of the kernel's FC transport vendor event
// that carries `entry`, with vendor id `vendor`.
std::vector<uint8_t> event_message(const qvt_aen_entry_t &entry, uint64_t vendor);

// Appends `entry` to the queue of function `pci` for application `app`.
// False when the queue's file cannot be written.
bool queue_event(const std::string &root, const std::string &pci, uint32_t app,
                 const qvt_aen_entry_t &entry);

// Takes up to `max` entries from the front of that queue, in order; the
// number taken.
size_t drain_events(const std::string &root, const std::string &pci, uint32_t app,
                    qvt_aen_entry_t *out, size_t max);

}  // namespace qvtsim

#endif
