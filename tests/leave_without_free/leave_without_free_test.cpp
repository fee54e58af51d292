// A program that starts either library's event delivery and returns from
// main without freeing it ends normally, its library's thread ended before
// the program's last exit handler: with the library still loaded or
// unloaded, with the event thread waiting for a message or inside a
// callback, and a forked copy of it (which has no event thread) too. Each case runs the client as a child process over a fresh
// simulated root and expects exit status 0 and no report of an abort or a
// sanitizer (leaks included, in the sanitized build).
#include <gtest/gtest.h>

#include <string>

#include "RunProgram.h"
#include "qvtsim_testing.h"

namespace {

// Runs the client over a fresh simulated root: it ends with status 0 and no
// report of an abort or a sanitizer.
void expectCleanEnd(const char *kind, const char *library, const char *where, const char *how)
{
    SCOPED_TRACE(std::string(kind) + " " + where + " " + how);
    qvtsim::SimRoot sim;
    qvttest::RunOptions opt;
    opt.env = {"QVT_ROOT=" + sim.root(), std::string("QVT_PLATFORM=") + qvtsim::SimRoot::library()};
    opt.merge_stderr = true;
    std::string out;
    int rc = qvttest::run_program({CHILD_PROGRAM, kind, library, where, how}, opt, &out);
    EXPECT_EQ(rc, 0) << "(-1: killed by a signal)\n" << out;
    EXPECT_EQ(out.find("terminate"), std::string::npos) << out;
    EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
}

TEST(LeaveWithoutFree, EveryLibraryEveryWayOut)
{
    const struct {
        const char *kind;
        const char *library;
    } libraries[] = {{"hbaapi", QVTHBAAPI_LIBRARY}, {"agent", DQVTJ_LIBRARY}};
    for (const auto &lib : libraries)
        for (const char *where : {"loaded", "unloaded"})
            for (const char *how : {"idle", "busy", "fork"})
                expectCleanEnd(lib.kind, lib.library, where, how);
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
    for (const auto &row : rows)
        expectCleanEnd("agent", DQVTJ_LIBRARY, row.where, row.how);
}

}  // namespace
