#include "LeftoverFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

namespace {

const size_t kMkstempRandomLength = 6;
// Deeper trees than anything the daemon makes are left alone.
const int kMaxRemovalDepth = 16;

bool isMkstempName(const std::string &name, const std::string &prefix)
{
    if (name.size() != prefix.size() + kMkstempRandomLength ||
        name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); i++)
        if (!isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// Removes every entry of the open directory dirFd (which it closes); a
// subdirectory is emptied first, down to depth levels below. A listing
// changed while it is read may skip entries, so it is read again while a
// pass removed anything.
void removeEntries(int dirFd, int depth)
{
    DIR *listing = fdopendir(dirFd);
    if (listing == nullptr) {
        close(dirFd);
        return;
    }
    for (bool removed = true; removed;) {
        removed = false;
        rewinddir(listing);
        while (const struct dirent *entry = readdir(listing)) {
            const char *name = entry->d_name;
            if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
                continue;
            if (unlinkat(dirfd(listing), name, 0) == 0) {
                removed = true;
                continue;
            }
            if (depth == 0)
                continue;
            int child =
                openat(dirfd(listing), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0)
                continue;
            removeEntries(child, depth - 1);
            removed = unlinkat(dirfd(listing), name, AT_REMOVEDIR) == 0 || removed;
        }
    }
    closedir(listing);
}

}  // namespace

void removeDirectoryContents(const std::string &dir)
{
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        removeEntries(fd, kMaxRemovalDepth);
}

void removeMkstempLeftovers(const std::string &dir, const std::string &prefix)
{
    DIR *listing = opendir(dir.c_str());
    if (listing == nullptr)
        return;
    while (const struct dirent *entry = readdir(listing)) {
        std::string name(entry->d_name);
        if (!isMkstempName(name, prefix))
            continue;
        std::string path = dir + "/" + name;
        struct stat status;
        if (lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
            unlink(path.c_str());
    }
    closedir(listing);
}

void removeMkdtempLeftovers(const std::string &dir, const std::string &prefix)
{
    int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR *listing = fdopendir(dirFd);
    if (listing == nullptr) {
        close(dirFd);
        return;
    }
    while (const struct dirent *entry = readdir(listing)) {
        if (!isMkstempName(entry->d_name, prefix))
            continue;
        int child =
            openat(dirfd(listing), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0)
            continue;
        removeEntries(child, kMaxRemovalDepth);
        unlinkat(dirfd(listing), entry->d_name, AT_REMOVEDIR);
    }
    closedir(listing);
}
