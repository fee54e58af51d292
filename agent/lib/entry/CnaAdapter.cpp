/*
 * Answers the CEE and LLDP requests of one port by copying data-layer records into JSON. The two
 * attribute reads share readCee, which checks the MAC, fills one cnaInfo_t and writes the error,
 * so they only pick the members to present. Counter reads and resets bypass that record and use
 * their own data-layer calls. On each failing path the function returns before data is added, so
 * an error is never mixed with data.
 */
#include "CnaAdapter.h"

#include <string>
#include <utility>
#include <vector>

#include "AgtLibEntry.h"
#include "AgtLibPortCee.h"
#include "AgtLibResult.h"
#include "CnaEntry.h"
#include "FixedText.h"
#include "JsonValues.h"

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
    // The record is both input and output: mac_str selects the port and must be set before the
    // call.
    agtCopyText(info.mac_str, mac);
    const int rc = cna_getCeeAttributes(&info);
    // Tested before the general case so that an unknown MAC gives ErrorPort whatever Error the
    // caller chose.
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
    // Starts null and becomes an array at the first append: the priorities 3 and 4 give [3,4], an
    // empty list gives null. groupList and priorityGroupMap start as arrays and give [] instead.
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
        o["pgID"_key] = g.pgId;
        o["percentBandwidth"_key] = g.weightPercentage;
        o["pfcStatusString"_key] = agtFieldValue(g.pfcStatusStr);
        v.append(std::move(o));
    }
    return v;
}

Json::Value priorityGroupMap(const cnaCeeCfg_t &cfg)
{
    Json::Value v(Json::arrayValue);
    for (const cnaCeePriority_t &p : cfg.ceePriorityList) {
        Json::Value o(Json::objectValue);
        o["ceePriorityGroupID"_key] = p.pgId;
        o["ceePriority"_key] = p.priority;
        v.append(std::move(o));
    }
    return v;
}

Json::Value ceeData(const cnaCeeCfg_t &cfg, bool withIscsi)
{
    Json::Value v(Json::objectValue);
    v["ceePriorityGroupList"_key] = groupList(cfg);
    v["ceePriorityList"_key] = priorityGroupMap(cfg);
    v["ceeFcoePriorityList"_key] = priorityList(cfg.fcoePriorityTable);
    if (withIscsi)
        v["ceeIscsiPriorityList"_key] = priorityList(cfg.iScsiPriorityTable);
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
        o["description"_key] = agtFieldValue(l.portDescr);
        o["sysCapabilities"_key] = agtFieldValue(l.sysCap);
        o["sysName"_key] = agtFieldValue(l.sysName);
        o["chassisID"_key] = agtFieldValue(l.chassisName);
        o["portID"_key] = agtFieldValue(l.portId);
        o["sysDescription"_key] = agtFieldValue(l.sysDescr);
        o["timeToLive"_key] = l.timeToLive;
        // Appending to the null value makes it a one-element array, while an error is an object.
        result.append(std::move(o));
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
        result["state"_key] = agtFieldValue(info.ceeStateStr);
        result["status"_key] = agtFieldValue(info.ceeStatusStr);
        result["ceeStatus"_key] = info.ceeStatus;
        result["FCoELLStatus"_key] = agtFieldValue(info.lls_fcoe);
        result["DCBCXPversion"_key] = agtFieldValue(info.dcbx_version);
        // Given only while ceeUp is set; readers must expect the member to be missing.
        if (info.ceeUp)
            result["networkPriority"_key] = info.nwPriority;
        if (info.errReason[0] != '\0')
            result["errorReason"_key] = agtFieldValue(info.errReason);
        Json::Value local(Json::objectValue);
        local["ceeFcoePriorityList"_key] = Json::Value();
        result["localCeeData"_key] = std::move(local);
        result["remoteCeeData"_key] = ceeData(info.remoteCeeCfg, false);
        // Left out altogether unless operCeeFlag is set, and the only block that carries the iSCSI
        // priorities.
        if (info.operCeeFlag)
            result["operationalCeeData"_key] = ceeData(info.operCeeCfg, true);
        return result;
    });
}

Json::Value getDynamicLldpStatistics(const Json::Value &request)
{
    return agtGuardedEntry("getDynamicLldpStatistics", [&] {
        Json::Value result;
        mac_str_t mac;
        // mac is uninitialised until the check passes, which is when the array overload copies the
        // text in; it must not be used on the failing path.
        if (!cnaRequestMac(request, result, mac))
            return result;
        // Rows are collected apart from result, so those appended before a failure are dropped.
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
    // The lambda ignores the list because this reset reports no texts, and withList is false to
    // match. Unlike the reads above, an unknown MAC gets no ErrorPort: any non-zero status gives
    // ErrorResetLldpStats.
    return cnaResetByMac<ErrorResetLldpStats>(
        "resetLldpStatistics", "cna_resetCeeStatistics", request, false,
        [](const char *mac, std::list<std::string> &) { return cna_resetCeeStatistics(mac); });
}
