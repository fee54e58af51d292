// Port data entry points: each checks the index, fills one data-layer record
// and copies it into the result. A failure returns only the error object.
#include "HbaPortData.h"

#include <string>
#include <utility>

#include "AgtLibBootOverSan.h"
#include "AgtLibCommon.h"
#include "AgtLibEntry.h"
#include "AgtLibLog.h"
#include "AgtLibPort.hpp"
#include "AgtLibResult.h"
#include "FixedText.h"
#include "HbaAgentError.h"
#include "JsonValues.h"

namespace {

// The "indexStr" the port data entry points read into a record's MAC field
// (17 characters) or WWN field.
const AgtRequestField kIndex[] = {
    agtIndexField("indexStr", kAgtBadMacLine, kAgtBadWwnLine, AGT_LOG_ERROR),
};

// Used for both the configured and the pre-boot list of getBootOverSanByPort, so the two kinds of
// entry have the same shape.
Json::Value bootLunObject(const bosBootLun_t &entry)
{
    Json::Value o;
    o["remotePortWwn"_key] = agtFieldValue(entry.rwwn_str);
    o["lunNumber"_key] = agtFieldValue(entry.lun);
    // The key is omitted when the field is empty. It matters on the way back: takeBootOverSan in
    // HbaPortSettings.cpp skips entries whose "preBootConfigured" is "true".
    if (entry.isPreBootConfigured[0] != '\0')
        o["preBootConfigured"_key] = agtFieldValue(entry.isPreBootConfigured);
    return o;
}

}  // namespace

// Adds to whatever `d` already holds and clears nothing, so the caller can write its own keys
// before or after.
void hbaAddFunctionKeys(const vhbaPortInfo_t &fn, Json::Value &d)
{
    d["state"_key] = agtFieldValue(fn.stateStr);
    d["portStatus"_key] = fn.portStatus;
    d["profileOn"_key] = fn.profileOn;
    d["pathTov"_key] = Json::UInt(fn.path_tov);
    d["portLogEnabled"_key] = fn.portLogEnabled;
    d["coalesce"_key] = fn.coalesce;
    d["latency"_key] = fn.latency;
    d["delay"_key] = fn.delay;
    d["portType"_key] = agtFieldValue(fn.portTypeStr);
    d["ioExecutionThrottleOperational"_key] = fn.throttleCurrentValue;
    d["ioExecutionThrottleValue"_key] = fn.throttleConfValue;
    d["ioExecutionThrottleMax"_key] = fn.throttleMaxValue;
    // Creates the nested "pcifnData" object on first use. getPortByWwn reports the function number
    // as a top-level key instead, so the two results differ in shape here.
    d["pcifnData"_key]["pcifnNumber"_key] = agtFieldValue(fn.pciFunctionIndex);
}

Json::Value getFcByFcWwn(const Json::Value &request)
{
    return agtGuardedEntry("getFcByFcWwn", [&] {
        Json::Value result;
        const auto req = agtReadRequest(
            request, {agtOptional(agtWwnField("wwn", "wwn %s is not in proper format"))});
        if (!req.ok())
            return req.error;
        vhbaPortInfo_t info{};
        agtCopyText(info.wwn_str, req[0].text);
        const int rc = hba_getvhbaPortAttributes(&info, false);
        // Unlike the two queries below, this one does not single out AGT_LIB_PORT_NOT_FOUND; every
        // failure is reported as ErrorPort.
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getvhbaPortAttributes returned error: %d", rc);
            updateErrorDetails(ErrorPort(), result);
            return result;
        }
        Json::Value fc;
        // The WWNs come from the fields the query filled, not from wwn_str, which carried the
        // index of the request.
        fc["fcPortWwn"_key] = agtFieldValue(info.pwwn_str);
        fc["nodeWwn"_key] = agtFieldValue(info.nwwn_str);
        hbaAddFunctionKeys(info, fc);
        result["fcPortData"_key] = std::move(fc);
        return result;
    });
}

Json::Value getAdvPortDataByPort(const Json::Value &request)
{
    return agtGuardedEntry("getAdvPortDataByPort", [&] {
        Json::Value result;
        const auto req = agtReadRequest(request, kIndex);
        if (!req.ok())
            return req.error;
        hbaPortInfo_t info{};
        // The MAC destination comes first and the WWN destination second. A 17-character index
        // lands in fcoe_mac_str and leaves wwn_str empty.
        req[0].copyIndexTo(info.fcoe_mac_str, info.wwn_str);
        const int rc = hba_getAdvPortData(&info);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_ERROR, "hba_getAdvPortData returned error: %d", rc);
            // Separates a port that does not exist from one whose data could not be read, so the
            // caller can tell a wrong index from a failed query.
            if (rc == AGT_LIB_PORT_NOT_FOUND)
                updateErrorDetails(ErrorPort(), result);
            else
                updateErrorDetails(ErrorFetchAdvPortData(), result);
            return result;
        }
        const hbaExtPortAttributes_t &ext = info.ext_attribs;
        // These four key names are also the property names that setPortByWwn accepts, so a rename
        // here has to be made there too.
        result["queueDepth"_key] = ext.queueDepth;
        result["coalesce"_key] = ext.coalesce;
        result["latency"_key] = ext.latency;
        result["delay"_key] = ext.delay;
        return result;
    });
}

Json::Value getBootOverSanByPort(const Json::Value &request)
{
    return agtGuardedEntry("getBootOverSanByPort", [&] {
        Json::Value result;
        const auto req = agtReadRequest(request, kIndex);
        if (!req.ok())
            return req.error;
        bosCfg_t cfg{};
        req[0].copyIndexTo(cfg.fcoe_mac_str, cfg.wwn_str);
        // The query fills both the configured values and the pre-boot ones; cfg.isPreboot says
        // whether the latter are reported.
        const int rc = hba_getBootOverSanAttributes(&cfg);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_ERROR, "hba_getBootOverSanAttributes returned error: %d", rc);
            if (rc == AGT_LIB_PORT_NOT_FOUND)
                updateErrorDetails(ErrorPort(), result);
            else
                updateErrorDetails(ErrorBootOverSan(), result);
            return result;
        }
        // takeBootOverSan reads "enable", "option", "speed", "topology" and
        // "configureSanBootUpDelay" under these same names, so the two sides must change together.
        result["enable"_key] = cfg.bosEnable;
        result["option"_key] = cfg.bosOption;
        result["speed"_key] = cfg.bosSpeed;
        result["topology"_key] = cfg.bosTopology;
        result["configureSanBootUpDelay"_key] = cfg.bootUpDelay;
        Json::Value luns;  // null while no LUN is listed
        // Configured entries come first and pre-boot entries follow in the same array: two
        // configured and one pre-boot give three elements, the pre-boot one last. The first append
        // turns the null value into an array.
        for (const bosBootLun_t &entry : cfg.bosBootLun)
            luns.append(bootLunObject(entry));
        if (cfg.isPreboot)
            for (const bosBootLun_t &entry : cfg.preBootBosBootLun)
                luns.append(bootLunObject(entry));
        // Moved only after both loops are done, since luns must not be used afterwards.
        result["remotePortLunArray"_key] = std::move(luns);
        // These two keys are absent, not false or 0, when there are no pre-boot settings.
        if (cfg.isPreboot) {
            result["preBootBIOSEnable"_key] = cfg.prebootBosEnable;
            result["preBootBIOSSpeed"_key] = cfg.prebootBosSpeed;
        }
        return result;
    });
}
