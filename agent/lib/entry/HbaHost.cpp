/*
 * Builds the host description from one hba_getHostInfo call made under the inventory read guard,
 * and copies each field into a JSON member. The clock entry point takes no guard, because it reads
 * only the system time. The version text is put together at compile time and shared by the host
 * description and get_agt_version.
 */
#include "HbaHost.h"

#include <cstring>
#include <ctime>

#include "AgtLibEntry.h"
#include "AgtLibHost.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "HbaAgentError.h"
#include "JsonValues.h"

namespace {
// The date and time are those of compiling this file, so a build that does not recompile it keeps
// the old ones.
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
        // A field the call leaves unwritten then holds zero bytes, not stack leftovers.
        memset(&info, 0, sizeof info);
        if (hba_getHostInfo(&info) != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getHostInfo returned with error");
            updateErrorDetails(ErrorHost(), result);
            return result;
        }
        result["osType"_key] = info.osType;
        result["osName"_key] = info.osName;
        result["osVersion"_key] = info.osVersion;
        result["hostName"_key] = info.hostName;
        result["osArchitecture"_key] = info.osArch;
        result["osPatchLevel"_key] = info.osPatch;
        result["hostManufacturer"_key] = info.hostManufacturer;
        result["hostModel"_key] = info.hostModel;
        result["osMajorVersion"_key] = info.osMajorVerson;
        result["osBaseRelease"_key] = info.osBaseRelease;
        result["agentVersion"_key] = QVTJ_AGENT_VERSION;
        result["agentRelease"_key] = get_agt_version();
        AGT_LOG(AGT_LOG_TRACE, "Host info is returned");
        return result;
    });
}

Json::Value getServerTime(const Json::Value & /*request*/)
{
    return Json::Value(static_cast<Json::UInt64>(time(nullptr)));
}
