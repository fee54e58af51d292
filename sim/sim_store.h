#ifndef QVTSIM_STORE_H
#define QVTSIM_STORE_H

// The simulator's state under a platform root: one JSON state file shared by
// every process that simulates the same root, locked around each command,
// and the command journal.

#include <json/json.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace qvtsim {

// Files of the simulator under the root.
std::string state_dir(const std::string &root);   // <root>/.qvtsim
std::string state_path(const std::string &root);  // <root>/.qvtsim/state.json
std::string journal_path(const std::string &root);

class Store {
public:
    explicit Store(std::string root);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    const std::string &root() const { return root_; }

    // Runs `fn` on the current state under the state lock. When `fn` returns
    // true the state was changed and is written back. Returns false (errno
    // set) when the state cannot be read or written.
    bool with_state(const std::function<bool(Json::Value &)> &fn);

    // A copy of the current state (locked read).
    bool snapshot(Json::Value &out);

    // Appends one line to the journal; call it inside with_state so that
    // lines keep the order of the commands.
    void journal(const Json::Value &entry);

private:
    bool lock();
    void unlock();
    bool refresh();  // re-reads the state file when another process changed it
    bool save();

    std::string root_;
    std::mutex mutex_;  // threads of this process
    int lock_fd_ = -1;
    Json::Value state_;
    bool loaded_ = false;
    ino_t ino_ = 0;
    off_t size_ = 0;
    long mtime_ns_ = 0;
    time_t mtime_s_ = 0;
};

// Reads a whole file; false when it cannot be read.
bool read_file(const std::string &path, std::string &out);
// Writes a file through a temporary file and a rename.
bool write_file_atomic(const std::string &path, const std::string &text, mode_t mode = 0644);
bool parse_json(const std::string &text, Json::Value &out, std::string *err = nullptr);
std::string to_json(const Json::Value &v);
// Creates a directory and its parents.
bool make_dirs(const std::string &path);

}  // namespace qvtsim

#endif
