// The collector stand-in: "qvt_supportsave DIR NAME" writes a small gzip'd
// tarball DIR/NAME holding the simulator's state document, as the real
// collector leaves its tarball in the directory it is given.
#include "sim_host_tools.h"

#include "sim_store.h"

namespace qvtsim {

namespace {

const char kCollector[] =
    "#!/bin/sh\n"
    "# qvt_supportsave DIR NAME: the simulator's stand-in for the support-data\n"
    "# collector. Fails while .qvtsim/supportsave.fail exists under the root.\n"
    "root=$(cd \"$(dirname \"$0\")/../..\" && pwd) || exit 2\n"
    "[ -e \"$root/.qvtsim/supportsave.fail\" ] && exit 1\n"
    "[ $# -eq 2 ] && [ -d \"$1\" ] || exit 2\n"
    "exec tar -czf \"$1/$2\" -C \"$root/.qvtsim\" state.json\n";

}  // namespace

std::string collector_fail_marker(const std::string &root)
{
    return state_dir(root) + "/supportsave.fail";
}

bool write_host_tools(const std::string &root)
{
    return make_dirs(root + "/usr/bin") &&
           write_file_atomic(root + "/usr/bin/qvt_supportsave", kCollector, 0755);
}

}  // namespace qvtsim
