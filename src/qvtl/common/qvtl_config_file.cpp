// The configuration file transaction: the process mutex, the file lock,
// reading the file into the store and rewriting it.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "qvtl_config_store.h"
#include "qvtl_platform.h"

namespace {

#define QVTL_CFG_LOCK_ATTEMPTS 60
#define QVTL_CFG_LINE_MAX 1023

struct ConfigTransaction {
    std::mutex mutex;                        // one transaction per process at a time
    std::atomic<std::thread::id> owner{};    // thread holding the transaction
    int lock_fd = -1;                        // descriptor holding the file lock
    std::atomic<unsigned long> rewrites{0};  // files rewritten by this process
    std::string loaded;                      // the file's text as the transaction read it
};

ConfigTransaction g_txn;

bool same_file(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Takes the exclusive lock on the file now at `path`, creating it (0600)
// when missing. A lock taken on a file that was meanwhile replaced is given
// up and the new file is locked instead.
qvt_status_t take_lock(const char *path)
{
    for (int attempt = 0; attempt < QVTL_CFG_LOCK_ATTEMPTS;) {
        int fd = qvtl_pf_open(path, O_RDWR | O_CREAT, 0600);
        if (fd < 0)
            return QVT_STATUS_EFOPEN;
        if (qvtl_pf_flock(fd, LOCK_EX | LOCK_NB) != 0) {
            qvtl_pf_close(fd);
            attempt++;
            qvtl_pf_sleep(1);
            continue;
        }
        struct stat held, now;
        if (qvtl_pf_fstat(fd, &held) == 0 && qvtl_pf_stat(path, &now) == 0 &&
            same_file(held, now)) {
            g_txn.lock_fd = fd;
            return QVT_STATUS_OK;
        }
        // Replaced by a writer that finished meanwhile: lock the new file.
        qvtl_pf_flock(fd, LOCK_UN);
        qvtl_pf_close(fd);
    }
    return QVT_STATUS_EFOPEN;
}

void release_lock(void)
{
    if (g_txn.lock_fd >= 0) {
        qvtl_pf_flock(g_txn.lock_fd, LOCK_UN);
        qvtl_pf_close(g_txn.lock_fd);
    }
    g_txn.lock_fd = -1;
}

void end_transaction(void)
{
    release_lock();
    g_txn.owner.store(std::thread::id());
    g_txn.mutex.unlock();
}

bool read_all(int fd, std::string &out)
{
    if (qvtl_pf_lseek(fd, 0, SEEK_SET) < 0)
        return false;
    char buf[8192];
    for (;;) {
        ssize_t n = qvtl_pf_read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buf, (size_t)n);
    }
}

// Parses the file's text as lines of at most 1023 characters; comment lines
// (first character '#') are skipped.
void parse_text(const std::string &text)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = (nl == std::string::npos) ? text.size() : nl + 1;
        if (end - pos > QVTL_CFG_LINE_MAX)
            end = pos + QVTL_CFG_LINE_MAX;
        std::string line = text.substr(pos, end - pos);
        pos = end;
        if (line[0] != '#')
            qvtl_config_parse(line.c_str());
    }
}

// The directory part of `path` ("/etc" for "/etc/qvt.conf").
std::string dir_of(const char *path)
{
    const char *slash = strrchr(path, '/');
    if (!slash || slash == path)
        return "/";
    return std::string(path, slash);
}

}  // namespace

qvt_status_t qvtl_config_load(const char *path)
{
    if (!path)
        return QVT_STATUS_EINVAL;
    if (g_txn.owner.load() == std::this_thread::get_id())
        return QVT_STATUS_FAILED;  // this thread's transaction is already open
    g_txn.mutex.lock();
    g_txn.owner.store(std::this_thread::get_id());
    qvt_status_t st = take_lock(path);
    if (st != QVT_STATUS_OK) {
        g_txn.owner.store(std::thread::id());
        g_txn.mutex.unlock();
        return st;
    }
    std::string text;
    if (!read_all(g_txn.lock_fd, text)) {
        end_transaction();
        return QVT_STATUS_EFOPEN;
    }
    qvtl_config_reset();
    parse_text(text);
    g_txn.loaded = std::move(text);
    return QVT_STATUS_OK;
}

qvt_status_t qvtl_config_sync(const char *path)
{
    if (!path || g_txn.owner.load() != std::this_thread::get_id())
        return QVT_STATUS_FAILED;  // no transaction of this thread: nothing may be written
    std::string text = qvtl_config_render();
    if (text == g_txn.loaded) {
        end_transaction();  // nothing changed: the file stays as it is
        return QVT_STATUS_OK;
    }
    std::string tmpl = std::string(path) + ".XXXXXX";
    qvt_status_t st = QVT_STATUS_CNFG_FAILED;
    int fd = qvtl_pf_mkstemp(&tmpl[0]);
    if (fd >= 0) {
        bool ok = qvtl_pf_write_all(fd, text.data(), text.size()) == 0 && qvtl_pf_fsync(fd) == 0;
        ok = (qvtl_pf_close(fd) == 0) && ok;
        if (ok && qvtl_pf_rename(tmpl.c_str(), path) == 0) {
            st = QVT_STATUS_OK;
            g_txn.rewrites++;
            int dfd = qvtl_pf_open(dir_of(path).c_str(), O_RDONLY | O_DIRECTORY);
            if (dfd >= 0) {
                qvtl_pf_fsync(dfd);  // the rename itself reaches the disk
                qvtl_pf_close(dfd);
            }
        } else {
            qvtl_pf_unlink(tmpl.c_str());
        }
    }
    end_transaction();
    return st;
}

void qvtl_config_unload(void)
{
    if (g_txn.owner.load() == std::this_thread::get_id())
        end_transaction();
}

unsigned long qvtl_config_rewrite_count(void)
{
    return g_txn.rewrites.load();
}
