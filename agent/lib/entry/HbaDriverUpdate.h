// The driver update: the process is handed over to the update script with
// the uploaded package; and the status the driver installer left in its log.
#ifndef AGENT_LIB_HBADRIVERUPDATE_H
#define AGENT_LIB_HBADRIVERUPDATE_H

#include <cstdint>
#include <string>

#include <json/json.h>

#include "AgtLibExport.h"

#define AGT_DRIVER_UPDATE_SCRIPT "scripts/vltagent_update_driver.sh"
#define AGT_INSTALLER_LOG "/var/log/calvora/calvora_install.log"

// True when the update can start: `pFile` is a readable upload and the
// update script in the working directory is a regular executable file owned
// by root (or by the agent's own user) and writable by nobody else. False
// with the reason in pErrStr (len bytes, terminated).
bool checkPreConditionsForDriverUpgrade(const char *pFile, char *pErrStr, uint32_t len);

// The five values of the installer log (see getDriverUpdateStatus), read
// from `logPath`: no log gives "Success", "", "", false, false; a log that
// exists but cannot be read gives "" in all three texts.
struct AgtDriverInstallStatus {
    std::string qvt, rzn, utility;
    bool rebootRequired = false;
    bool initrdUpdate = false;
};
AgtDriverInstallStatus agtReadInstallStatus(const std::string &logPath);

extern "C" {
// Stops the library and the daemon's server and replaces the process with
// the update script (argument: the package). Returns only on failure: -1
// with a text in pErrStr (len bytes); when a check refuses, nothing was
// stopped and the agent runs on.
int agtUpdateDriver(char *pFile, char *pErrStr, uint32_t len);
}

AGT_JSON_ENTRY_POINTS_BEGIN
Json::Value getDriverUpdateStatus(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

#endif
