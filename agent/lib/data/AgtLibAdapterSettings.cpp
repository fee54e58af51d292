// The adapter settings of the data layer: alias, enabled state, personality
// and FC trunking, the trunk statistics (which have no data source) and the
// flash state, each over the adapter named by an index string.
#include "AgtLibAdapterSettings.h"

#include <cstring>

#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPortRef.h"
#include "AgtLibResult.h"
#include "qvtl_adapter.h"
#include "qvtl_flash.h"
#include "qvtl_status.h"
#include "qvtl_trunk.h"

namespace {

// The adapter id of an index string (a MAC for 17 characters, else a WWN);
// 0 when none matches.
uint32_t adapterIdOf(const char *indexStr)
{
    // agtIndexKey gives back the lookup key and sets isMac in the same call, so it has to run
    // before the flag chooses between the two lookups.
    bool isMac = false;
    const std::string key = agtIndexKey(indexStr, &isMac);
    return isMac ? get_adapter_id_by_mac(key.c_str()) : get_adapter_id(key.c_str());
}

}  // namespace

// Changes the alias by adapter id instead of through a handle. The result mixes two families in
// one int: the AGT_LIB codes for bad input and an unknown adapter, and the status of the rename
// when that fails.
int hba_setAdapterAlias(const char *indexStr, const char *alias)
{
    if (indexStr == nullptr || alias == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Invalid %p/%p index/alias parameter",
                static_cast<const void *>(indexStr), static_cast<const void *>(alias));
        return AGT_LIB_INVALID_INPUT_ERROR;
    }
    // The id names the adapter only while the inventory stands.
    AgtInventoryReadGuard inventory;
    uint32_t id = adapterIdOf(indexStr);
    AGT_LOG(AGT_LOG_INFO, "Adapter ID to set the alias: %d", static_cast<int>(id));
    // 0 is the lookup's "no match" and never names an adapter, so the function stops here and the
    // rename is not called with it.
    if (id == 0) {
        AGT_LOG(AGT_LOG_DEBUG, "get_adapter_id returned 0. hba_setAdapterAlias END");
        return AGT_LIB_ADAPTER_NOT_FOUND;
    }
    // The rename's own outcome: the last status may be another thread's.
    qvt_status_t st = qvtl_adapter_rename(id, alias);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_adapter_set_name is failed with code %d - %s",
                static_cast<int>(st), qvtl_status_to_string(st));
        return static_cast<int>(st);
    }
    return AGT_LIB_OK;
}

// errStr is written only when the enable or disable call itself fails. A null index and an unknown
// adapter return their code and leave the string as the caller passed it, so success or failure
// must be read from the return value.
int hba_setAdapterState(const char *indexStr, bool enable, std::string &errStr)
{
    if (indexStr == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    // Held until the function returns, so that the id found below still names the same adapter
    // when it is enabled or disabled.
    AgtInventoryReadGuard inventory;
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

// Sets the personality through a handle. Unlike hba_setAdapterState it also refuses an empty
// index, and each failing path leaves a text in errStr.
int hba_setAdapterMode(const char *indexStr, const char *mode, std::string &errStr)
{
    if (indexStr == nullptr || indexStr[0] == '\0') {
        errStr = "Invalid index ";
        AGT_LOG(AGT_LOG_ERROR, "%s", errStr.c_str());
        return AGT_LIB_INVALID_INPUT_ERROR;
    }
    // The reference must stay in scope as long as h is used; here both last until the return.
    AgtPortRef adapter(AgtPortBy::Adapter, indexStr);
    qvtl_t *h = adapter.handle();
    if (h == nullptr) {
        errStr = std::string("Unable to find the Adapter ") + indexStr;
        AGT_LOG(AGT_LOG_ERROR, "%s", errStr.c_str());
        return AGT_LIB_ADAPTER_NOT_FOUND;
    }
    // A null mode becomes an empty string because strncmp must not be given a null pointer. The
    // empty string matches neither prefix below and so selects CNA.
    const char *m = mode != nullptr ? mode : "";
    qvt_adapter_cfg_mode_t cfg{};
    // Only the first three characters count, and case matters: "HBA" and "HBA mode" both select
    // HBA, while "hba" matches no prefix and falls through to CNA.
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

// Looks the adapter up with get_adapter_id alone, so the index is not tried as a MAC here. errStr
// is set only when the trunk call fails.
int hba_setFcTrunkingState(const char *indexStr, bool enable, std::string &errStr)
{
    if (indexStr == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    // Copies at most 23 characters: a longer index is cut there, a shorter one is taken whole, and
    // strnlen does not read beyond that limit.
    std::string key(indexStr, strnlen(indexStr, 23));
    AgtInventoryReadGuard inventory;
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

// Leaves the caller's list as it was passed in and reports success, so AGT_LIB_OK does not mean
// that entries were added.
int hba_getDynamicTrunkingStatistics(const char * /*indexStr*/,
                                     std::list<dynamicStats_t> & /*list*/)
{
    return AGT_LIB_OK;
}

int hba_resetTrunkingStatistics(const char * /*indexStr*/)
{
    return AGT_LIB_OK;
}

// Folds every failure into false: a null index, an unknown adapter, a failed query and a flash
// that is not good look the same to the caller. Only the failed query is logged here.
bool getAdapterFlashStatus(const char *indexStr)
{
    if (indexStr == nullptr)
        return false;
    AgtPortRef adapter(AgtPortBy::Adapter, indexStr);
    qvtl_t *h = adapter.handle();
    if (h == nullptr)
        return false;
    qvt_flash_attr_t attr{};
    qvt_status_t st = qvtl_flash_get_attr(h, &attr);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "Error: qvtl_flash_get_attr failed with code %d - %s",
                static_cast<int>(st), qvtl_status_to_string(st));
        return false;
    }
    // The first partition entry alone decides the answer; the state of other entries has no
    // influence.
    return attr.part[0].part_status == QVT_FLASH_STATUS_GOOD;
}
