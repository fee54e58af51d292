#include "AgentPrivateDir.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

const char kPrivateDir[] = "private";
std::string g_privateDir;

}  // namespace

bool agentPreparePrivateDir() {
    g_privateDir.clear();
    if (mkdir(kPrivateDir, 0700) != 0 && errno != EEXIST) {
        printf("Can't create the private directory '%s'\n", kPrivateDir);
        return false;
    }
    struct stat status;
    if (lstat(kPrivateDir, &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != geteuid() || chmod(kPrivateDir, 0700) != 0) {
        printf("The private directory '%s' is not usable\n", kPrivateDir);
        return false;
    }
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof(cwd)) == nullptr)
        return false;
    g_privateDir = std::string(cwd) + "/" + kPrivateDir;
    return true;
}

const std::string& agentPrivateDir() { return g_privateDir; }
