#ifndef QVTSIM_JOURNAL_BUFFER_H
#define QVTSIM_JOURNAL_BUFFER_H

// The journal's buffer: a region of the root's shared file (sim_shared.h)
// that every process of the root maps. A command's line is copied into it
// under one process-shared, robust mutex, so appending costs no system call
// in the common case and the lines of all threads and processes keep one
// order. The waiting lines go to journal.jsonl in one write when the buffer
// holds a quarter of the journal's limit (at most kCapacity), and whenever a
// reader asks, so a reader sees every command answered before it asked.
//
// Nothing half-written is ever seen and nothing answered is lost when a
// process dies: the count of waiting bytes moves only after a line is whole
// in the buffer (a process killed while copying leaves only whole lines), the
// buffer outlives every process (a later one writes it out), and a process
// killed while writing to the file leaves a note (the file's size before,
// the length written) from which the next holder of the mutex keeps a
// completed write or cuts the file back and writes the lines again.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace qvtsim {

class SharedArea;

class JournalBuffer {
public:
    // Bytes of lines the buffer holds at most before they go to the file.
    static const size_t kCapacity = 256u << 10;

    JournalBuffer() = default;
    // Writes out the waiting lines, so a normal stop loses none.
    ~JournalBuffer();
    JournalBuffer(const JournalBuffer &) = delete;
    JournalBuffer &operator=(const JournalBuffer &) = delete;

    // Uses the buffer in `shared` (mapped) for the journal of `root`,
    // setting it up when no process has yet. Until the buffer is destroyed
    // its lines are also written out at the process's exit. False (errno
    // set) when the buffer cannot be set up.
    bool open(SharedArea &shared, const std::string &root);
    bool is_open() const { return area_ != nullptr; }

    // Appends one whole line (with its newline) after every line appended
    // before it by any thread or process. The waiting lines go to the file
    // first when they and the line would pass a quarter of `max` (or
    // kCapacity); a line that long goes straight to the file after them. The
    // file rotates to journal.jsonl.1 after a write leaves it past `max`
    // bytes. Lines the file refuses are dropped, never written in part.
    void append(const char *line, size_t len, uint64_t max);
    // Writes the waiting lines to the file. False (errno set) when they
    // could not be written (they are dropped).
    bool flush();
    // Writes the waiting lines to the file, then runs `fn` while no line can
    // be appended or written: the journal files then hold every line
    // appended before, each whole. False (errno set, `fn` not run) when the
    // mutex cannot be taken.
    bool with_lines_written(const std::function<void()> &fn);
    // Drops the waiting lines and removes the journal and its previous file.
    void clear();

private:
    struct Area;
    class Holder;
    bool lock();
    void unlock();
    void recover_locked();
    bool write_locked(const char *data, size_t len, bool from_buffer);
    bool flush_locked();

    Area *area_ = nullptr;
    std::string root_;
    std::string path_;  // journal.jsonl of the root
};

// Runs `fn` on the journal buffer of `root`, for a process that runs no
// command there; returns what `fn` returns. False (errno set, `fn` not run)
// when the root's shared file cannot be mapped or the buffer set up.
bool with_journal_buffer(const std::string &root, const std::function<bool(JournalBuffer &)> &fn);

// Writes the waiting lines of `root`'s journal to its file, so a reader of
// journal.jsonl sees every command answered so far. False (errno set) when
// the root has no shared file or the lines could not be written.
bool flush_journal(const std::string &root);

}  // namespace qvtsim

#endif
