/*
 * Reads and clears the fcpim module's counters of a port, alone or together with the counters of
 * its IOC. Both readers end in appendModuleRows, which turns the driver's records into JSON rows
 * using the description table the driver hands back for each record. Each entry point keeps an
 * AgtPortRef in scope for as long as it uses the handle taken from it. Rows are appended as they
 * are read, so a failure partway leaves the earlier ones in the caller's array.
 */
#include "AgtLibFcpimModStats.h"

#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPortRef.h"
#include "AgtLibPortStats.h"
#include "AgtLibResult.h"
#include "AgtLibStats.h"
#include "qvtl_fcpim.h"
#include "qvtl_ioc.h"
#include "qvtl_status.h"

namespace {

// The module's IO rows with the throughput row, then the deleted-nexus rows.
qvt_status_t appendModuleRows(qvtl_t *h, Json::Value &rows)
{
    // This function takes no port reference of its own, so the caller's must last for the whole
    // call.
    AGT_ASSERT_HANDLE_HELD();
    qvt_itnim_iostats_t iostats{};
    const qvtl_stats_t *table = nullptr;
    qvt_status_t st = qvtl_fcpim_get_modstats(h, &table, &iostats);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_fcpim_get_modstats is failed with code %d - %s",
                static_cast<int>(st), qvtl_status_to_string(st));
        return st;
    }
    getStatsInJsonFormat(table, iostats, 0, nullptr, rows);
    agtAppendThroughputRow(table, iostats, rows);

    qvt_fcpim_del_itn_stats_t deleted{};
    const qvtl_stats_t *delTable = nullptr;
    st = qvtl_fcpim_get_del_itn_stats(h, &delTable, &deleted);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_fcpim_get_del_itn_stats is failed with code %d - %s",
                static_cast<int>(st), qvtl_status_to_string(st));
        return st;
    }
    getStatsInJsonFormat(delTable, deleted, 0, nullptr, rows);
    return QVT_STATUS_OK;
}

// Logs a miss itself, so its two callers only have to return the error. A null text skips the
// lookup and is logged as an empty string.
qvtl_t *vhbaPort(const char *portWwn)
{
    qvtl_t *h = portWwn ? get_qvtl_handler_by_pwwn(portWwn) : nullptr;
    if (h == nullptr)
        AGT_LOG(AGT_LOG_ERROR, "qvtl handler not found for wwn %s", portWwn ? portWwn : "");
    return h;
}

}  // namespace

int hba_getDynamicFcpimModStatistics(std::string indexStr, Json::Value &rows)
{
    AgtPortRef port(AgtPortBy::Index, indexStr.c_str());
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_DEBUG, "hba_getDynamicFcpimModStatistics()- returns PORT_NOT_FOUND.");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    return appendModuleRows(h, rows);
}

int hba_resetStatisticsForFcpimMod(const char *indexStr)
{
    AgtPortRef port(AgtPortBy::Index, indexStr);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Return error. Could not get QVTL HANDLE ");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    return qvtl_fcpim_clr_modstats(h);
}

int hba_getDynamicvHBAStatistics(char *portWwn, Json::Value &rows)
{
    // The lookup is passed as a callable because this search goes by port WWN through vhbaPort
    // instead of by one of the AgtPortBy kinds.
    AgtPortRef port([&] { return vhbaPort(portWwn); });
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    qvt_ioc_stats_t stats{};
    const qvtl_stats_t *table = nullptr;
    const qvt_status_t st = qvtl_ioc_get_stats(h, &table, &stats);
    // When the IOC cannot be read, the module is not asked at all; the reset below carries on
    // instead.
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_ioc_get_stats returns error - %d", static_cast<int>(st));
        return st;
    }
    getStatsInJsonFormat(table, stats, 0, nullptr, rows);
    return appendModuleRows(h, rows);
}

int hba_resetvHBAStatistics(char *portWwn)
{
    AgtPortRef port([&] { return vhbaPort(portWwn); });
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    const qvt_status_t iocStatus = qvtl_ioc_reset_stats(h);
    if (iocStatus != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_ERROR, "qvtl_ioc_reset_stats returns error - %d",
                static_cast<int>(iocStatus));
    // The module's counters are cleared even when the IOC's could not be.
    const qvt_status_t modStatus = qvtl_fcpim_clr_modstats(h);
    if (modStatus != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_ERROR, "qvtl_fcpim_clr_modstats returns error - %d",
                static_cast<int>(modStatus));
    // The IOC's failure wins when both resets fail, so the module's failure then shows only in the
    // log.
    return iocStatus != QVT_STATUS_OK ? iocStatus : modStatus;
}
