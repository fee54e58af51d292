/*
 * Reads and resets the IOC counters of one PCI function, found by port WWN or by Ethernet MAC.
 * Each entry point resolves its text through an AgtPortRef and keeps that object in scope until
 * the driver call is done. Both readers then share one helper, which fetches the counters and
 * turns them into JSON rows, while both resets call the access library directly. No state is kept
 * between calls.
 */
#include "AgtLibIoc.h"

#include "AgtLibResult.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPortRef.h"
#include "AgtLibStats.h"
#include "qvtl_ioc.h"
#include "qvtl_status.h"

namespace {

// Reads the IOC statistics of `h` and appends their counters to `out`. Returns
// the access library's status; `out` is untouched unless it is OK.
qvt_status_t append_ioc_stats(qvtl_t *h, Json::Value &out)
{
    // The helper takes a bare handle and relies on its caller to hold the AgtPortRef it came from.
    // Calling it with a handle whose reference has gone out of scope would break that rule.
    AGT_ASSERT_HANDLE_HELD();
    qvt_ioc_stats_t stats{};
    const qvtl_stats_t *table = nullptr;
    const qvt_status_t st = qvtl_ioc_get_stats(h, &table, &stats);
    if (st == QVT_STATUS_OK)
        getStatsInJsonFormat(table, stats, 0, nullptr, out);
    return st;
}

}  // namespace

int hba_getIocStatistics(const char *portWwn, Json::Value &out)
{
    AgtPortRef port(AgtPortBy::Wwn, portWwn);
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return 1;
    const qvt_status_t st = append_ioc_stats(h, out);
    if (st != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_ERROR, "qvtl_ioc_get_stats returns error - %d", st);
    return st;
}

int cna_getEthIocStatistics(const char *mac, Json::Value &out)
{
    AgtPortRef port(AgtPortBy::EthMac, mac);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        // `mac` may be null here, and passing a null pointer to %s is undefined, so an empty text
        // is logged in its place.
        AGT_LOG(AGT_LOG_ERROR, "Port with mac %s not found", mac ? mac : "");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    const qvt_status_t st = append_ioc_stats(h, out);
    if (st != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_ERROR, "qvtl_ioc_get_stats is failed with code %d - %s", st,
                qvtl_status_to_string(st));
    return st;
}

int hba_resetStatisticsForIoc(const char *portWwn)
{
    AgtPortRef port(AgtPortBy::Wwn, portWwn);
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    const qvt_status_t st = qvtl_ioc_reset_stats(h);
    if (st != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_ERROR, "qvtl_ioc_reset_stats returns error - %d", st);
    return st;
}

int cna_resetIocEthStatistics(const char *mac)
{
    AgtPortRef port(AgtPortBy::EthMac, mac);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_DEBUG, "cna_resetIocEthStatistics() - PORT_NOT_FOUND.");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    // The status goes back without being logged, unlike in the WWN variant, so the caller has to
    // report a failure.
    return qvtl_ioc_reset_stats(h);
}
