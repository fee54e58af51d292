#include "AgentUpload.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "AgentPrivateDir.h"
#include "session.h"

namespace {

// Name prefix of an upload's temporary file in the private directory (an
// upload name never begins with ".", so it cannot clash).
const char kUploadTempPrefix[] = ".upload-";

const size_t kMaxUploadName = 255;
const uint32 kUploadBlock = 4096;

// Held while an upload is put in place and while one is removed, so that a
// removal never takes the file that another upload of that name just stored,
// and the uploads' tally moves in the order the files do.
std::mutex g_placeMutex;

}  // namespace

bool isValidUploadName(const std::string &name)
{
    if (name.empty() || name.size() > kMaxUploadName || name[0] == '.')
        return false;
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7f)
            return false;
    return true;
}

uint16 receiveUpload(TSession *r, const std::string &name, uint64 length, UploadSpaceClaim *room,
                     StoredUpload *stored)
{
    const std::string &dir = agentPrivateDir();
    if (dir.empty())
        return 500;
    const std::string target = dir + "/" + name;
    std::string temp = dir + "/" + kUploadTempPrefix + "XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0)
        return 500;
    char buffer[kUploadBlock];
    uint64 remaining = length;
    uint16 failure = 0;
    while (remaining > 0 && failure == 0) {
        uint32 n = remaining < kUploadBlock ? static_cast<uint32>(remaining) : kUploadBlock;
        if (!ConnReadBlock(r->conn, buffer, n, 2 * r->server->timeout)) {
            failure = 400;
            break;
        }
        for (uint32 done = 0; done < n && failure == 0;) {
            ssize_t w = write(fd, buffer + done, n - done);
            if (w <= 0)
                failure = 500;
            else
                done += static_cast<uint32>(w);
        }
        remaining -= n;
    }
    if (close(fd) != 0 && failure == 0)
        failure = 500;
    // Looked at once closed: what the file takes on disk then is what it keeps.
    struct stat status = {};
    if (failure == 0 && lstat(temp.c_str(), &status) != 0)
        failure = 500;
    if (failure == 0) {
        std::lock_guard<std::mutex> hold(g_placeMutex);
        if (rename(temp.c_str(), target.c_str()) != 0)
            failure = 500;
        else
            room->placed(status);
    }
    if (failure != 0) {
        unlink(temp.c_str());
        // A short body leaves unread bytes behind; the connection must close.
        r->keepalive = FALSE;
        return failure;
    }
    stored->device = status.st_dev;
    stored->inode = status.st_ino;
    return 0;
}

void removeStoredUpload(const std::string &name, const StoredUpload &stored)
{
    const std::string path = agentPrivateDir() + "/" + name;
    std::lock_guard<std::mutex> hold(g_placeMutex);
    struct stat status;
    if (lstat(path.c_str(), &status) == 0 && status.st_dev == stored.device &&
        status.st_ino == stored.inode && unlink(path.c_str()) == 0)
        uploadSpaceRemoved(name);
}
