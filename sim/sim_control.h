#ifndef QVTSIM_CONTROL_H
#define QVTSIM_CONTROL_H

// Controlling a simulated root from outside the drivers: forcing statuses
// and errnos per command code, a command delay, absent drivers, and reading
// the command journal. Used by the qvtsim tool and by tests.

#include <json/json.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qvtsim {

// One command as the simulated drivers received it.
struct JournalEntry {
    int pid = 0;
    std::string node;                  // "/dev/qvt", "/dev/bsg/fc_host3", "/dev/rzn"
    std::string transport;             // "chr", "bsg" or "eth"
    uint32_t request = 0;              // ioctl request as received (SG_IO on bsg nodes)
    uint32_t code = 0;                 // library command code it was served as (0: unknown)
    uint32_t number = 0;               // driver number of a bsg vendor request
    std::vector<uint8_t> bsg_request;  // the 32-byte FC transport request
    std::vector<uint8_t> payload;      // payload bytes as received
    uint32_t status = 0;               // status word written
    int err = 0;                       // errno returned, 0 when none
    std::vector<uint8_t> data;         // request data of a pass-through
    Json::Value raw;                   // the whole journal line (further fields by command)
};

// Runs `change` on the state of `root` under its lock; the state is written
// back when it returns true. False when the root is not simulated.
bool update_state(const std::string &root, const std::function<bool(Json::Value &)> &change);

bool force_status(const std::string &root, uint32_t code, uint32_t status);
// The same for the next `count` answers only (0: every answer).
bool force_status_times(const std::string &root, uint32_t code, uint32_t status, unsigned count);
bool force_errno(const std::string &root, uint32_t code, int err);
bool clear_forced(const std::string &root);  // every forced status and errno
bool set_delay_ms(const std::string &root, unsigned ms);
// The answers of command `code` alone wait `ms` (in place of a forced result).
bool set_command_delay_ms(const std::string &root, uint32_t code, unsigned ms);
bool set_driver_absent(const std::string &root, const std::string &driver, bool absent);
bool set_journal_enabled(const std::string &root, bool on);
// How long a platform sleep of one second takes in the simulator.
bool set_sleep_ms_per_second(const std::string &root, unsigned ms);

// Delivers one message, as the kernel would on the drivers' netlink group,
// to every event socket bound in the root, from netlink port id `sender`
// (0: the kernel; else a user process). Returns how many received it.
int send_event(const std::string &root, const std::vector<uint8_t> &message, uint32_t sender = 0);

// The journal's lines, oldest first (its previous file, then the current
// one): every command answered before the call, by any process of the root.
std::vector<JournalEntry> read_journal(const std::string &root);
// The same as the files' text: whole lines, each with its newline.
std::string journal_text(const std::string &root);
// Removes every line, waiting or written.
void clear_journal(const std::string &root);

}  // namespace qvtsim

#endif
