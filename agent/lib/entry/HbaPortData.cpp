// Port data entry points: each checks the index, fills one data-layer record
// and copies it into the result. A failure returns only the error object.
#include "HbaPortData.h"

#include <string>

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

Json::Value bootLunObject(const bosBootLun_t &entry)
{
    Json::Value o;
    o["remotePortWwn"] = agtFieldText(entry.rwwn_str);
    o["lunNumber"] = agtFieldText(entry.lun);
    if (entry.isPreBootConfigured[0] != '\0')
        o["preBootConfigured"] = agtFieldText(entry.isPreBootConfigured);
    return o;
}

}  // namespace

void hbaAddFunctionKeys(const vhbaPortInfo_t &fn, Json::Value &d)
{
    d["state"] = agtFieldText(fn.stateStr);
    d["portStatus"] = fn.portStatus;
    d["profileOn"] = fn.profileOn;
    d["pathTov"] = Json::UInt(fn.path_tov);
    d["portLogEnabled"] = fn.portLogEnabled;
    d["coalesce"] = fn.coalesce;
    d["latency"] = fn.latency;
    d["delay"] = fn.delay;
    d["portType"] = agtFieldText(fn.portTypeStr);
    d["ioExecutionThrottleOperational"] = fn.throttleCurrentValue;
    d["ioExecutionThrottleValue"] = fn.throttleConfValue;
    d["ioExecutionThrottleMax"] = fn.throttleMaxValue;
    d["pcifnData"]["pcifnNumber"] = agtFieldText(fn.pciFunctionIndex);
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
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getvhbaPortAttributes returned error: %d", rc);
            updateErrorDetails(ErrorPort(), result);
            return result;
        }
        Json::Value fc;
        fc["fcPortWwn"] = agtFieldText(info.pwwn_str);
        fc["nodeWwn"] = agtFieldText(info.nwwn_str);
        hbaAddFunctionKeys(info, fc);
        result["fcPortData"] = fc;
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
        req[0].copyIndexTo(info.fcoe_mac_str, info.wwn_str);
        const int rc = hba_getAdvPortData(&info);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_ERROR, "hba_getAdvPortData returned error: %d", rc);
            if (rc == AGT_LIB_PORT_NOT_FOUND)
                updateErrorDetails(ErrorPort(), result);
            else
                updateErrorDetails(ErrorFetchAdvPortData(), result);
            return result;
        }
        const hbaExtPortAttributes_t &ext = info.ext_attribs;
        result["queueDepth"] = ext.queueDepth;
        result["coalesce"] = ext.coalesce;
        result["latency"] = ext.latency;
        result["delay"] = ext.delay;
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
        const int rc = hba_getBootOverSanAttributes(&cfg);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_ERROR, "hba_getBootOverSanAttributes returned error: %d", rc);
            if (rc == AGT_LIB_PORT_NOT_FOUND)
                updateErrorDetails(ErrorPort(), result);
            else
                updateErrorDetails(ErrorBootOverSan(), result);
            return result;
        }
        result["enable"] = cfg.bosEnable;
        result["option"] = cfg.bosOption;
        result["speed"] = cfg.bosSpeed;
        result["topology"] = cfg.bosTopology;
        result["configureSanBootUpDelay"] = cfg.bootUpDelay;
        Json::Value luns;  // null while no LUN is listed
        for (const bosBootLun_t &entry : cfg.bosBootLun)
            luns.append(bootLunObject(entry));
        if (cfg.isPreboot)
            for (const bosBootLun_t &entry : cfg.preBootBosBootLun)
                luns.append(bootLunObject(entry));
        result["remotePortLunArray"] = luns;
        if (cfg.isPreboot) {
            result["preBootBIOSEnable"] = cfg.prebootBosEnable;
            result["preBootBIOSSpeed"] = cfg.prebootBosSpeed;
        }
        return result;
    });
}
