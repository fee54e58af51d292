#ifndef QVTSIM_TESTING_H
#define QVTSIM_TESTING_H

// A simulated platform root for tests: a fresh temporary directory laid out
// from a topology, which the adapter access library of this process is
// switched to (and back to the real system when the root goes away).

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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
    // The whole file at a platform path inside the root; empty when it
    // cannot be read.
    std::string read(const std::string &platform_path) const;

    std::vector<JournalEntry> journal() const { return read_journal(root_); }
    void clear_journal() const { qvtsim::clear_journal(root_); }

    // The simulator library's file (for QVT_PLATFORM in child programs).
    static const char *library();

private:
    std::string root_;
};

// The integer of type T (host byte order, as the records are laid out) at
// byte `off` of bytes a simulated driver received; 0 when they end before it.
template <typename T>
T value_at(const std::vector<uint8_t> &bytes, size_t off)
{
    T v = 0;
    if (off + sizeof v <= bytes.size())
        memcpy(&v, bytes.data() + off, sizeof v);
    return v;
}

inline uint16_t u16_at(const std::vector<uint8_t> &b, size_t off)
{
    return value_at<uint16_t>(b, off);
}
inline uint32_t u32_at(const std::vector<uint8_t> &b, size_t off)
{
    return value_at<uint32_t>(b, off);
}
inline uint64_t u64_at(const std::vector<uint8_t> &b, size_t off)
{
    return value_at<uint64_t>(b, off);
}

}  // namespace qvtsim

#endif
