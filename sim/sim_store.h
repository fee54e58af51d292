#ifndef QVTSIM_STORE_H
#define QVTSIM_STORE_H

// The simulator's state under a platform root: one JSON state document
// shared by every process that simulates the same root, and the command
// journal.
//
// A change takes one lock round trip: an exclusive OFD lock on
// .qvtsim/lock on a descriptor of the calling thread, so threads and
// processes alike exclude each other. A process keeps the parsed document
// and re-reads it, under the shared lock, only when the generation in the
// shared file (sim_shared.h) says another process changed it; a read on an
// unchanged document takes no lock, and reads run in parallel. A change is written through a temporary file and a rename, so
// a process killed mid-change leaves the old or the new document; its lock
// dies with it.

#include <json/json.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "sim_journal_buffer.h"
#include "sim_reader_gate.h"
#include "sim_shared.h"

namespace qvtsim {

// Files of the simulator under the root.
std::string state_dir(const std::string &root);   // <root>/.qvtsim
std::string state_path(const std::string &root);  // <root>/.qvtsim/state.json
std::string journal_path(const std::string &root);
// Removes the journal and its previous file.
void remove_journal(const std::string &root);

// The journal's size limit when neither the environment (QVTSIM_JOURNAL_MAX,
// bytes, "k"/"m" suffixes) nor the state's control "journal_max" sets one.
// The journal rotates past it, keeping one previous file (journal.jsonl.1).
const uint64_t kDefaultJournalMax = 16u << 20;

class Store {
public:
    explicit Store(std::string root);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    const std::string &root() const { return root_; }
    // The root's shared generation and counters; mapped at the first command.
    SharedArea &shared() { return shared_; }
    // The shared area, mapped now when no command mapped it yet; null (errno
    // set) when it cannot be mapped.
    SharedArea *mapped_shared() { return attach() ? &shared_ : nullptr; }

    // Runs `fn` on the current state under the exclusive lock. When `fn`
    // returns true the state was changed and is written back; `fn` returns
    // false only when it changed nothing. Returns false
    // (errno set) when the state cannot be read or written; an unwritten
    // change is dropped.
    bool with_state(const std::function<bool(Json::Value &)> &fn);
    // Runs `fn` on the current state, in parallel with other readers: on
    // this process's copy when no process changed the state since it was
    // read (no lock taken), else after re-reading it under the shared lock.
    // False (errno set) when the state cannot be read.
    bool read_state(const std::function<void(const Json::Value &)> &fn);
    // A copy of the current state.
    bool snapshot(Json::Value &out);
    // The function index and the generation of the state a callback of
    // this store sees.
    const FunctionIndex &index() const { return index_; }
    uint64_t generation() const { return generation_; }
    // The control object's facts of the state a callback of this store sees.
    const ControlFacts &facts() const { return facts_; }
    // Whether the current state marks the driver absent (a ControlFacts
    // driver bit); without a lock while no process changed the state since
    // this one read it.
    bool driver_absent(unsigned driver);

    // Appends one line (with its newline) to the journal's shared buffer
    // (sim_journal_buffer.h), which goes to the file, rotating it past the
    // limit of the state the callback sees, when it fills and whenever a
    // reader asks; call it from a callback of this store while serving the
    // command, before answering.
    void journal(const std::string &line);
    // Whether journal lines carry payload bytes (QVTSIM_JOURNAL_PAYLOAD=0 or
    // control "journal_payload": false switch them off).
    bool journal_payload(const Json::Value &state) const;

private:
    bool attach();
    int lock_fd();
    bool lock(short type);
    void unlock();
    bool refresh_locked();  // re-reads the document when the generation moved
    void derive_locked();   // the index and facts of a new document
    void publish_locked();  // what driver_absent() reads without a lock
    bool save_locked();
    uint64_t journal_max(const Json::Value &state) const;
    bool open_journal();

    std::string root_;
    uint64_t id_;  // tells this store's thread descriptors from another's
    SharedArea shared_;
    std::mutex attach_mutex_;
    std::atomic<bool> attached_{false};

    ReaderGate cache_mutex_;  // the parsed document of this process
    Json::Value state_;
    FunctionIndex index_;
    ControlFacts facts_;
    // The absent drivers of generation_: (generation << 3) | kAbsentKnown |
    // driver bits, 0 before the first document was read.
    static const uint64_t kAbsentKnown = 4;
    std::atomic<uint64_t> absent_at_{0};
    bool loaded_ = false;
    uint64_t generation_ = 0;

    std::mutex journal_mutex_;  // opens the journal's buffer once
    std::atomic<bool> journal_open_{false};
    uint64_t journal_max_env_ = 0;  // 0: not set in the environment
    int journal_payload_env_ = -1;  // -1: not set in the environment
    JournalBuffer journal_;         // destroyed (written out) before shared_ is unmapped
};

// This process's id, without a system call per command.
pid_t current_pid();

// Reads a whole file; false when it cannot be read.
bool read_file(const std::string &path, std::string &out);
// Writes a file through a temporary file and a rename.
bool write_file_atomic(const std::string &path, const std::string &text, mode_t mode = 0644);
bool parse_json(const std::string &text, Json::Value &out, std::string *err = nullptr);
std::string to_json(const Json::Value &v);
// Creates a directory and its parents (a relative path from the working
// directory).
bool make_dirs(const std::string &path);

}  // namespace qvtsim

#endif
