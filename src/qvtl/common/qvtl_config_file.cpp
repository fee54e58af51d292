// The configuration file transaction: the process mutex, the file lock,
// reading the file into the store and rewriting it.
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qvtl_config_store.h"
#include "qvtl_platform.h"
#include "qvtl_context.h"

namespace {

#define QVTL_CFG_LOCK_ATTEMPTS 60
#define QVTL_CFG_LINE_MAX 1023

qvtl_config_txn &txn()
{
    return qvtl_ctx().txn;
}

bool same_file(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

#define QVTL_CFG_MAX_LINKS 40

// The directory part of `path` ("/etc" for "/etc/qvt.conf").
std::string dir_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The file `path` names once its symbolic links are followed, as the
// platform root sees them: an absolute link target is a platform path, a
// relative one is taken from the link's directory. A path that is no link
// (or does not exist yet) is its own target. Empty when the links loop.
std::string resolve_links(const char *path)
{
    std::string cur = path;
    for (int hops = 0; hops < QVTL_CFG_MAX_LINKS; hops++) {
        char buf[4096];
        ssize_t n = qvtl_pf_readlink(cur.c_str(), buf, sizeof buf - 1);
        if (n < 0)
            return cur;
        if (n == 0)
            return "";
        std::string link(buf, (size_t)n);
        cur = link[0] == '/' ? link : dir_of(cur) + "/" + link;
    }
    return "";
}

// Whether `name` is `base` followed by "." and the six characters a
// temporary file of the rewrite gets (letters and digits).
bool is_rewrite_temp(const char *name, const std::string &base)
{
    size_t n = base.size();
    if (strncmp(name, base.c_str(), n) != 0 || name[n] != '.' || strlen(name) != n + 7)
        return false;
    for (const char *p = name + n + 1; *p; p++)
        if (!isalnum((unsigned char)*p))
            return false;
    return true;
}

// Removes the temporary files a rewrite of `file` left behind when it was
// killed. Runs with the lock held, when no rewrite can be under way.
void remove_rewrite_temps(const std::string &file)
{
    std::string dir = dir_of(file), base = file.substr(file.rfind('/') + 1);
    void *d = qvtl_pf_opendir(dir.c_str());
    if (!d)
        return;
    std::vector<std::string> stale;
    qvt_platform_dirent_t ent;
    while (qvtl_pf_readdir(d, &ent) == 1)
        if (is_rewrite_temp(ent.name, base))
            stale.push_back((dir == "/" ? "" : dir) + "/" + ent.name);
    qvtl_pf_closedir(d);
    for (const std::string &f : stale)
        qvtl_pf_unlink(f.c_str());
}

// Takes the exclusive lock on the file now at `path` (behind its links),
// creating it (0600) when missing. A lock taken on a file that was meanwhile
// replaced is given up and the new file is locked instead.
qvt_status_t take_lock(const char *path)
{
    for (int attempt = 0; attempt < QVTL_CFG_LOCK_ATTEMPTS;) {
        std::string target = resolve_links(path);
        if (target.empty())
            return QVT_STATUS_EFOPEN;
        int fd = qvtl_pf_open(target.c_str(), O_RDWR | O_CREAT, 0600);
        if (fd < 0)
            return QVT_STATUS_EFOPEN;
        if (qvtl_pf_flock(fd, LOCK_EX | LOCK_NB) != 0) {
            qvtl_pf_close(fd);
            attempt++;
            qvtl_pf_sleep(1);
            continue;
        }
        struct stat held, now;
        if (qvtl_pf_fstat(fd, &held) == 0 && resolve_links(path) == target &&
            qvtl_pf_stat(target.c_str(), &now) == 0 && same_file(held, now)) {
            txn().lock_fd = fd;
            txn().target = std::move(target);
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
    if (txn().lock_fd >= 0) {
        qvtl_pf_flock(txn().lock_fd, LOCK_UN);
        qvtl_pf_close(txn().lock_fd);
    }
    txn().lock_fd = -1;
    txn().target.clear();
}

void end_transaction(void)
{
    release_lock();
    txn().owner.store(std::thread::id());
    txn().mutex.unlock();
}

// Gives the new file `fd` the owner of the locked file and its mode without
// group and other bits (the file holds authentication codes). The temporary
// file starts at 0600; where the platform cannot change owner or mode it
// stays so, which is never wider.
void keep_owner_and_mode(int fd)
{
    struct stat old, now;
    if (qvtl_pf_fstat(txn().lock_fd, &old) != 0 || qvtl_pf_fstat(fd, &now) != 0)
        return;
    if (old.st_uid != now.st_uid || old.st_gid != now.st_gid)
        qvtl_pf_fchown(fd, old.st_uid, old.st_gid);
    mode_t mode = old.st_mode & 0700;
    if (mode != (now.st_mode & 07777))
        qvtl_pf_fchmod(fd, mode);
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

// The store's bytes as the writer and the parser see them: the adapter and
// IOC slots, the global flags, the virtual-port lists and the kept lines.
std::string store_image(void)
{
    const qvtl_config_store &c = qvtl_ctx().config;
    std::string image;
    image.reserve(sizeof c.ad + sizeof c.ioc + sizeof c.config_all + 1024);
    image.append(reinterpret_cast<const char *>(c.ad), sizeof c.ad);
    image.append(reinterpret_cast<const char *>(c.ioc), sizeof c.ioc);
    image.append(reinterpret_cast<const char *>(c.config_all), sizeof c.config_all);
    for (const qvtl_ioc_config_t &slot : c.ioc)
        for (const qvtl_vf_config_t *v = slot.vport; v; v = v->next)
            image.append(reinterpret_cast<const char *>(v), sizeof *v);
    for (const std::string &line : c.kept)
        image.append(line).append(1, '\0');
    return image;
}

// What the store held right after it was last parsed from a text. While the
// store still holds exactly that, the same text need not be parsed again and
// a transaction that changed nothing need not be rendered to know it: during
// a scan each IOC loads and syncs the same file, and parsing and rendering
// all of it each time made discovery grow with the square of the IOCs.
// Guarded by the transaction mutex.
struct parsed_store {
    bool valid = false;
    std::string text;    // the text parsed
    std::string image;   // store_image() right after
    int canonical = -1;  // whether rendering that store gives the text again; -1 not known
};

parsed_store &last_parse(void)
{
    static parsed_store p;
    return p;
}

// Whether the store holds exactly the parse of `text`.
bool store_is_parse_of(const std::string &text)
{
    const parsed_store &p = last_parse();
    return p.valid && p.text == text && store_image() == p.image;
}

}  // namespace

qvt_status_t qvtl_config_load(const char *path)
{
    if (!path)
        return QVT_STATUS_EINVAL;
    if (txn().owner.load() == std::this_thread::get_id())
        return QVT_STATUS_FAILED;  // this thread's transaction is already open
    txn().mutex.lock();
    txn().owner.store(std::this_thread::get_id());
    qvt_status_t st = take_lock(path);
    if (st != QVT_STATUS_OK) {
        txn().owner.store(std::thread::id());
        txn().mutex.unlock();
        return st;
    }
    remove_rewrite_temps(path);
    if (txn().target != path)
        remove_rewrite_temps(txn().target);
    std::string text;
    if (!read_all(txn().lock_fd, text)) {
        end_transaction();
        return QVT_STATUS_EFOPEN;
    }
    if (!store_is_parse_of(text)) {
        qvtl_config_reset();
        parse_text(text);
        parsed_store &p = last_parse();
        p.text = text;
        p.image = store_image();
        p.canonical = -1;
        p.valid = true;
    }
    txn().loaded = std::move(text);
    return QVT_STATUS_OK;
}

qvt_status_t qvtl_config_sync(const char *path)
{
    if (!path || txn().owner.load() != std::this_thread::get_id())
        return QVT_STATUS_FAILED;  // no transaction of this thread: nothing may be written
    if (store_is_parse_of(txn().loaded)) {
        // Unchanged since the load: the render is that of the loaded text's parse.
        parsed_store &p = last_parse();
        if (p.canonical < 0)
            p.canonical = qvtl_config_render() == p.text ? 1 : 0;
        if (p.canonical == 1) {
            end_transaction();  // nothing changed: the file stays as it is
            return QVT_STATUS_OK;
        }
    }
    std::string text = qvtl_config_render();
    if (text == txn().loaded) {
        end_transaction();  // nothing changed: the file stays as it is
        return QVT_STATUS_OK;
    }
    // Behind a symbolic link the target is replaced in its own directory, so
    // the link stays and points at the new file.
    const std::string &target = txn().target;
    std::string tmpl = target + ".XXXXXX";
    qvt_status_t st = QVT_STATUS_CNFG_FAILED;
    int fd = qvtl_pf_mkstemp(&tmpl[0]);
    if (fd >= 0) {
        keep_owner_and_mode(fd);
        bool ok = qvtl_pf_write_all(fd, text.data(), text.size()) == 0 && qvtl_pf_fsync(fd) == 0;
        ok = (qvtl_pf_close(fd) == 0) && ok;
        if (ok && qvtl_pf_rename(tmpl.c_str(), target.c_str()) == 0) {
            st = QVT_STATUS_OK;
            txn().rewrites++;
            int dfd = qvtl_pf_open(dir_of(target).c_str(), O_RDONLY | O_DIRECTORY);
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
    if (txn().owner.load() == std::this_thread::get_id())
        end_transaction();
}

unsigned long qvtl_config_rewrite_count(void)
{
    return txn().rewrites.load();
}
