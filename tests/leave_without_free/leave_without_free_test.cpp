// A program that starts either library's event delivery and returns from
// main without freeing it ends normally, its library's thread ended before
// the program's last exit handler: with the library still loaded or
// unloaded, with the event thread waiting for a message or inside a
// callback, and a forked copy of it (which has no event thread) too, also
// one made while a callback runs. One whose callback waits for a lock that
// the leaving thread holds ends as well, its thread left behind. A program
// of the system's common HBA API library that frees it with its callbacks
// still registered ends normally too. Each case runs the client as a child
// process over a fresh simulated root and expects exit status 0 and no
// report of an abort or a sanitizer (leaks included, in the sanitized build).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "qvtsim_testing.h"

namespace {

struct Case {
    std::string kind, where, how;
};

// Every library every way out, and the cases beside them.
std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const char *kind : {"hbaapi", "agent"}) {
        for (const char *where : {"loaded", "unloaded"})
            for (const char *how : {"idle", "busy", "fork"})
                all.push_back({kind, where, how});
        all.push_back({kind, "loaded", "forkbusy"});
        all.push_back({kind, "loaded", "stuck"});
    }
    all.push_back({"common", "loaded", "idle"});
    all.push_back({"common", "unloaded", "idle"});
    return all;
}

// The common HBA API library's programs run in a private mount namespace
// whose hba.conf (bind-mounted over /etc/hba.conf; the host's file is never
// written) names only this system's vendor library. Empty when that cannot
// be had here.
std::vector<std::string> in_private_hba_conf(const qvtsim::SimRoot &sim,
                                             const std::vector<std::string> &argv)
{
    std::string probe;
    if (std::string(COMMON_HBAAPI_LIBRARY).empty() ||
        qvttest::run_program({"/usr/bin/unshare", "-m", "-r", "/bin/true"}, {}, &probe) != 0)
        return {};
    const std::string conf = sim.path("/hba.conf");
    std::ofstream(conf) << "com.qvt.hbaapi\t" << QVTHBAAPI_LIBRARY << "\n";
    std::vector<std::string> wrapped = {"/usr/bin/unshare",
                                        "-m",
                                        "-r",
                                        "/bin/sh",
                                        "-c",
                                        "mount --bind \"$0\" /etc/hba.conf && exec \"$@\"",
                                        conf};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

// Runs `argv` over the simulated root `sim`: it ends with status 0 and no
// report of an abort or a sanitizer.
void expectCleanEnd(const qvtsim::SimRoot &sim, const std::vector<std::string> &argv)
{
    qvttest::RunOptions opt;
    opt.env = {"QVT_ROOT=" + sim.root(), std::string("QVT_PLATFORM=") + qvtsim::SimRoot::library()};
    opt.merge_stderr = true;
    std::string out;
    int rc = qvttest::run_program(argv, opt, &out);
    EXPECT_EQ(rc, 0) << "(-1: killed by a signal)\n" << out;
    EXPECT_EQ(out.find("terminate"), std::string::npos) << out;
    EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
}

TEST(LeaveWithoutFree, EveryLibraryEveryWayOut)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.kind + " " + c.where + " " + c.how);
        qvtsim::SimRoot sim;
        const char *library = c.kind == "hbaapi"  ? QVTHBAAPI_LIBRARY
                              : c.kind == "agent" ? DQVTJ_LIBRARY
                                                  : COMMON_HBAAPI_LIBRARY;
        std::vector<std::string> argv = {CHILD_PROGRAM, c.kind, library, c.where, c.how};
        if (c.kind == "common" && (argv = in_private_hba_conf(sim, argv)).empty()) {
            std::cout << "skipped: no common HBA API library or private mount namespace here\n";
            continue;
        }
        expectCleanEnd(sim, argv);
    }
}

// The agent library while six threads of the client are inside its calls:
// exit() from another thread; dlclose (events stopped, so only the calls run
// its code); forked children, each of which starts and stops it (in the
// normal build: the sanitizers' runtimes are not made for it); and unload
// cycles of dlopen, start, free and dlclose, which end within 16 descriptors
// of where they began, each start finding the same adapters.
TEST(LeaveWithoutFree, AgentLibraryUnderCallsAndCycles)
{
    const struct {
        const char *where, *how;
    } rows[] = {{"loaded", "calling"},
                {"unloaded", "calling"},
                {"loaded", "forking"},
                {"unloaded", "cycling"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string("agent ") + row.where + " " + row.how);
        qvtsim::SimRoot sim;
        expectCleanEnd(sim, {CHILD_PROGRAM, "agent", DQVTJ_LIBRARY, row.where, row.how});
    }
}

}  // namespace
