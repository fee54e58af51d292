// A directory tree remembered as it stands (folders, files with their bytes
// and permissions, symbolic links), watched for changes and put back after a
// run changed it: the fuzz targets that drive the real library over a
// simulated root start each input from the same files without laying the
// root out again, and look at the files only when something changed them.
#ifndef QVT_TEST_TREE_SNAPSHOT_H
#define QVT_TEST_TREE_SNAPSHOT_H

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qvttest {

class TreeSnapshot {
public:
    // Remembers everything under root except the entries named in `skip`
    // (paths relative to root, e.g. ".qvtsim/shared"; a skipped folder is
    // skipped with everything in it). Aborts when the tree cannot be read.
    TreeSnapshot(const std::string &root, const std::set<std::string> &skip)
        : root_(root), skip_(skip)
    {
        walk("", [&](const std::string &rel, const struct stat &st) {
            Entry e;
            e.mode = st.st_mode;
            if (S_ISREG(st.st_mode) && !readFile(full(rel), e.bytes))
                abort();
            if (S_ISLNK(st.st_mode) && !readLink(full(rel), e.bytes))
                abort();
            e.seen = st;
            entries_[rel] = e;
        });
        watch();
    }
    ~TreeSnapshot()
    {
        if (watch_ >= 0)
            close(watch_);
    }
    TreeSnapshot(const TreeSnapshot &) = delete;
    TreeSnapshot &operator=(const TreeSnapshot &) = delete;

    // Starts watching the tree as it now stands: changed() reports what
    // happens from here on. Aborts when the watches cannot be set.
    void watch()
    {
        if (watch_ >= 0)
            close(watch_);
        watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        const uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                  IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
        if (watch_ < 0 || inotify_add_watch(watch_, root_.c_str(), kChanges) < 0)
            abort();
        walk("", [&](const std::string &rel, const struct stat &st) {
            if (S_ISDIR(st.st_mode) && inotify_add_watch(watch_, full(rel).c_str(), kChanges) < 0)
                abort();
        });
    }

    // True when something was written, created, removed, renamed or changed
    // its permissions in the tree since the last watch() (or restore()).
    // Reading a file or opening it for writing without writing counts not.
    bool changed()
    {
        char events[4096];
        bool any = false;
        while (read(watch_, events, sizeof events) > 0)
            any = true;
        return any;
    }

    // Puts the tree back: removes entries added since, rewrites files in
    // place (so descriptors held on them stay valid) and recreates what was
    // removed; then watches it again. Aborts when that fails.
    void restore()
    {
        std::vector<std::string> extra;
        walk("", [&](const std::string &rel, const struct stat &st) {
            auto it = entries_.find(rel);
            if (it == entries_.end() || (it->second.mode & S_IFMT) != (st.st_mode & S_IFMT))
                extra.push_back(rel);
        });
        // Deepest first, so a folder is empty when its turn comes.
        for (auto it = extra.rbegin(); it != extra.rend(); ++it)
            removeAll(full(*it));
        for (auto &item : entries_) {  // map order: a folder before its contents
            Entry &e = item.second;
            const std::string path = full(item.first);
            struct stat st;
            bool present = lstat(path.c_str(), &st) == 0;
            if (present && same(e.seen, st))
                continue;
            if (S_ISDIR(e.mode)) {
                if (!present && mkdir(path.c_str(), e.mode & 07777) != 0)
                    abort();
                chmod(path.c_str(), e.mode & 07777);
            } else if (S_ISLNK(e.mode)) {
                unlink(path.c_str());
                if (symlink(e.bytes.c_str(), path.c_str()) != 0)
                    abort();
            } else if (S_ISREG(e.mode)) {
                if (!writeFile(path, e.bytes, e.mode & 07777))
                    abort();
            }
            if (lstat(path.c_str(), &e.seen) != 0)
                abort();
        }
        watch();
    }

private:
    struct Entry {
        mode_t mode = 0;
        std::string bytes;  // a file's contents or a link's target
        struct stat seen = {};
    };

    std::string full(const std::string &rel) const
    {
        return rel.empty() ? root_ : root_ + "/" + rel;
    }

    static bool same(const struct stat &a, const struct stat &b)
    {
        return a.st_mode == b.st_mode && a.st_size == b.st_size && a.st_ino == b.st_ino &&
               a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
    }

    // The names in folder `path` ("." and ".." left out); none when it
    // cannot be read.
    static std::vector<std::string> childrenOf(const std::string &path)
    {
        std::vector<std::string> names;
        if (DIR *dir = opendir(path.c_str())) {
            while (struct dirent *d = readdir(dir)) {
                std::string name = d->d_name;
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            closedir(dir);
        }
        return names;
    }

    // Calls fn(relative path, status) for every entry below `rel`, a folder
    // before what it holds, skipped entries left out.
    template <class Fn>
    void walk(const std::string &rel, Fn fn) const
    {
        for (const std::string &name : childrenOf(full(rel))) {
            std::string child = rel.empty() ? name : rel + "/" + name;
            if (skip_.count(child))
                continue;
            struct stat st;
            if (lstat(full(child).c_str(), &st) != 0)
                continue;
            fn(child, st);
            if (S_ISDIR(st.st_mode))
                walk(child, fn);
        }
    }

    static void removeAll(const std::string &path)
    {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            return;
        if (S_ISDIR(st.st_mode)) {
            for (const std::string &name : childrenOf(path))
                removeAll(path + "/" + name);
            rmdir(path.c_str());
        } else {
            unlink(path.c_str());
        }
    }

    static bool readFile(const std::string &path, std::string &out)
    {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return false;
        char buf[8192];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0)
            out.append(buf, (size_t)n);
        close(fd);
        return n == 0;
    }

    static bool readLink(const std::string &path, std::string &out)
    {
        char buf[4096];
        ssize_t n = readlink(path.c_str(), buf, sizeof buf);
        if (n < 0)
            return false;
        out.assign(buf, (size_t)n);
        return true;
    }

    static bool writeFile(const std::string &path, const std::string &bytes, mode_t mode)
    {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
        if (fd < 0)
            return false;
        bool ok = write(fd, bytes.data(), bytes.size()) == (ssize_t)bytes.size();
        ok = fchmod(fd, mode) == 0 && ok;
        return close(fd) == 0 && ok;
    }

    std::string root_;
    std::set<std::string> skip_;
    std::map<std::string, Entry> entries_;
    int watch_ = -1;  // inotify descriptor watching every folder of the tree
};

}  // namespace qvttest

#endif
