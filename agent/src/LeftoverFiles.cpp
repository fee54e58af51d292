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

// Calls remove(dirFd, name) for every entry of the open directory dirFd (which it closes; -1:
// nothing) named as mkstemp and mkdtemp name theirs after prefix.
template <class Remove>
void forEachTempName(int dirFd, const std::string &prefix, Remove remove)
{
    if (dirFd < 0)
        return;
    DIR *listing = fdopendir(dirFd);
    if (listing == nullptr) {
        close(dirFd);
        return;
    }
    while (const struct dirent *entry = readdir(listing)) {
        if (isMkstempName(entry->d_name, prefix))
            remove(dirfd(listing), entry->d_name);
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
    forEachTempName(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), prefix,
                    [](int dirFd, const char *name) {
                        struct stat status;
                        if (fstatat(dirFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                            S_ISREG(status.st_mode))
                            unlinkat(dirFd, name, 0);
                    });
}

void removeMkdtempLeftovers(const std::string &dir, const std::string &prefix)
{
    forEachTempName(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), prefix,
                    [](int dirFd, const char *name) {
                        int child =
                            openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                        if (child < 0)
                            return;
                        removeEntries(child, kMaxRemovalDepth);
                        unlinkat(dirFd, name, AT_REMOVEDIR);
                    });
}
