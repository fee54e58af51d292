/*
 * Makes a uniquely named folder on construction and deletes the tree on destruction. Reads, writes
 * and folder creation turn their relative names into host paths through path(), and write() calls
 * mkdirs() first when the file lies in a subfolder. Failure to make the root aborts; later
 * failures are left to the caller.
 */
#include "TempRoot.h"

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvttest {

namespace {

int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    // The result is ignored and 0 returned, so the walk goes on past an entry that cannot be
    // removed.
    remove(path);
    return 0;
}

}  // namespace

TempRoot::TempRoot(const std::string &prefix)
{
    std::string tmpl = std::string(P_tmpdir) + "/" + prefix + "XXXXXX";
    if (!mkdtemp(&tmpl[0])) {
        perror("mkdtemp");
        abort();
    }
    root_ = tmpl;
}

TempRoot::~TempRoot()
{
    // Contents come before their folder, which must be empty to be removed; links are not
    // followed.
    nftw(root_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempRoot::path(const std::string &relative) const
{
    if (relative.empty() || relative[0] == '/')
        return root_ + relative;
    return root_ + "/" + relative;
}

bool TempRoot::mkdirs(const std::string &relative) const
{
    std::string full = path(relative);
    // Each prefix ending at a slash or at the end is made in turn: "a/b" makes a, then a/b.
    for (size_t pos = root_.size() + 1; pos <= full.size(); pos++) {
        if (pos != full.size() && full[pos] != '/')
            continue;
        std::string dir = full.substr(0, pos);
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool TempRoot::write(const std::string &relative, const std::string &text, mode_t mode) const
{
    std::string full = path(relative);
    std::string dir = full.substr(0, full.rfind('/'));
    if (dir.size() > root_.size() && !mkdirs(dir.substr(root_.size())))
        return false;
    int fd = open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, text.data(), text.size()) == (ssize_t)text.size();
    // open() applies the umask and ignores the mode for an existing file, so it is set here.
    ok = fchmod(fd, mode) == 0 && ok;
    return close(fd) == 0 && ok;
}

std::string TempRoot::read(const std::string &relative) const
{
    std::string text;
    int fd = open(path(relative).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        text.append(buf, (size_t)n);
    close(fd);
    return text;
}

}  // namespace qvttest
