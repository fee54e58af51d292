// The agent library's port query shows a port beacon that another program
// switched on through the simulated driver.
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "AgtLibInit.h"
#include "HbaPort.h"
#include "qvtsim_testing.h"

extern char **environ;

namespace {

// Runs the beacon program for `pci` over `root`; returns its exit status.
int beacon_on(const std::string &root, const char *pci)
{
    // The child gets the simulator's root and library through these two variables. Inherited QVT_
    // variables are dropped below, so neither name can appear twice with different values.
    std::vector<std::string> env = {"QVT_ROOT=" + root,
                                    std::string("QVT_PLATFORM=") + qvtsim::SimRoot::library()};
    for (char **e = environ; *e; e++)
        if (strncmp(*e, "QVT_", 4) != 0)
            env.push_back(*e);
    // These pointers refer into the strings of env, so env must be complete before the loop and
    // must outlive the spawn.
    std::vector<char *> envp;
    for (auto &s : env)
        envp.push_back(&s[0]);
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(QVT_DIAG_BEACON_ON), const_cast<char *>(pci), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, QVT_DIAG_BEACON_ON, nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, like a failed spawn, so neither can pass for the 0 of
    // success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BeaconState, PortQueryShowsBeaconSwitchedOnElsewhere)
{
    qvtsim::SimRoot sim;
    sim.activate();
    Json::Value start;
    start["appId"] = 1;
    // The library starts before the beacon is switched on, so the later query cannot pass on state
    // read at startup.
    init_hba_lib(start);
    Json::Value req;
    req["wwn"] = "20:00:0A:7E:51:00:01:01";
    const Json::Value before = getPortByWwn(req);
    ASSERT_FALSE(before.isMember("error")) << before;
    EXPECT_FALSE(before["beaconState"].asBool());

    ASSERT_EQ(beacon_on(sim.root(), "0000:04:00.1"), 0);
    EXPECT_TRUE(getPortByWwn(req)["beaconState"].asBool());
    // The neighbouring port stays off, so the beacon is reported per port.
    req["wwn"] = "20:00:0A:7E:51:00:01:00";
    EXPECT_FALSE(getPortByWwn(req)["beaconState"].asBool());
    free_hba_lib();
}

}  // namespace
