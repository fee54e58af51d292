#ifndef QVTSIM_SPECIAL_FILES_H
#define QVTSIM_SPECIAL_FILES_H

// The files and requests through which the simulated drivers and the FC
// transport answer besides their command interfaces: the debugfs trace and
// register files, the fc_host virtual-port create and delete files, and the
// ethtool EEPROM and flash requests of Ethernet functions.

#include <sys/types.h>

#include <string>

#include "sim_instance.h"

namespace qvtsim {

// Whether writes to or reads of `path` are served by the simulator.
bool is_special_file(const std::string &path);
// Called after `path` was opened as `fd`: trace files get fresh contents.
void special_file_opened(Instance &inst, const std::string &path, int fd);
// Serves a write of `len` bytes to the special file `path` open as `fd`;
// the write's result, -1 with errno on failure.
ssize_t special_file_write(Instance &inst, const std::string &path, int fd, const void *buf,
                           size_t len);
// Serves SIOCETHTOOL on an ethtool socket: 0, or -1 with errno.
int ethtool_ioctl(Instance &inst, void *ifreq_arg);

}  // namespace qvtsim

#endif
