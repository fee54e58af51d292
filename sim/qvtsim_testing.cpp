// Simulated roots for tests.
#include "qvtsim_testing.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "qvtl_platform.h"
#include "sim_store.h"
#include "sim_topology.h"

namespace qvtsim {

namespace {

// Returning 0 even when a removal fails keeps nftw walking, so one stubborn entry does not stop
// the rest from being deleted.
int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    remove(path);
    return 0;
}

}  // namespace

const char *SimRoot::library()
{
    return QVTSIM_LIBRARY_PATH;
}

SimRoot::SimRoot(const std::string &topology)
{
    const char *tmp = getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as unset. mkdtemp replaces the X's in place, so it
    // needs this writable string.
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/qvtsim-XXXXXX";
    if (!mkdtemp(&tmpl[0])) {
        perror("mkdtemp");
        abort();
    }
    root_ = tmpl;
    std::string err;
    if (!init_root(root_, topology.empty() ? default_topology() : topology, err)) {
        fprintf(stderr, "qvtsim: %s\n", err.c_str());
        abort();
    }
    set_sleep_ms_per_second(root_, 1);
}

SimRoot::~SimRoot()
{
    // Leave the root before its files go, so the library is not still pointed at a deleted
    // directory.
    qvtl_platform_select(nullptr, nullptr);
    // FTW_DEPTH visits children before their directory, which remove can delete only once it is
    // empty; FTW_PHYS keeps symbolic links from being followed out of the root.
    nftw(root_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string SimRoot::read(const std::string &platform_path) const
{
    std::string text;
    if (!read_file(path(platform_path), text))
        text.clear();
    return text;
}

void SimRoot::activate() const
{
    if (qvtl_platform_select(root_.c_str(), library()) != 0) {
        perror("qvtl_platform_select");
        abort();
    }
}

}  // namespace qvtsim
