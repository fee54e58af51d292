/*
 * Reads and resets the counters of one remote port and of its initiator-target nexus, and reads
 * the error counters of its remote link. Each public function resolves the physical port's WWN
 * text to a handle through an AgtPortRef, converts the other two WWN texts with wwnOf and passes
 * them to the driver. A read gets back a record and a table, and getStatsInJsonFormat turns that
 * pair into rows. A failed driver call ends the function with the driver's status, except for the
 * nexus's IO counters, which are optional.
 */
#include "AgtLibTargetStats.h"

#include "AgtLibCommon.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPortRef.h"
#include "AgtLibPortStats.h"
#include "AgtLibResult.h"
#include "AgtLibStats.h"
#include "qvtl_ioc.h"
#include "qvtl_lport.h"
#include "qvtl_status.h"

namespace {

// The reads of one remote port answer 1 for an unknown physical port.
constexpr int kReadPortNotFound = 1;

// Starts from 0, so a text from which the conversion stores nothing yields WWN 0.
wwn_t wwnOf(const char *text)
{
    wwn_t w = 0;
    get_qvtl_wwn_from_str(text, &w);
    return w;
}

// Needed for log arguments, because a null pointer for %s is undefined behaviour.
const char *orEmpty(const char *text)
{
    return text ? text : "";
}

// A null text counts as a miss without a lookup. The caller picks the level of the message: the
// nexus read logs a miss as an error, the other two reads only as a trace.
qvtl_t *portOf(const char *pwwn, AgtLogLevel missLevel)
{
    qvtl_t *h = pwwn ? get_qvtl_handler_by_pwwn(pwwn) : nullptr;
    if (h == nullptr)
        AGT_LOG(missLevel, "Return error. Could not get QVTL HANDLE ");
    return h;
}

}  // namespace

int hba_getRPortStatistics(const char *pwwn, const char *lpwwn, const char *rpwwn, uint16_t vfId,
                           Json::Value &rows)
{
    // The handle is obtained through port, which stays in scope until the last use of h; keep that
    // order when moving code.
    AgtPortRef port([&] { return portOf(pwwn, AGT_LOG_TRACE); });
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return kReadPortNotFound;
    qvt_rport_stats_t stats{};
    const qvtl_stats_t *table = nullptr;
    const qvt_status_t st =
        qvtl_rport_get_stats(h, vfId, wwnOf(lpwwn), wwnOf(rpwwn), &table, &stats);
    if (st != QVT_STATUS_OK)
        return st;
    getStatsInJsonFormat(table, stats, 0, nullptr, rows);
    return AGT_LIB_OK;
}

int hba_getFcpimStatistics(const char *pwwn, const char *lpwwn, const char *rpwwn, uint16_t vfId,
                           Json::Value &rows)
{
    AgtPortRef port([&] { return portOf(pwwn, AGT_LOG_ERROR); });
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return kReadPortNotFound;
    const wwn_t lport = wwnOf(lpwwn), rport = wwnOf(rpwwn);
    qvt_itnim_stats_t stats{};
    const qvtl_stats_t *table = nullptr;
    qvt_status_t st = qvtl_itnim_get_itnstats(h, vfId, lport, rport, &table, &stats);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_itnim_get_itnstats failed for wwn %s/%s. ret = %d %s",
                orEmpty(lpwwn), orEmpty(rpwwn), static_cast<int>(st), qvtl_status_to_string(st));
        return st;
    }
    getStatsInJsonFormat(table, stats, 0, nullptr, rows);

    qvt_itnim_iostats_t iostats{};
    const qvtl_stats_t *ioTable = nullptr;
    // The nexus rows are already in place, so a failure here only leaves out the IO and throughput
    // rows and the call still succeeds.
    if (qvtl_itnim_get_iostats(h, vfId, lport, rport, &ioTable, &iostats) != QVT_STATUS_OK)
        return AGT_LIB_OK;
    getStatsInJsonFormat(ioTable, iostats, 0, nullptr, rows);
    agtAppendThroughputRow(ioTable, iostats, rows);
    return AGT_LIB_OK;
}

// Reports a missing port as AGT_LIB_PORT_NOT_FOUND, where the reads answer kReadPortNotFound. A
// driver failure is logged and its status returned unchanged.
int hba_resetRportStatistics(const char *pwwn, uint16_t vfId, const char *lpwwn, const char *rpwwn)
{
    AgtPortRef port(AgtPortBy::Wwn, pwwn);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Error: Port not found");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    const qvt_status_t st = qvtl_rport_reset_stats(h, vfId, wwnOf(lpwwn), wwnOf(rpwwn));
    if (st != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_ERROR, "Error: qvtl_rport_reset_stats returned failure");
    return st;
}

int hba_resetFcpimStatistics(const char *pwwn, uint16_t vfId, const char *lpwwn, const char *rpwwn)
{
    AgtPortRef port(AgtPortBy::Wwn, pwwn);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Error: Port not found.");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    const qvt_status_t st = qvtl_itnim_reset_stats(h, vfId, wwnOf(lpwwn), wwnOf(rpwwn));
    if (st != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_ERROR, "qvtl_itnim_reset_stats method returned failure");
    else
        AGT_LOG(AGT_LOG_TRACE, "qvtl_itnim_reset_stats method returned success");
    return st;
}

int adapter_getRemoteLinkStats(const char *pwwn, const char *lpwwn, const char *rpwwn,
                               Json::Value &rows)
{
    AgtPortRef port([&] { return portOf(pwwn, AGT_LOG_TRACE); });
    qvtl_t *h = port.handle();
    // The null test has to come first, since the type query takes the handle. A port whose IOC is
    // not FC gets the same answer as an unknown one, and no link query is sent.
    if (h == nullptr || qvtl_ioc_get_ioc_type(h) != QVT_IOC_TYPE_FC)
        return kReadPortNotFound;
    qvt_rport_remote_link_stats_t stats{};
    const qvtl_stats_t *table = nullptr;
    const qvt_status_t st =
        qvtl_rport_get_remote_link_error_status(h, wwnOf(lpwwn), wwnOf(rpwwn), &table, &stats);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR,
                "qvtl_rport_get_remote_link_error_status is failed with code %d - %s",
                static_cast<int>(st), qvtl_status_to_string(st));
        return st;
    }
    getStatsInJsonFormat(table, stats, 0, nullptr, rows);
    return AGT_LIB_OK;
}
