// The simulator's shared state document and journal.
#include "sim_store.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <sstream>

namespace qvtsim {

std::string state_dir(const std::string &root)
{
    return root + "/.qvtsim";
}
std::string state_path(const std::string &root)
{
    return state_dir(root) + "/state.json";
}
std::string journal_path(const std::string &root)
{
    return state_dir(root) + "/journal.jsonl";
}
static std::string lock_path(const std::string &root)
{
    return state_dir(root) + "/lock";
}

void remove_journal(const std::string &root)
{
    ::unlink((journal_path(root) + ".1").c_str());
    ::unlink(journal_path(root).c_str());
}

bool read_file(const std::string &path, std::string &out)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    out.clear();
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        out.reserve((size_t)st.st_size);
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            int err = errno;
            ::close(fd);
            errno = err;
            return n == 0;
        }
        out.append(buf, (size_t)n);
    }
}

bool write_file_atomic(const std::string &path, const std::string &text, mode_t mode)
{
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkostemp(&tmp[0], O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t off = 0;
    bool ok = true;
    while (ok && off < text.size()) {
        ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            off += (size_t)n;
    }
    ok = ok && ::fchmod(fd, mode) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        errno = err;
        return false;
    }
    return true;
}

bool parse_json(const std::string &text, Json::Value &out, std::string *err)
{
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    std::string e;
    bool ok = r->parse(text.data(), text.data() + text.size(), &out, &e);
    if (err)
        *err = e;
    return ok;
}

std::string to_json(const Json::Value &v)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

bool make_dirs(const std::string &path)
{
    if (path.empty())
        return true;
    // A relative path stays relative to the working directory.
    std::string cur = path[0] == '/' ? "/" : "";
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/')) {
        if (part.empty())
            continue;
        cur += part;
        if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        cur += "/";
    }
    return true;
}

namespace {

std::atomic<uint64_t> g_next_store_id{1};

// "16m", "64k", "1048576": bytes; 0 when not a positive size.
uint64_t parse_size(const char *text)
{
    if (!text || !*text)
        return 0;
    char *end = nullptr;
    unsigned long long n = strtoull(text, &end, 10);
    if (end == text)
        return 0;
    if (*end == 'k' || *end == 'K')
        n <<= 10, end++;
    else if (*end == 'm' || *end == 'M')
        n <<= 20, end++;
    return *end ? 0 : (uint64_t)n;
}

// Forks seen by this process: a lock descriptor inherited from the parent
// shares the parent's open file, and so its locks, and is not used.
std::atomic<uint64_t> g_forks{0};
std::atomic<pid_t> g_pid{0};
void count_fork()
{
    g_forks.fetch_add(1, std::memory_order_relaxed);
    g_pid.store(0, std::memory_order_relaxed);
}
const int g_fork_handler = pthread_atfork(nullptr, nullptr, count_fork);

// The lock descriptors of the calling thread, one slot per store: OFD locks
// belong to the open file, so each thread needs its own to exclude the
// others.
struct ThreadLocks {
    struct Slot {
        uint64_t store = 0;
        uint64_t forks = 0;
        int fd = -1;

        // Closes the descriptor and frees the slot.
        void clear()
        {
            if (fd >= 0)
                ::close(fd);
            *this = Slot();
        }
    };
    Slot slots[8];
    size_t next = 0;
    ~ThreadLocks()
    {
        for (Slot &s : slots)
            s.clear();
    }
};
thread_local ThreadLocks t_locks;

// The calling thread's slot of store `store`, made (with no descriptor)
// when it has none; a slot inherited over a fork is closed and made again.
ThreadLocks::Slot &thread_slot(uint64_t store)
{
    uint64_t forks = g_forks.load(std::memory_order_relaxed);
    for (ThreadLocks::Slot &s : t_locks.slots)
        if (s.store == store) {
            if (s.forks == forks)
                return s;
            s.clear();  // the parent's: closing it here leaves the parent's locks
        }
    ThreadLocks::Slot &s = t_locks.slots[t_locks.next++ % 8];
    s.clear();  // an older store's descriptors make room
    s.store = store;
    s.forks = forks;
    return s;
}

}  // namespace

pid_t current_pid()
{
    pid_t pid = g_pid.load(std::memory_order_relaxed);
    if (!pid) {
        pid = getpid();
        g_pid.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

Store::Store(std::string root) : root_(std::move(root)), id_(g_next_store_id++)
{
    journal_max_env_ = parse_size(secure_getenv("QVTSIM_JOURNAL_MAX"));
    const char *payload = secure_getenv("QVTSIM_JOURNAL_PAYLOAD");
    if (payload && *payload)
        journal_payload_env_ = strcmp(payload, "0") != 0 && strcmp(payload, "off") != 0;
}

Store::~Store()
{
    (void)g_fork_handler;
    for (ThreadLocks::Slot &s : t_locks.slots)
        if (s.store == id_)
            s.clear();
}

bool Store::attach()
{
    if (attached_.load(std::memory_order_acquire))
        return true;
    std::lock_guard<std::mutex> guard(attach_mutex_);
    if (!attached_.load(std::memory_order_relaxed)) {
        if (!shared_.map(root_))
            return false;
        attached_.store(true, std::memory_order_release);
    }
    return true;
}

int Store::lock_fd()
{
    ThreadLocks::Slot &s = thread_slot(id_);
    if (s.fd < 0)
        s.fd = ::open(lock_path(root_).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    return s.fd;
}

bool Store::lock(short type)
{
    int fd = lock_fd();
    if (fd < 0)
        return false;
    struct flock fl;
    memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    while (::fcntl(fd, F_OFD_SETLKW, &fl) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

void Store::unlock()
{
    int fd = lock_fd();
    struct flock fl;
    memset(&fl, 0, sizeof fl);
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    ::fcntl(fd, F_OFD_SETLK, &fl);
}

bool Store::refresh_locked()
{
    uint64_t gen = shared_.generation();
    if (loaded_ && gen == generation_)
        return true;
    std::string text;
    Json::Value v;
    if (!read_file(state_path(root_), text))
        return false;
    if (!parse_json(text, v)) {
        errno = EIO;
        return false;
    }
    state_.swap(v);
    derive_locked();
    loaded_ = true;
    generation_ = gen;
    publish_locked();
    return true;
}

void Store::derive_locked()
{
    index_.build(state_);
    facts_.build(state_);
    facts_.journal_payload = journal_payload(state_);
    facts_.journal_max = journal_max(state_);
}

void Store::publish_locked()
{
    const uint64_t mask = ~0ull >> 3;
    absent_at_.store(((generation_ & mask) << 3) | kAbsentKnown | facts_.absent,
                     std::memory_order_release);
}

bool Store::driver_absent(unsigned driver)
{
    if (!attach())
        return false;
    const uint64_t mask = ~0ull >> 3;
    uint64_t known = absent_at_.load(std::memory_order_acquire);
    if ((known & kAbsentKnown) && (known >> 3) == (shared_.generation() & mask))
        return (known & driver) != 0;
    bool absent = false;
    read_state([&](const Json::Value &) { absent = (facts_.absent & driver) != 0; });
    return absent;
}

bool Store::save_locked()
{
    std::string text = to_json(state_);
    // The generation moves before the rename: a process that re-reads under
    // its lock after this one's release finds the new document, and one that
    // dies in between leaves the old document under a new generation.
    shared_.bump_generation();
    generation_ = shared_.generation();
    if (!write_file_atomic(state_path(root_), text)) {
        loaded_ = false;  // re-read what is on disk
        return false;
    }
    return true;
}

bool Store::with_state(const std::function<bool(Json::Value &)> &fn)
{
    if (!attach() || !lock(F_WRLCK))
        return false;
    bool ok;
    int err = 0;
    {
        std::unique_lock<ReaderGate> guard(cache_mutex_);
        ok = refresh_locked();
        if (ok) {
            bool changed;
            try {
                changed = fn(state_);
            } catch (...) {
                loaded_ = false;  // a half-made change is dropped
                guard.unlock();
                unlock();
                throw;
            }
            if (changed) {
                derive_locked();
                ok = save_locked();
                if (ok)
                    publish_locked();
            }
        }
        err = errno;
    }
    unlock();
    errno = err;
    return ok;
}

bool Store::read_state(const std::function<void(const Json::Value &)> &fn)
{
    if (!attach())
        return false;
    {
        // The generation moves before a change is renamed into place and
        // the changer holds its lock until then: an unmoved generation means
        // this copy is the current state, and a moved one is re-read under
        // the lock, after the change.
        std::shared_lock<ReaderGate> reader(cache_mutex_);
        if (loaded_ && generation_ == shared_.generation()) {
            fn(state_);
            return true;
        }
    }
    if (!lock(F_RDLCK))
        return false;
    bool ok = true;
    int err = 0;
    try {
        {
            std::unique_lock<ReaderGate> writer(cache_mutex_);
            ok = refresh_locked();
            err = errno;
        }
        // No change can come in between: this process holds the shared lock.
        std::shared_lock<ReaderGate> reader(cache_mutex_);
        if (ok)
            fn(state_);
    } catch (...) {
        unlock();
        throw;
    }
    unlock();
    errno = err;
    return ok;
}

bool Store::snapshot(Json::Value &out)
{
    return read_state([&](const Json::Value &s) { out = s; });
}

uint64_t Store::journal_max(const Json::Value &state) const
{
    if (journal_max_env_)
        return journal_max_env_;
    const Json::Value &max = member(member(state, "control"), "journal_max");
    return max.isUInt64() && max.asUInt64() ? max.asUInt64() : kDefaultJournalMax;
}

bool Store::journal_payload(const Json::Value &state) const
{
    if (journal_payload_env_ >= 0)
        return journal_payload_env_ != 0;
    const Json::Value &on = member(member(state, "control"), "journal_payload");
    return !on.isBool() || on.asBool();
}

bool Store::open_journal()
{
    if (journal_open_.load(std::memory_order_acquire))
        return true;
    if (!attach())
        return false;
    std::lock_guard<std::mutex> guard(journal_mutex_);
    if (!journal_open_.load(std::memory_order_relaxed)) {
        if (!journal_.open(shared_, root_))
            return false;
        journal_open_.store(true, std::memory_order_release);
    }
    return true;
}

void Store::journal(const std::string &line)
{
    if (open_journal())
        journal_.append(line.data(), line.size(), facts_.journal_max);
}

}  // namespace qvtsim
