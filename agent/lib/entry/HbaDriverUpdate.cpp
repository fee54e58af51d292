/*
 * Starts a driver update by replacing the agent's own process with the update script, and reports
 * the outcome from the installer's log. agtUpdateDriver first checks the package, the script and
 * the working directory, and only then frees the adapter library, stops the server and executes
 * the script. A successful start never returns, so no result can be handed back in memory.
 * getDriverUpdateStatus therefore reads the log on request, through agtReadInstallStatus.
 */
#include "HbaDriverUpdate.h"

#include <fcntl.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "AgtLibEntry.h"
#include "AgtLibHost.h"
#include "AgtLibInit.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibResult.h"
#include "AgtLibUploadPath.h"

namespace {

// Cuts the text to len - 1 characters plus the terminator; a null buffer or zero length is
// skipped, so callers may pass no buffer.
void putText(char *buf, uint32_t len, const std::string &text)
{
    if (buf != nullptr && len > 0)
        snprintf(buf, len, "%s", text.c_str());
}

// Returns false so that a check can log, fill the buffer and fail in one statement.
bool refuse(char *buf, uint32_t len, const std::string &why)
{
    AGT_LOG(AGT_LOG_ERROR, "%s", why.c_str());
    putText(buf, len, why);
    return false;
}

// The second ":"-separated field of a line (the whole line without a ":"),
// as one line of at most 127 characters with its newline, if it fits.
std::string fieldTwo(const std::string &line)
{
    // "A:Success:x" gives "Success" and a newline. Spaces are kept, and a field of 127 or more
    // characters loses its newline to the cut. The result is never empty.
    size_t a = line.find(':');
    std::string v;
    if (a == std::string::npos) {
        v = line;
    } else {
        size_t b = line.find(':', a + 1);
        v = line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    }
    v += '\n';
    if (v.size() > 127)
        v.resize(127);
    return v;
}

bool saysYes(const std::string &v)
{
    return v.size() >= 3 && strncasecmp(v.c_str(), "YES", 3) == 0;
}

}  // namespace

AgtDriverInstallStatus agtReadInstallStatus(const std::string &logPath)
{
    AgtDriverInstallStatus s;
    s.qvt = "Success";
    struct stat st;
    bool found = stat(logPath.c_str(), &st) == 0;
    // No log at all counts as success. errno is still the one from stat, since nothing runs in
    // between.
    if (!found && errno == ENOENT)
        return s;
    std::ifstream in(logPath, std::ios::binary);
    // A directory may open as a stream yet yield no lines, which would pass for a log without
    // failures. Unreadable logs return an empty status instead.
    if (!found || !in.is_open() || S_ISDIR(st.st_mode)) {
        AGT_LOG(AGT_LOG_ERROR, "cannot read the installer log %s", logPath.c_str());
        s.qvt.clear();
        return s;
    }
    std::string qvt, rzn, utility, reboot, initrd;
    std::string line;
    while (std::getline(in, line)) {
        // Separate tests let one line set several fields, and a later matching line replaces an
        // earlier one.
        if (line.find("QVT_DRIVER_INSTALL_STATUS") != std::string::npos)
            qvt = fieldTwo(line);
        if (line.find("RZN_DRIVER_INSTALL_STATUS") != std::string::npos)
            rzn = fieldTwo(line);
        if (line.find("UTILITY_INSTALL_STATUS") != std::string::npos)
            utility = fieldTwo(line);
        if (line.find("Reboot_required") != std::string::npos)
            reboot = fieldTwo(line);
        if (line.find("INITRD_UPDATE") != std::string::npos)
            initrd = fieldTwo(line);
    }
    // Empty means that no such line was found, so the default "Success" stays.
    if (!qvt.empty())
        s.qvt = qvt;
    s.rzn = rzn;
    s.utility = utility;
    s.rebootRequired = saysYes(reboot);
    s.initrdUpdate = saysYes(initrd);
    return s;
}

bool checkPreConditionsForDriverUpgrade(const char *pFile, char *pErrStr, uint32_t len)
{
    if (pFile == nullptr || access(pFile, R_OK) != 0)
        return refuse(pErrStr, len, "Driver update refused: the package cannot be read");
    struct stat st;
    // lstat does not follow links, so a symbolic link to a script fails the regular file test
    // below.
    if (lstat(AGT_DRIVER_UPDATE_SCRIPT, &st) != 0)
        return refuse(pErrStr, len,
                      "Driver update refused: " AGT_DRIVER_UPDATE_SCRIPT " is missing");
    if (!S_ISREG(st.st_mode))
        return refuse(pErrStr, len,
                      "Driver update refused: " AGT_DRIVER_UPDATE_SCRIPT " is not a regular file");
    // Root and the process's effective user are both accepted as owner.
    if (st.st_uid != 0 && st.st_uid != geteuid())
        return refuse(pErrStr, len,
                      "Driver update refused: " AGT_DRIVER_UPDATE_SCRIPT " is not owned by root");
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return refuse(pErrStr, len,
                      "Driver update refused: " AGT_DRIVER_UPDATE_SCRIPT
                      " is writable by group or others");
    if ((st.st_mode & S_IXUSR) == 0)
        return refuse(pErrStr, len,
                      "Driver update refused: " AGT_DRIVER_UPDATE_SCRIPT " is not executable");
    return true;
}

int agtUpdateDriver(char *pFile, char *pErrStr, uint32_t len)
{
    if (pFile == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Invalid File Name - NULL pointer");
        return AGT_LIB_INVALID_INPUT_ERROR;
    }
    AGT_LOG(AGT_LOG_INFO, "File: %s", pFile);
    if (!agtIsUploadedFile(pFile)) {
        refuse(pErrStr, len, "Driver update refused: the package is not an uploaded file");
        return AGT_LIB_INVALID_INPUT_ERROR;
    }
    if (!checkPreConditionsForDriverUpgrade(pFile, pErrStr, len))
        return AGT_LIB_INVALID_INPUT_ERROR;
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
        refuse(pErrStr, len, "Driver update refused: no working directory");
        return AGT_LIB_INVALID_INPUT_ERROR;
    }
    const std::string script = std::string(cwd) + "/" AGT_DRIVER_UPDATE_SCRIPT;
    const std::string package(pFile);

    AGT_LOG(AGT_LOG_WARN, "Freeing up existing driver resources.");
    // Each refusal comes before this point, because the library and server are not brought back
    // here if the script fails to start.
    free_hba_lib();
    if (fnHandlerForApp *stop = agtGetStopAgentServer())
        stop();
    AGT_LOG(AGT_LOG_WARN, "Going to upgrade driver.");
    char *const argv[] = {const_cast<char *>(script.c_str()), const_cast<char *>(package.c_str()),
                          nullptr};
    int rc = execv(script.c_str(), argv);
    // Reached only when execv failed. errno is saved before logging can overwrite it.
    int err = errno;
    AGT_LOG(AGT_LOG_INFO, "After execl: status is %d", rc);
    putText(pErrStr, len, std::string("Driver update failed: ") + strerror(err));
    return rc;
}

Json::Value getDriverUpdateStatus(const Json::Value & /*request*/)
{
    return agtGuardedEntry("getDriverUpdateStatus", [&] {
        // Must be taken before path() builds the log's location.
        AgtInventoryReadGuard started;  // a start sets the platform root
        AgtDriverInstallStatus s = agtReadInstallStatus(agtHostEnv().path(AGT_INSTALLER_LOG));
        Json::Value result;
        result["qvtInstallStatusStr"] = s.qvt;
        result["rznInstallStatusStr"] = s.rzn;
        result["utilityInstStatusStr"] = s.utility;
        result["rebootRequired"] = s.rebootRequired;
        result["initrdUpdate"] = s.initrdUpdate;
        return result;
    });
}
