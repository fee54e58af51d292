// The library under the system's common HBA API library: a child program
// in a private mount namespace sees an hba.conf that names only this
// library (bind-mounted over /etc/hba.conf; the host's file is never
// written) and lists the simulated adapters through it.
#include <fstream>
#include <sstream>

#include "RunProgram.h"
#include "snia_fixture.h"

namespace snia_test {
namespace {

// Runs argv with the extra environment, returns the exit status (-1 when it
// could not run) and its standard output in `out`.
int run(const std::vector<std::string> &argv, const std::vector<std::string> &extra_env,
        std::string *out)
{
    qvttest::RunOptions opt;
    opt.env = extra_env;
    return qvttest::run_program(argv, opt, out);
}

TEST(SniaCommonLibrary, ListsTheAdaptersThroughHbaConf)
{
    if (std::string(HBAAPI_CLIENT).empty())
        GTEST_SKIP() << "the system's common HBA API library (libHBAAPI) is not installed";
    std::string probe;
    if (run({"/usr/bin/unshare", "-m", "-r", "/bin/true"}, {}, &probe) != 0)
        GTEST_SKIP() << "unshare -m -r is refused here: no private mount namespace for hba.conf";

    qvtsim::SimRoot sim(lab_topology());
    std::string conf = sim.path("/hba.conf");  // inside the test's own root directory
    {
        std::ofstream f(conf);
        f << "com.qvt.hbaapi\t" << QVTHBAAPI_LIBRARY_PATH << "\n";
    }
    std::string out;
    int rc = run({"/usr/bin/unshare", "-m", "-r", "/bin/sh", "-c",
                  "mount --bind \"$0\" /etc/hba.conf && exec \"$1\"", conf, HBAAPI_CLIENT},
                 {"QVT_ROOT=" + sim.root(), std::string("QVT_PLATFORM=") + sim.library()}, &out);
    ASSERT_EQ(rc, 0) << out;
    // Every adapter the vendor library names, its ports' WWNs, states,
    // speeds and remote-port counts, as the common library passes them on.
    EXPECT_EQ(out, "adapters: 5\n"
                   "lab-fc-1: QV-7162, serial QVS0000101, 2 ports\n"
                   "  port 0: WWN 20:00:0A:7E:51:00:01:00, online, 16 Gbit/s, remote ports 3\n"
                   "  port 1: WWN 20:00:0A:7E:51:00:01:01, online, 16 Gbit/s, remote ports 1\n"
                   "lab-cna-1: QV-7102, serial QVS0000202, 2 ports\n"
                   "  port 0: WWN 20:00:0A:7E:51:00:02:00, online, 10 Gbit/s, remote ports 1\n"
                   "  port 1: WWN 20:00:0A:7E:51:00:02:01, online, 10 Gbit/s, remote ports 0\n"
                   "QVS0303: QV-7161, serial QVS0303, 1 ports\n"
                   "  port 0: WWN 20:00:0A:7E:51:00:03:00, online, 16 Gbit/s, remote ports 0\n"
                   "domain-one: QV-7162, serial QVS0505, 1 ports\n"
                   "  port 0: WWN 20:00:0A:7E:51:00:05:00, online, 16 Gbit/s, remote ports 0\n");
}

}  // namespace
}  // namespace snia_test
