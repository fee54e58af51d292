// The journal's shared buffer and its writes to journal.jsonl.
#include "sim_journal_buffer.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <mutex>
#include <set>

#include "sim_shared.h"
#include "sim_store.h"

namespace qvtsim {

// The buffer as it lies in the shared file. Everything after `mutex` is
// read and written only by the mutex's holder; the fields a process killed
// in mid-update could leave half-done are atomics moved last.
struct JournalBuffer::Area {
    // 0: never set up; 1: ready; else twice the id of the process setting
    // it up.
    std::atomic<uint64_t> setup;
    pthread_mutex_t mutex;  // process-shared and robust
    uint64_t max;           // the limit the last line came with
    // Bytes of whole lines waiting in `lines`; moved after a line is copied.
    std::atomic<uint64_t> pending;
    // A write to the file in progress (1), described by the note below.
    std::atomic<uint64_t> writing;
    uint64_t note_ino;      // the file written to
    uint64_t note_size;     // its size before the write
    uint64_t note_len;      // bytes written
    uint64_t note_pending;  // whether they were the waiting lines
    alignas(64) char lines[kCapacity];
};
static_assert(std::atomic<uint64_t>::is_always_lock_free,
              "journal counts shared between processes");

namespace {

// The buffers of this process, written out at its exit. Never destroyed:
// threads may still append while the process exits.
struct OpenBuffers {
    std::mutex mutex;
    std::set<JournalBuffer *> buffers;
};
OpenBuffers &open_buffers()
{
    static OpenBuffers *open = new OpenBuffers;
    return *open;
}

void flush_open_buffers()
{
    OpenBuffers &open = open_buffers();
    std::lock_guard<std::mutex> guard(open.mutex);
    for (JournalBuffer *b : open.buffers)
        b->flush();
}

void remember(JournalBuffer *b)
{
    static std::once_flag at_exit;
    std::call_once(at_exit, [] { atexit(flush_open_buffers); });
    OpenBuffers &open = open_buffers();
    std::lock_guard<std::mutex> guard(open.mutex);
    open.buffers.insert(b);
}

void forget(JournalBuffer *b)
{
    OpenBuffers &open = open_buffers();
    std::lock_guard<std::mutex> guard(open.mutex);
    open.buffers.erase(b);
}

// Writes all of `len` bytes; false (errno set) on a failed or empty write.
bool write_all(int fd, const char *data, size_t len)
{
    while (len) {
        ssize_t n = ::write(fd, data, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        len -= (size_t)n;
    }
    return true;
}

// Tries at the buffer's mutex before a thread sleeps on it.
const int kLockSpins = 100;

// One step of a spin wait: lets the core's other thread run.
inline void spin_pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

// Holds the buffer's mutex for a scope.
class JournalBuffer::Holder {
public:
    explicit Holder(JournalBuffer &b) : b_(b), held_(b.lock()) {}
    ~Holder()
    {
        if (held_)
            b_.unlock();
    }
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;
    bool held() const { return held_; }

private:
    JournalBuffer &b_;
    bool held_;
};

JournalBuffer::~JournalBuffer()
{
    if (!area_)
        return;
    forget(this);
    flush();
}

bool JournalBuffer::open(SharedArea &shared, const std::string &root)
{
    static_assert(sizeof(Area) <= kJournalAreaBytes, "journal buffer outgrows its room");
    assert(!area_ && shared.mapped());
    Area *a = static_cast<Area *>(shared.journal_area());
    // The first process to get here sets the mutex up; a process that died
    // doing so leaves the set-up to the next.
    for (;;) {
        uint64_t s = a->setup.load(std::memory_order_acquire);
        if (s == 1)
            break;
        if (s == 0) {
            const uint64_t mine = 2 * (uint64_t)current_pid();
            if (!a->setup.compare_exchange_strong(s, mine))
                continue;
            pthread_mutexattr_t attr;
            pthread_mutexattr_init(&attr);
            pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
            pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
            int rc = pthread_mutex_init(&a->mutex, &attr);
            pthread_mutexattr_destroy(&attr);
            if (rc != 0) {
                a->setup.store(0, std::memory_order_release);
                errno = rc;
                return false;
            }
            a->max = kDefaultJournalMax;
            a->pending.store(0);
            a->writing.store(0);
            a->setup.store(1, std::memory_order_release);
            break;
        }
        if (::kill((pid_t)(s / 2), 0) != 0 && errno == ESRCH)
            a->setup.compare_exchange_strong(s, 0);
        else
            sched_yield();
    }
    area_ = a;
    root_ = root;
    path_ = journal_path(root);
    remember(this);
    return true;
}

bool JournalBuffer::lock()
{
    // A holder copies one line and lets go: a short wait for it spins,
    // which costs less than sleeping on the process-shared futex and being
    // woken. A holder writing the file or not running gets the sleepers.
    int rc = EBUSY;
    for (int spins = 0; rc == EBUSY && spins < kLockSpins; spins++) {
        rc = pthread_mutex_trylock(&area_->mutex);
        if (rc == EBUSY)
            spin_pause();
    }
    if (rc == EBUSY)
        rc = pthread_mutex_lock(&area_->mutex);
    if (rc == EOWNERDEAD) {
        recover_locked();
        rc = pthread_mutex_consistent(&area_->mutex);
    }
    if (rc != 0) {
        errno = rc;
        return false;
    }
    return true;
}

void JournalBuffer::unlock()
{
    pthread_mutex_unlock(&area_->mutex);
}

void JournalBuffer::recover_locked()
{
    // The holder died. Lines it was copying were never counted; a write it
    // had begun either completed (its lines are in the file) or was cut
    // short: the file goes back to its size before, and lines that came from
    // the buffer, still counted there, are written again.
    if (area_->writing.load()) {
        struct stat st;
        if (::stat(path_.c_str(), &st) == 0 && (uint64_t)st.st_ino == area_->note_ino) {
            const uint64_t end = area_->note_size + area_->note_len;
            if ((uint64_t)st.st_size == end) {
                if (area_->note_pending)
                    area_->pending.store(0);
            } else if ((uint64_t)st.st_size > area_->note_size) {
                (void)::truncate(path_.c_str(), (off_t)area_->note_size);
            }
        }
        area_->writing.store(0);
    }
    if (area_->pending.load() > kCapacity)
        area_->pending.store(0);  // not a count this code wrote
}

bool JournalBuffer::write_locked(const char *data, size_t len, bool from_buffer)
{
    int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok) {
        area_->note_ino = (uint64_t)st.st_ino;
        area_->note_size = (uint64_t)st.st_size;
        area_->note_len = len;
        area_->note_pending = from_buffer;
        area_->writing.store(1);
        ok = write_all(fd, data, len);
        if (!ok) {
            int err = errno;
            (void)::ftruncate(fd, st.st_size);  // no line in part
            errno = err;
        }
        if (from_buffer)
            area_->pending.store(0);
        area_->writing.store(0);
    }
    int err = errno;
    // Past its limit the journal starts again, keeping one previous file.
    if (ok && (uint64_t)st.st_size + len > area_->max)
        ::rename(path_.c_str(), (path_ + ".1").c_str());
    ::close(fd);
    errno = err;
    return ok;
}

bool JournalBuffer::flush_locked()
{
    const uint64_t pending = area_->pending.load();
    return pending == 0 || write_locked(area_->lines, pending, true);
}

void JournalBuffer::append(const char *line, size_t len, uint64_t max)
{
    Holder held(*this);
    if (!held.held())
        return;
    area_->max = max;
    const uint64_t flush_at = max / 4 < kCapacity ? (max / 4 ? max / 4 : 1) : kCapacity;
    uint64_t pending = area_->pending.load();
    if (pending + len > flush_at) {
        flush_locked();
        pending = 0;
    }
    if (len >= flush_at) {
        write_locked(line, len, false);
        return;
    }
    memcpy(area_->lines + pending, line, len);
    area_->pending.store(pending + len, std::memory_order_release);
}

bool JournalBuffer::flush()
{
    Holder held(*this);
    return held.held() && flush_locked();
}

bool JournalBuffer::with_lines_written(const std::function<void()> &fn)
{
    Holder held(*this);
    if (!held.held())
        return false;
    flush_locked();
    fn();
    return true;
}

void JournalBuffer::clear()
{
    Holder held(*this);
    if (held.held())
        area_->pending.store(0);
    remove_journal(root_);
}

bool with_journal_buffer(const std::string &root, const std::function<bool(JournalBuffer &)> &fn)
{
    SharedArea shared;
    JournalBuffer buffer;  // gone before the mapping
    return shared.map(root) && buffer.open(shared, root) && fn(buffer);
}

bool flush_journal(const std::string &root)
{
    return with_journal_buffer(root, [](JournalBuffer &b) { return b.flush(); });
}

}  // namespace qvtsim
