#include "AgentUpload.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "AgentPrivateDir.h"
#include "session.h"

const char kUploadTempPrefix[] = ".upload-";

namespace {

const size_t kMaxUploadName = 255;
const uint32 kUploadBlock = 4096;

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

uint16 receiveUpload(TSession *r, const std::string &target, uint64 length)
{
    const std::string &dir = agentPrivateDir();
    if (dir.empty())
        return 500;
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
    if (failure == 0 && rename(temp.c_str(), target.c_str()) != 0)
        failure = 500;
    if (failure != 0) {
        unlink(temp.c_str());
        // A short body leaves unread bytes behind; the connection must close.
        r->keepalive = FALSE;
    }
    return failure;
}
