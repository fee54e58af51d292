#ifndef QVTSIM_TESTING_H
#define QVTSIM_TESTING_H

// A simulated platform root for tests: a fresh temporary directory laid out
// from a topology, which the adapter access library of this process is
// switched to (and back to the real system when the root goes away).

#include <string>

#include "sim_control.h"

namespace qvtsim {

class SimRoot {
public:
    // Lays out a root from `topology` (JSON text; empty: the default one).
    // Aborts the test program when that fails.
    explicit SimRoot(const std::string &topology = "");
    ~SimRoot();
    SimRoot(const SimRoot &) = delete;
    SimRoot &operator=(const SimRoot &) = delete;

    const std::string &root() const { return root_; }
    // The host path of a platform path inside the root.
    std::string path(const std::string &platform_path) const { return root_ + platform_path; }
    // Points this process's adapter access library at the root.
    void activate() const;

    std::vector<JournalEntry> journal() const { return read_journal(root_); }
    void clear_journal() const { qvtsim::clear_journal(root_); }

    // The simulator library's file (for QVT_PLATFORM in child programs).
    static const char *library();

private:
    std::string root_;
};

} // namespace qvtsim

#endif
