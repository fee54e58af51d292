// The simulator's shared state file and journal.
#include "sim_store.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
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

bool read_file(const std::string &path, std::string &out)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    out.clear();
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
    std::string cur;
    std::stringstream ss(path);
    std::string part;
    if (path[0] == '/')
        cur = "";
    while (std::getline(ss, part, '/')) {
        if (part.empty())
            continue;
        cur += "/" + part;
        if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

Store::Store(std::string root) : root_(std::move(root)) {}

Store::~Store()
{
    if (lock_fd_ >= 0)
        ::close(lock_fd_);
}

bool Store::lock()
{
    mutex_.lock();
    if (lock_fd_ < 0)
        lock_fd_ = ::open(lock_path(root_).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock_fd_ < 0) {
        mutex_.unlock();
        return false;
    }
    while (::flock(lock_fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            mutex_.unlock();
            return false;
        }
    }
    return true;
}

void Store::unlock()
{
    ::flock(lock_fd_, LOCK_UN);
    mutex_.unlock();
}

bool Store::refresh()
{
    struct stat st;
    if (::stat(state_path(root_).c_str(), &st) != 0)
        return false;
    if (loaded_ && st.st_ino == ino_ && st.st_size == size_ && st.st_mtim.tv_sec == mtime_s_ &&
        st.st_mtim.tv_nsec == mtime_ns_)
        return true;
    std::string text;
    Json::Value v;
    if (!read_file(state_path(root_), text) || !parse_json(text, v)) {
        errno = EIO;
        return false;
    }
    state_ = v;
    loaded_ = true;
    ino_ = st.st_ino;
    size_ = st.st_size;
    mtime_s_ = st.st_mtim.tv_sec;
    mtime_ns_ = st.st_mtim.tv_nsec;
    return true;
}

bool Store::save()
{
    if (!write_file_atomic(state_path(root_), to_json(state_)))
        return false;
    loaded_ = false;  // the next refresh takes the new file's identity
    return refresh();
}

bool Store::with_state(const std::function<bool(Json::Value &)> &fn)
{
    if (!lock())
        return false;
    bool ok = refresh();
    if (ok && fn(state_))
        ok = save();
    int err = errno;
    unlock();
    errno = err;
    return ok;
}

bool Store::snapshot(Json::Value &out)
{
    return with_state([&](Json::Value &s) {
        out = s;
        return false;
    });
}

void Store::journal(const Json::Value &entry)
{
    std::string line = to_json(entry) + "\n";
    int fd = ::open(journal_path(root_).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    ssize_t n = ::write(fd, line.data(), line.size());
    (void)n;
    ::close(fd);
}

}  // namespace qvtsim
