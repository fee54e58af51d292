#include "LeftoverFiles.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

namespace {

const size_t kMkstempRandomLength = 6;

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

}  // namespace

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
