#ifndef QVTSIM_TOPOLOGY_H
#define QVTSIM_TOPOLOGY_H

// Topologies: the adapters, ports, PCI functions, remote ports and LUNs the
// simulator shows, and laying out a platform root from one.

#include <json/json.h>

#include <string>

namespace qvtsim {

// The shipped default topology (JSON text).
const char *default_topology();

// Builds the simulator state of a topology: every field the drivers report
// gets a value (given, or derived and never zero). False with `err` set when
// the topology is not usable.
bool topology_to_state(const Json::Value &topology, Json::Value &state, std::string &err);

// Whether `state` has the shape topology_to_state gives a state document:
// an object whose "adapters", "functions" and "scsi_devices" are arrays of
// objects and whose "control" is an object. False with `err` naming the
// first member that is not.
bool state_has_shape(const Json::Value &state, std::string &err);

// Lays out the sysfs, dev and debugfs tree of `state` under `root` and
// writes its state file; an earlier simulated state there is replaced and the
// journal emptied.
bool init_root(const std::string &root, const std::string &topology_text, std::string &err);

}  // namespace qvtsim

#endif
