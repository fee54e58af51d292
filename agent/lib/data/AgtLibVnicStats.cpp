/*
 * Serves the statistics of the vNIC behind an Ethernet MAC text, as full rows or as graph rows,
 * and resets them. Each public function finds its port through an AgtPortRef and gives up with
 * AGT_LIB_PORT_NOT_FOUND when there is none. Both reads share readVnicStats for the vNIC counters.
 */
#include "AgtLibVnicStats.h"

#include <cstring>
#include <memory>

#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPortRef.h"
#include "AgtLibResult.h"
#include "AgtLibStats.h"
#include "qvt_ioc_records.h"
#include "qvtl_ioc.h"
#include "qvtl_pcifn.h"
#include "qvtl_status.h"

namespace {

// Reads the vNIC counters of `h` into a cleared record; a failed read
// leaves it cleared.
std::unique_ptr<vnicStats> readVnicStats(qvtl_t *h)
{
    // The parentheses zero both records; without them a failed read could hand on indeterminate
    // counters.
    std::unique_ptr<qvt_vnic_stats_t> raw(new qvt_vnic_stats_t());
    const qvtl_stats_t *table = nullptr;
    std::unique_ptr<vnicStats> stats(new vnicStats());
    if (qvtl_vnic_get_stats(h, &table, raw.get()) == QVT_STATUS_OK)
        memcpy(stats.get(), raw.get(), sizeof *stats);
    return stats;
}

}  // namespace

int cna_getvNICStatistics(const char *mac, Json::Value &out)
{
    AgtPortRef port(AgtPortBy::EthMac, mac);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Port with mac %s not found", mac ? mac : "");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    qvt_ioc_stats_t iocStats{};
    const qvtl_stats_t *table = nullptr;
    // The IOC counters are mandatory: if they fail, nothing is added to out. A failed vNIC read
    // does not change the result.
    const qvt_status_t st = qvtl_ioc_get_stats(h, &table, &iocStats);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, " qvtl_ioc_get_stats is failed with code %d - %s", st,
                qvtl_status_to_string(st));
        return st;
    }
    getStatsInJsonFormat(table, iocStats, 0, nullptr, out);
    cnaAppendVnicRows(*readVnicStats(h), out);
    return AGT_LIB_OK;
}

int cna_getvNICStatisticsForGraph(const char *mac, Json::Value &out)
{
    AgtPortRef port(AgtPortBy::EthMac, mac);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Port with mac %s not found", mac ? mac : "");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    // A failed read goes unreported here; the rows are then built from the cleared record.
    cnaAppendVnicGraphRows(*readVnicStats(h), out);
    return AGT_LIB_OK;
}

int cna_resetvNICStatistics(const char *mac, std::list<std::string> &errors)
{
    AgtPortRef port(AgtPortBy::EthMac, mac);
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    const qvt_status_t st = qvtl_vnic_clear_stats(h);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_vnic_clear_stats is failed with code %d - %s", st,
                qvtl_status_to_string(st));
        // Only a driver failure adds a text to errors; an unknown port is told by the return code
        // alone.
        errors.push_back(qvtl_status_to_string(st));
    }
    return st;
}
