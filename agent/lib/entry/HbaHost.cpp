#include "HbaHost.h"

#include <cstring>
#include <ctime>

#include "AgtLibEntry.h"
#include "AgtLibHost.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "HbaAgentError.h"

namespace {
char agentVersionText[64] = QVTJ_AGENT_VERSION " " __DATE__ " " __TIME__;
}  // namespace

char *get_agt_version(void)
{
    return agentVersionText;
}

Json::Value getHost(const Json::Value & /*request*/)
{
    return agtGuardedEntry("getHost", [&] {
        // The host record and the platform root are written by a start.
        AgtInventoryReadGuard started;
        Json::Value result;
        hostInfo_t info;
        memset(&info, 0, sizeof info);
        if (hba_getHostInfo(&info) != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getHostInfo returned with error");
            updateErrorDetails(ErrorHost(), result);
            return result;
        }
        result["osType"] = info.osType;
        result["osName"] = info.osName;
        result["osVersion"] = info.osVersion;
        result["hostName"] = info.hostName;
        result["osArchitecture"] = info.osArch;
        result["osPatchLevel"] = info.osPatch;
        result["hostManufacturer"] = info.hostManufacturer;
        result["hostModel"] = info.hostModel;
        result["osMajorVersion"] = info.osMajorVerson;
        result["osBaseRelease"] = info.osBaseRelease;
        result["agentVersion"] = QVTJ_AGENT_VERSION;
        result["agentRelease"] = get_agt_version();
        AGT_LOG(AGT_LOG_TRACE, "Host info is returned");
        return result;
    });
}

Json::Value getServerTime(const Json::Value & /*request*/)
{
    return Json::Value(static_cast<Json::UInt64>(time(nullptr)));
}
