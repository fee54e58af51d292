#ifndef QVTSIM_OPEN_NODE_H
#define QVTSIM_OPEN_NODE_H

// What a descriptor the simulator handed out stands for.

#include <string>

namespace qvtsim {

enum class NodeKind {
    file,     // a plain file or directory under the root
    fc_chr,   // the FC driver's character device
    fc_ipfc,  // the FC driver's IP-over-FC device
    fc_bsg,   // an FC transport bsg node of one SCSI host or remote port
    fc_rpt,   // a remote port's character node (ELS and CT frames)
    scsi_sg,  // a SCSI generic node of a LUN
    eth,      // the Ethernet driver's device
    netlink,  // a driver event socket
    ethtool,  // a socket for ethtool requests
    special,  // a debugfs or fc_host file the simulated drivers serve
};

struct OpenNode {
    NodeKind kind = NodeKind::file;
    int host = -1;     // SCSI host of a bsg node
    std::string path;  // plain platform path
};

}  // namespace qvtsim

#endif
