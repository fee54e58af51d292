#include "AgentPrivateDir.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "AgentUploadSpace.h"
#include "LeftoverFiles.h"

const char kSupportArchiveName[] = "supportsave.zip";

namespace {

const char kPrivateDir[] = "private";
std::string g_privateDir;

}  // namespace

bool agentPreparePrivateDir(const char *documentRoot)
{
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
    char privatePath[PATH_MAX];
    if (realpath(kPrivateDir, privatePath) == nullptr)
        return false;
    char rootPath[PATH_MAX];
    if (documentRoot != nullptr && realpath(documentRoot, rootPath) != nullptr) {
        std::string root = std::string(rootPath) + "/";
        if ((std::string(privatePath) + "/").compare(0, root.size(), root) == 0) {
            printf("The private directory '%s' lies inside the document directory; "
                   "uploads and support data are disabled\n",
                   kPrivateDir);
            return false;
        }
    }
    g_privateDir = privatePath;
    // Nothing kept here outlives the process: uploads, temporary files of
    // uploads cut short by a kill, support-data archives and the scratch
    // folders of a collection cut short. None is under way yet.
    removeDirectoryContents(g_privateDir);
    uploadSpaceCount(g_privateDir);
    return true;
}

const std::string &agentPrivateDir()
{
    return g_privateDir;
}
