#include "CnaAdapter.h"

#include <string>
#include <vector>

#include "AgtLibEntry.h"
#include "AgtLibPortCee.h"
#include "AgtLibResult.h"
#include "CnaEntry.h"
#include "FixedText.h"

namespace {

// Reads the CEE record of the request's port into `info`. On failure writes
// ErrorBadMac, ErrorPort (no function has the MAC) or `Error` into `result`
// and returns false.
template <typename Error>
bool readCee(const Json::Value &request, Json::Value &result, cnaInfo_t &info)
{
    std::string mac;
    if (!cnaRequestMac(request, result, mac))
        return false;
    agtCopyText(info.mac_str, mac);
    const int rc = cna_getCeeAttributes(&info);
    if (rc == AGT_LIB_PORT_NOT_FOUND) {
        updateErrorDetails(ErrorPort(), result);
        return false;
    }
    if (rc != 0) {
        updateErrorDetails(Error(), result);
        return false;
    }
    return true;
}

// The integers of the list, or null when it is empty.
Json::Value priorityList(const std::vector<int> &list)
{
    Json::Value v;
    for (int p : list)
        v.append(p);
    return v;
}

Json::Value groupList(const cnaCeeCfg_t &cfg)
{
    Json::Value v(Json::arrayValue);
    for (const cnaCeePgroup_t &g : cfg.ceePgroupList) {
        Json::Value o(Json::objectValue);
        o["pgID"] = g.pgId;
        o["percentBandwidth"] = g.weightPercentage;
        o["pfcStatusString"] = agtFieldText(g.pfcStatusStr);
        v.append(o);
    }
    return v;
}

Json::Value priorityGroupMap(const cnaCeeCfg_t &cfg)
{
    Json::Value v(Json::arrayValue);
    for (const cnaCeePriority_t &p : cfg.ceePriorityList) {
        Json::Value o(Json::objectValue);
        o["ceePriorityGroupID"] = p.pgId;
        o["ceePriority"] = p.priority;
        v.append(o);
    }
    return v;
}

Json::Value ceeData(const cnaCeeCfg_t &cfg, bool withIscsi)
{
    Json::Value v(Json::objectValue);
    v["ceePriorityGroupList"] = groupList(cfg);
    v["ceePriorityList"] = priorityGroupMap(cfg);
    v["ceeFcoePriorityList"] = priorityList(cfg.fcoePriorityTable);
    if (withIscsi)
        v["ceeIscsiPriorityList"] = priorityList(cfg.iScsiPriorityTable);
    return v;
}

}  // namespace

Json::Value getLldp(const Json::Value &request)
{
    return agtGuardedEntry("getLldp", [&] {
        Json::Value result;
        cnaInfo_t info{};
        if (!readCee<ErrorLldp>(request, result, info))
            return result;
        const cnaLldpInfo_t &l = info.remoteLldp;
        Json::Value o(Json::objectValue);
        o["description"] = agtFieldText(l.portDescr);
        o["sysCapabilities"] = agtFieldText(l.sysCap);
        o["sysName"] = agtFieldText(l.sysName);
        o["chassisID"] = agtFieldText(l.chassisName);
        o["portID"] = agtFieldText(l.portId);
        o["sysDescription"] = agtFieldText(l.sysDescr);
        o["timeToLive"] = l.timeToLive;
        result.append(o);
        return result;
    });
}

Json::Value getCee(const Json::Value &request)
{
    return agtGuardedEntry("getCee", [&] {
        Json::Value result;
        cnaInfo_t info{};
        if (!readCee<ErrorCee>(request, result, info))
            return result;
        result["state"] = agtFieldText(info.ceeStateStr);
        result["status"] = agtFieldText(info.ceeStatusStr);
        result["ceeStatus"] = info.ceeStatus;
        result["FCoELLStatus"] = agtFieldText(info.lls_fcoe);
        result["DCBCXPversion"] = agtFieldText(info.dcbx_version);
        if (info.ceeUp)
            result["networkPriority"] = info.nwPriority;
        if (info.errReason[0] != '\0')
            result["errorReason"] = agtFieldText(info.errReason);
        Json::Value local(Json::objectValue);
        local["ceeFcoePriorityList"] = Json::Value();
        result["localCeeData"] = local;
        result["remoteCeeData"] = ceeData(info.remoteCeeCfg, false);
        if (info.operCeeFlag)
            result["operationalCeeData"] = ceeData(info.operCeeCfg, true);
        return result;
    });
}

Json::Value getDynamicLldpStatistics(const Json::Value &request)
{
    return agtGuardedEntry("getDynamicLldpStatistics", [&] {
        Json::Value result;
        mac_str_t mac;
        if (!cnaRequestMac(request, result, mac))
            return result;
        Json::Value rows;
        const int rc = cna_getCeeStatistics(mac, rows);
        if (rc == AGT_LIB_PORT_NOT_FOUND) {
            updateErrorDetails(ErrorPort(), result);
            return result;
        }
        if (rc != 0) {
            updateErrorDetails(ErrorFetchCeeStats(), result);
            return result;
        }
        return rows;
    });
}

Json::Value resetLldpStatistics(const Json::Value &request)
{
    return cnaResetByMac<ErrorResetLldpStats>(
        "resetLldpStatistics", "cna_resetCeeStatistics", request, false,
        [](const char *mac, std::list<std::string> &) { return cna_resetCeeStatistics(mac); });
}
