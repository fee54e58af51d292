#ifndef QVTSIM_HOST_TOOLS_H
#define QVTSIM_HOST_TOOLS_H

// Stand-ins for the host's own programs that the agent runs under the
// platform root: the support-data collector /usr/bin/qvt_supportsave.

#include <string>

namespace qvtsim {

// The file whose presence makes the collector fail (exit status 1).
std::string collector_fail_marker(const std::string &root);

// Writes the stand-ins under `root`; false with errno.
bool write_host_tools(const std::string &root);

}  // namespace qvtsim

#endif
