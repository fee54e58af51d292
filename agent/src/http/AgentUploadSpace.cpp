#include "AgentUploadSpace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <map>
#include <mutex>

#include "server.h"

namespace {

const int kMiBShift = 20;

std::mutex g_spaceMutex;  // the limit, the claims and every check against them
uint32_t g_limitMiB = SERVER_DEFAULT_UPLOAD_SPACE;
uint64_t g_claimedBytes = 0;
std::map<std::string, unsigned> g_namesUnderWay;  // name -> uploads of it under way

// Bytes of the files kept in dir (regular files not named with a leading
// "."), leaving out the file called skip. A directory that cannot be read
// holds nothing: the upload then fails when it creates its file.
uint64_t keptBytes(const std::string &dir, const std::string &skip)
{
    DIR *listing = opendir(dir.c_str());
    if (listing == nullptr)
        return 0;
    uint64_t total = 0;
    while (const struct dirent *entry = readdir(listing)) {
        if (entry->d_name[0] == '.' || skip == entry->d_name)
            continue;
        struct stat status;
        if (fstatat(dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode))
            total += static_cast<uint64_t>(status.st_size);
    }
    closedir(listing);
    return total;
}

}  // namespace

void uploadSpaceSetLimit(uint32_t mebibytes)
{
    std::lock_guard<std::mutex> hold(g_spaceMutex);
    g_limitMiB = mebibytes;
}

uint32_t uploadSpaceLimit()
{
    std::lock_guard<std::mutex> hold(g_spaceMutex);
    return g_limitMiB;
}

bool UploadSpaceClaim::take(const std::string &dir, const std::string &name, uint64_t length)
{
    assert(!m_held);
    std::lock_guard<std::mutex> hold(g_spaceMutex);
    const uint64_t limit = static_cast<uint64_t>(g_limitMiB) << kMiBShift;
    // A file being replaced by one upload still counts for a second one of
    // the same name: either may be the one that stays.
    const std::string skip = g_namesUnderWay.count(name) == 0 ? name : std::string();
    uint64_t used = keptBytes(dir, skip) + g_claimedBytes;
    if (used > limit || length > limit - used)
        return false;
    g_claimedBytes += length;
    g_namesUnderWay[name]++;
    m_name = name;
    m_bytes = length;
    m_held = true;
    return true;
}

void UploadSpaceClaim::release()
{
    if (!m_held)
        return;
    std::lock_guard<std::mutex> hold(g_spaceMutex);
    assert(g_claimedBytes >= m_bytes);
    g_claimedBytes -= m_bytes;
    auto found = g_namesUnderWay.find(m_name);
    assert(found != g_namesUnderWay.end());
    if (--found->second == 0)
        g_namesUnderWay.erase(found);
    m_held = false;
}
