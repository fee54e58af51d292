#include "HbaAdapterSettings.h"

#include <cstring>

#include "AgtLibEntry.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibResult.h"
#include "HbaAgentError.h"
#include "JsonValues.h"
#include "qvtl_adapter.h"
#include "qvtl_flash.h"
#include "qvtl_status.h"
#include "qvtl_trunk.h"

namespace {

const char *const kBadMac = "mac %s is not in proper format ";
const char *const kBadWwn = "wwn %s is not in proper format ";

// The adapter id of an index string (a MAC for 17 characters, else a WWN);
// 0 when none matches.
uint32_t adapterIdOf(const char *indexStr)
{
    bool isMac = false;
    const std::string key = agtIndexKey(indexStr, &isMac);
    return isMac ? get_adapter_id_by_mac(key.c_str()) : get_adapter_id(key.c_str());
}

// The first handle of the adapter named by an index string, or null. The
// caller holds the inventory's read side while it uses the handle.
qvtl_t *adapterHandleOf(const char *indexStr)
{
    bool isMac = false;
    const std::string key = agtIndexKey(indexStr, &isMac);
    return isMac ? get_qvtl_handler_by_amac(key.c_str()) : get_qvtl_handler_by_awwn(key.c_str());
}

// The error object of `error` with `message` in place of its own text.
Json::Value errorWithText(HbaAgentError error, const std::string &message)
{
    Json::Value result;
    error.setErrorString(message);
    updateErrorDetails(error, result);
    return result;
}

Json::Value statusZero()
{
    Json::Value result;
    result["status"] = 0;
    return result;
}

}  // namespace

int hba_setAdapterAlias(const char *indexStr, const char *alias)
{
    if (indexStr == nullptr || alias == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Invalid %p/%p index/alias parameter",
                static_cast<const void *>(indexStr), static_cast<const void *>(alias));
        return AGT_LIB_INVALID_INPUT_ERROR;
    }
    uint32_t id = adapterIdOf(indexStr);
    AGT_LOG(AGT_LOG_INFO, "Adapter ID to set the alias: %d", static_cast<int>(id));
    if (id == 0) {
        AGT_LOG(AGT_LOG_DEBUG, "get_adapter_id returned 0. hba_setAdapterAlias END");
        return AGT_LIB_ADAPTER_NOT_FOUND;
    }
    // The rename reports its outcome only as the library's last status.
    qvtl_adapter_set_name(id, alias);
    qvt_status_t st = qvtl_get_last_error();
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_adapter_set_name is failed with code %d - %s",
                static_cast<int>(st), qvtl_status_to_string(st));
        return static_cast<int>(st);
    }
    return AGT_LIB_OK;
}

int hba_setAdapterState(const char *indexStr, bool enable, std::string &errStr)
{
    if (indexStr == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    uint32_t id = adapterIdOf(indexStr);
    AGT_LOG(AGT_LOG_INFO, enable ? "Adapter to be enabled: %d" : "Adapter to be disabled: %d",
            static_cast<int>(id));
    if (id == 0) {
        AGT_LOG(AGT_LOG_DEBUG, "get_adapter_id returned 0. hba_setAdapterState END");
        return AGT_LIB_ADAPTER_NOT_FOUND;
    }
    qvt_status_t st = enable ? qvtl_adapter_enable(id) : qvtl_adapter_disable(id);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR,
                enable ? "qvtl_adapter_enable is failed with code %d - %s"
                       : "qvtl_adapter_disable is failed with code %d - %s",
                static_cast<int>(st), qvtl_status_to_string(st));
        errStr = qvtl_status_to_string(st);
    }
    return static_cast<int>(st);
}

int hba_setAdapterMode(const char *indexStr, const char *mode, std::string &errStr)
{
    if (indexStr == nullptr || indexStr[0] == '\0') {
        errStr = "Invalid index ";
        AGT_LOG(AGT_LOG_ERROR, "%s", errStr.c_str());
        return AGT_LIB_INVALID_INPUT_ERROR;
    }
    AgtInventoryReadGuard inventory;
    qvtl_t *h = adapterHandleOf(indexStr);
    if (h == nullptr) {
        errStr = std::string("Unable to find the Adapter ") + indexStr;
        AGT_LOG(AGT_LOG_ERROR, "%s", errStr.c_str());
        return AGT_LIB_ADAPTER_NOT_FOUND;
    }
    const char *m = mode != nullptr ? mode : "";
    qvt_adapter_cfg_mode_t cfg{};
    if (strncmp(m, "HBA", 3) == 0)
        cfg.mode = QVT_MODE_HBA;
    else if (strncmp(m, "NIC", 3) == 0)
        cfg.mode = QVT_MODE_NIC;
    else
        cfg.mode = QVT_MODE_CNA;
    qvt_status_t st = qvtl_adapter_cfg_mode(h, &cfg, QVT_FALSE);
    if (st != QVT_STATUS_OK) {
        errStr = qvtl_status_to_string(st);
        AGT_LOG(AGT_LOG_ERROR, "Error: qvtl_adapter_cfg_mode failed with code %d - %s",
                static_cast<int>(st), errStr.c_str());
    }
    return static_cast<int>(st);
}

int hba_setFcTrunkingState(const char *indexStr, bool enable, std::string &errStr)
{
    if (indexStr == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    std::string key(indexStr, strnlen(indexStr, 23));
    // No test for id 0: the access library answers a failure for it.
    int id = static_cast<int>(get_adapter_id(key.c_str()));
    qvt_status_t st = enable ? qvtl_trunk_enable(id) : qvtl_trunk_disable(id);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "hba_setFcTrunkingState is failed with code %d - %s",
                static_cast<int>(st), qvtl_status_to_string(st));
        errStr = qvtl_status_to_string(st);
    }
    return static_cast<int>(st);
}

int hba_getDynamicTrunkingStatistics(const char * /*indexStr*/,
                                     std::list<dynamicStats_t> & /*list*/)
{
    return AGT_LIB_OK;
}

int hba_resetTrunkingStatistics(const char * /*indexStr*/)
{
    return AGT_LIB_OK;
}

bool getAdapterFlashStatus(const char *indexStr)
{
    if (indexStr == nullptr)
        return false;
    AgtInventoryReadGuard inventory;
    qvtl_t *h = adapterHandleOf(indexStr);
    if (h == nullptr)
        return false;
    qvt_flash_attr_t attr{};
    qvt_status_t st = qvtl_flash_get_attr(h, &attr);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "Error: qvtl_flash_get_attr failed with code %d - %s",
                static_cast<int>(st), qvtl_status_to_string(st));
        return false;
    }
    return attr.part[0].part_status == QVT_FLASH_STATUS_GOOD;
}

Json::Value setAdapterAlias(const Json::Value &request)
{
    return agtGuardedEntry("setAdapterAlias", [&] {
        Json::Value result;
        std::string alias = jsonText(jsonMember(request, "alias"));
        std::string index = jsonText(jsonMember(request, "wwn"));
        if (!checkIndexStr(index, result, kBadMac, kBadWwn, AGT_LOG_WARN))
            return result;
        int rc = hba_setAdapterAlias(index.c_str(), alias.c_str());
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_setAdapterAlias returned error: %d", rc);
            updateErrorDetails(ErrorAdapterAliasSet(), result);
            return result;
        }
        return statusZero();
    });
}

// An absent "enableState" is refused rather than read as "disable": the
// adapter is only switched off when the request says so.
Json::Value setAdapterState(const Json::Value &request)
{
    return agtGuardedEntry("setAdapterState", [&] {
        Json::Value result;
        const Json::Value &state = jsonMember(request, "enableState");
        std::string index = jsonText(jsonMember(request, "indexStr"));
        if (!checkIndexStr(index, result, kBadMac, kBadWwn, AGT_LOG_WARN))
            return result;
        if (state.isNull()) {
            AGT_LOG(AGT_LOG_WARN, "setAdapterState: no enableState for %s", index.c_str());
            return errorWithText(ErrorAdapterStatusSet(), "");
        }
        bool enable = jsonBool(state, JsonBoolRule::Typed);
        std::string errStr;
        int rc = hba_setAdapterState(index.c_str(), enable, errStr);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_setAdapterState() returned error: %d", rc);
            return errorWithText(ErrorAdapterStatusSet(), errStr);
        }
        return statusZero();
    });
}

Json::Value setAdapterMode(const Json::Value &request)
{
    return agtGuardedEntry("setAdapterMode", [&] {
        Json::Value result;
        std::string index = jsonText(jsonMember(request, "indexStr"));
        std::string mode = jsonText(jsonMember(request, "adapterMode"));
        if (!checkIndexStr(index, result, kBadMac, kBadWwn, AGT_LOG_WARN))
            return result;
        std::string errStr;
        int rc = hba_setAdapterMode(index.c_str(), mode.c_str(), errStr);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_setAdapterMode() returned error: %d", rc);
            return errorWithText(ErrorAdapterModeSet(), errStr);
        }
        AGT_LOG(AGT_LOG_TRACE, "hba_setAdapterMode(%s) Succeeded.", mode.c_str());
        return statusZero();
    });
}

// Only a text of a WWN's length is checked; others go on and name nothing.
static bool checkTrunkIndex(const std::string &index, Json::Value &result)
{
    if (index.size() == 23 && validateWWN(index) != 0) {
        AGT_LOG(AGT_LOG_WARN, kBadWwn, index.c_str());
        updateErrorDetails(ErrorBadWwn(), result);
        return false;
    }
    return true;
}

Json::Value setFcTrunkingState(const Json::Value &request)
{
    return agtGuardedEntry("setFcTrunkingState", [&] {
        Json::Value result;
        bool enable = jsonBool(jsonMember(request, "enableState"), JsonBoolRule::Typed);
        std::string index = jsonText(jsonMember(request, "indexStr"));
        if (!checkTrunkIndex(index, result))
            return result;
        std::string errStr;
        int rc = hba_setFcTrunkingState(index.c_str(), enable, errStr);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_setFcTrunkingState() returned error: %d", rc);
            return errorWithText(ErrorFcTrunkingStatusSet(), errStr);
        }
        return statusZero();
    });
}

Json::Value getDynamicTrunkingStatistics(const Json::Value &request)
{
    return agtGuardedEntry("getDynamicTrunkingStatistics", [&] {
        Json::Value result;
        std::string index = jsonText(jsonMember(request, "indexStr"));
        if (!checkTrunkIndex(index, result))
            return result;
        std::list<dynamicStats_t> list;
        int rc = hba_getDynamicTrunkingStatistics(index.c_str(), list);
        if (rc != 0)
            AGT_LOG(AGT_LOG_ERROR, "hba_getDynamicTrunkingStatistics returned error: %d", rc);
        for (const dynamicStats_t &s : list) {
            Json::Value e;
            e["name"] = s.name;
            e["value"] = s.value;
            result.append(e);
        }
        return result;
    });
}

Json::Value resetTrunkingStatistics(const Json::Value &request)
{
    return agtGuardedEntry("resetTrunkingStatistics", [&] {
        Json::Value result;
        std::string index = jsonText(jsonMember(request, "indexStr"));
        if (!checkIndexStr(index, result, kBadMac, kBadWwn, AGT_LOG_WARN))
            return result;
        int rc = hba_resetTrunkingStatistics(index.c_str());
        if (rc != 0)
            AGT_LOG(AGT_LOG_WARN, "hba_resetTrunkingStatistics returned error: %d", rc);
        return statusZero();
    });
}

Json::Value getFlashInfo(const Json::Value &request)
{
    return agtGuardedEntry("getFlashInfo", [&] {
        Json::Value result;
        std::string index = jsonText(jsonMember(request, "indexStr"));
        result["flashStatus"] = getAdapterFlashStatus(index.c_str());
        return result;
    });
}
