#include "AgentUploadSpace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cassert>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "AgentPrivateDir.h"
#include "server.h"

namespace {

const int kMiBShift = 20;
const uint64_t kStatBlock = 512;        // the unit of st_blocks
const uint64_t kDefaultBlock = 4096;    // when the file system does not say
const uint64_t kMaxBlock = 1ull << 30;  // more is not a block size

// Disk space and files, used or claimed.
struct Room {
    uint64_t bytes = 0;
    uint64_t files = 0;
};

std::mutex g_spaceMutex;  // everything below, and every check against it
uint32_t g_limitMiB = SERVER_DEFAULT_UPLOAD_SPACE;
uint32_t g_limitFiles = SERVER_DEFAULT_UPLOAD_FILES;
uint64_t g_blockBytes = kDefaultBlock;
std::string g_archivePath;  // the support-data archive in the tallied directory; "" before
// The uploads kept, by name, with the bytes each takes on disk (the archive
// aside), and their sum.
std::unordered_map<std::string, uint64_t> g_kept;
uint64_t g_keptBytes = 0;
Room g_claimed;                                   // the claims under way
std::map<std::string, unsigned> g_namesUnderWay;  // name -> uploads of it under way

// A length in whole blocks: at least one, since even an empty file takes
// room on the disk.
uint64_t inBlocks(uint64_t bytes)
{
    uint64_t blocks = bytes / g_blockBytes + (bytes % g_blockBytes != 0 ? 1 : 0);
    if (blocks > UINT64_MAX / g_blockBytes)
        return UINT64_MAX;
    return (blocks == 0 ? 1 : blocks) * g_blockBytes;
}

// What a file takes on disk, at least one block.
uint64_t onDisk(const struct stat &status)
{
    uint64_t bytes = static_cast<uint64_t>(status.st_blocks) * kStatBlock;
    return bytes < g_blockBytes ? g_blockBytes : bytes;
}

// The block of the file system dir lies on.
uint64_t blockSizeOf(const std::string &dir)
{
    struct statvfs fs;
    if (statvfs(dir.c_str(), &fs) != 0)
        return kDefaultBlock;
    uint64_t block = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
    return block != 0 && block <= kMaxBlock ? block : kDefaultBlock;
}

// The support-data archive as it is now: the library writes it on its own.
bool archiveNow(struct stat *status)
{
    return !g_archivePath.empty() && lstat(g_archivePath.c_str(), status) == 0 &&
           S_ISREG(status->st_mode);
}

void releaseLocked(const std::string &name, uint64_t bytes)
{
    assert(g_claimed.bytes >= bytes && g_claimed.files > 0);
    g_claimed.bytes -= bytes;
    g_claimed.files--;
    auto found = g_namesUnderWay.find(name);
    assert(found != g_namesUnderWay.end());
    if (--found->second == 0)
        g_namesUnderWay.erase(found);
}

}  // namespace

void uploadSpaceSetLimits(uint32_t mebibytes, uint32_t files)
{
    std::lock_guard<std::mutex> hold(g_spaceMutex);
    g_limitMiB = mebibytes;
    g_limitFiles = files;
}

uint32_t uploadSpaceLimit()
{
    std::lock_guard<std::mutex> hold(g_spaceMutex);
    return g_limitMiB;
}

uint32_t uploadFilesLimit()
{
    std::lock_guard<std::mutex> hold(g_spaceMutex);
    return g_limitFiles;
}

void uploadSpaceCount(const std::string &dir)
{
    std::lock_guard<std::mutex> hold(g_spaceMutex);
    assert(g_claimed.files == 0);
    g_kept.clear();
    g_keptBytes = 0;
    g_blockBytes = blockSizeOf(dir);
    g_archivePath = dir + "/" + kSupportArchiveName;
    DIR *listing = opendir(dir.c_str());
    if (listing == nullptr)
        return;
    while (const struct dirent *entry = readdir(listing)) {
        if (entry->d_name[0] == '.' || strcmp(entry->d_name, kSupportArchiveName) == 0)
            continue;
        struct stat status;
        if (fstatat(dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode))
            continue;
        uint64_t bytes = onDisk(status);
        g_kept.emplace(entry->d_name, bytes);
        g_keptBytes += bytes;
    }
    closedir(listing);
}

UploadRoom UploadSpaceClaim::take(const std::string &name, uint64_t length)
{
    assert(!m_held);
    std::lock_guard<std::mutex> hold(g_spaceMutex);
    Room used;
    used.bytes = g_keptBytes + g_claimed.bytes;
    used.files = g_kept.size() + g_claimed.files;
    struct stat archive;
    const bool haveArchive = archiveNow(&archive);
    if (haveArchive) {
        used.bytes += onDisk(archive);
        used.files++;
    }
    // The file this upload replaces makes room for it, unless another upload
    // under way replaces it too.
    if (g_namesUnderWay.count(name) == 0) {
        uint64_t replaced = 0;  // at least a block when there is such a file
        if (name == kSupportArchiveName) {
            if (haveArchive)
                replaced = onDisk(archive);
        } else if (auto kept = g_kept.find(name); kept != g_kept.end()) {
            replaced = kept->second;
        }
        if (replaced != 0) {
            used.bytes -= replaced;
            used.files--;
        }
    }
    const uint64_t limit = static_cast<uint64_t>(g_limitMiB) << kMiBShift;
    const uint64_t bytes = inBlocks(length);
    if (used.bytes > limit || bytes > limit - used.bytes)
        return UploadRoom::NoSpace;
    if (used.files >= g_limitFiles)
        return UploadRoom::NoFiles;
    g_claimed.bytes += bytes;
    g_claimed.files++;
    g_namesUnderWay[name]++;
    m_name = name;
    m_bytes = bytes;
    m_held = true;
    return UploadRoom::Granted;
}

void UploadSpaceClaim::placed(const struct stat &status)
{
    assert(m_held);
    std::lock_guard<std::mutex> hold(g_spaceMutex);
    // The archive's name is counted by looking at the file on every claim.
    if (m_name != kSupportArchiveName) {
        const uint64_t bytes = onDisk(status);
        auto kept = g_kept.emplace(m_name, bytes);
        if (!kept.second) {
            assert(g_keptBytes >= kept.first->second);
            g_keptBytes -= kept.first->second;
            kept.first->second = bytes;
        }
        g_keptBytes += bytes;
    }
    releaseLocked(m_name, m_bytes);
    m_held = false;
}

void UploadSpaceClaim::release()
{
    if (!m_held)
        return;
    std::lock_guard<std::mutex> hold(g_spaceMutex);
    releaseLocked(m_name, m_bytes);
    m_held = false;
}

void uploadSpaceRemoved(const std::string &name)
{
    std::lock_guard<std::mutex> hold(g_spaceMutex);
    auto kept = g_kept.find(name);
    if (kept == g_kept.end())
        return;
    assert(g_keptBytes >= kept->second);
    g_keptBytes -= kept->second;
    g_kept.erase(kept);
}
