/*
 * Reads and resets port counters through the qvtl library and hands the readings back as JSON rows
 * or as one fixed record. A reader turns its text argument into a handle through an AgtPortRef,
 * has the library fill a zeroed record and set a table pointer, and passes both to
 * getStatsInJsonFormat with the caller's rows. hba_getPortStatistics sits on top of
 * hba_getDynamicPortStatistics and sorts its rows into the record by counter id. The resets take
 * the same route to a handle and return the library's status. Handles are used only while their
 * AgtPortRef is in scope, and nothing is kept between calls.
 */
#include "AgtLibPortStats.h"

#include <cstring>
#include <string>
#include <vector>

#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPortRef.h"
#include "AgtLibResult.h"
#include "AgtLibStats.h"
#include "FixedText.h"
#include "IndexString.h"
#include "qvtl_ioc.h"
#include "qvtl_lport.h"
#include "qvtl_port.h"
#include "qvtl_qos.h"
#include "qvtl_status.h"

// ---- Physical port -------------------------------------------------------------

int hba_getDynamicPortStatistics(std::string indexStr, Json::Value &rows)
{
    // Port is a named local so that it lives until the last use of h, which is the IOC type query
    // after the read.
    AgtPortRef port(AgtPortBy::IndexOrEth, indexStr.c_str());
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_DEBUG, "hba_getPortStatistics()- returns PORT_NOT_FOUND.");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    qvt_port_stats_t stats{};
    const qvtl_stats_t *table = nullptr;
    const qvt_status_t st = qvtl_port_get_stats(h, &table, &stats);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_port_get_stats is failed with code %d - %s",
                static_cast<int>(st), qvtl_status_to_string(st));
        return st;
    }
    // One record type serves both kinds of port, so the filter decides which counters become rows.
    // An IOC type other than FC, FCoE included, takes "eth_stats".
    const char *filter = qvtl_ioc_get_ioc_type(h) == QVT_IOC_TYPE_FC ? "fc_stats" : "eth_stats";
    getStatsInJsonFormat(table, stats, 0, filter, rows);
    return AGT_LIB_OK;
}

namespace {

// The record field a counter id of the FC port layout fills, or null.
HBA_INT64 *portStatsField(hbaPortStats_t &s, int id)
{
    // An id without a case gives null, and the caller then skips it for this part of the record.
    // Id 1428 also has a case in portExtraField, so a match here does not rule out one there.
    HBA_PORTSTATISTICS &a = s.std_attribs;
    switch (id) {
    case 1401:
        return &a.SecondsSinceLastReset;
    case 1402:
        return &a.TxFrames;
    case 1403:
        return &a.TxWords;
    case 1409:
        return &a.RxFrames;
    case 1410:
        return &a.RxWords;
    case 1411:
        return &a.LIPCount;
    case 1412:
        return &a.NOSCount;
    case 1421:
        return &a.ErrorFrames;
    case 1422:
        return &a.DumpedFrames;
    case 1423:
        return &a.LinkFailureCount;
    case 1424:
        return &a.LossOfSyncCount;
    case 1425:
        return &a.LossOfSignalCount;
    case 1426:
        return &a.PrimitiveSeqProtocolErrCount;
    case 1428:
        return &a.InvalidTxWordCount;
    case 1416:
        return &a.InvalidCRCCount;
    default:
        return nullptr;
    }
}

// Does the same for the counters kept beside the SNIA record. These fields are uint64_t rather
// than HBA_INT64, so the two lookups cannot share a return type.
uint64_t *portExtraField(hbaPortStats_t &s, int id)
{
    hbaPortStatisticsExtra_t &x = s.portstats_extra;
    switch (id) {
    case 1427:
        return &x.bad_os_count;
    case 1418:
        return &x.undersized_frm;
    case 1419:
        return &x.oversized_frm;
    case 1420:
        return &x.bad_eof_frm;
    case 1428:
        return &x.err_enc_out;
    default:
        return nullptr;
    }
}

}  // namespace

int hba_getPortStatistics(hbaPortStats_t *stats)
{
    if (stats == nullptr) {
        AGT_LOG(AGT_LOG_DEBUG, "hba_getPortStatistics()- INVALID_INPUT_ERROR.");
        return AGT_LIB_INVALID_INPUT_ERROR;
    }
    // A non-empty mac_str wins even when wwn_str is set too. The text is copied out of its fixed
    // field first, because the dynamic reader takes a std::string.
    const std::string index =
        stats->mac_str[0] != '\0' ? agtFieldText(stats->mac_str) : agtFieldText(stats->wwn_str);
    std::vector<AgtStatsValue> values;
    // The lambda binds the index, so agtReadStatsValues needs to know nothing about ports. Values
    // are collected in a local vector, which keeps a failed read from leaving the record half
    // filled.
    const int rc = agtReadStatsValues(
        [&](Json::Value &rows) { return hba_getDynamicPortStatistics(index, rows); }, values);
    if (rc != 0) {
        AGT_LOG(AGT_LOG_ERROR, "hba_getDynamicPortStatistics is failed with code %d - %s", rc,
                qvtl_status_to_string(static_cast<qvt_status_t>(rc)));
        return rc;
    }
    // Both lookups run for each row, without an else between them, because one id may fill two
    // fields: a row with id 1428 and value 7 sets InvalidTxWordCount and err_enc_out to 7. Rows
    // known to neither lookup are dropped.
    for (const AgtStatsValue &row : values) {
        if (HBA_INT64 *f = portStatsField(*stats, row.id))
            *f = static_cast<HBA_INT64>(row.value);
        if (uint64_t *f = portExtraField(*stats, row.id))
            *f = row.value;
    }
    return AGT_LIB_OK;
}

int hba_resetPortStatistics(const char *indexStr)
{
    // The lookup mode has to match the one in hba_getDynamicPortStatistics, so that the same index
    // text resets the port whose counters were read.
    AgtPortRef port(AgtPortBy::IndexOrEth, indexStr);
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    return qvtl_port_reset_stats(h);
}

// ---- Fabric, QoS, FCoE -------------------------------------------------------

int hba_getFabricStatistics(char *portWwn, uint16_t vfId, Json::Value &rows)
{
    AgtPortRef port(AgtPortBy::Wwn, portWwn);
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    qvt_vf_stats_t stats{};
    const qvtl_stats_t *table = nullptr;
    const qvt_status_t st = qvtl_vf_get_stats(h, vfId, &table, &stats);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_vf_get_stats failed for wwn %s/%d ret = %d %s", portWwn, vfId,
                static_cast<int>(st), qvtl_status_to_string(st));
        return st;
    }
    // No filter name is given here, unlike the physical port, QoS and FCoE reads, which each
    // select one group of counters.
    getStatsInJsonFormat(table, stats, 0, nullptr, rows);
    return AGT_LIB_OK;
}

int hba_resetStatisticsForFabric(char *portWwn, uint16_t vfId)
{
    AgtPortRef port(AgtPortBy::Wwn, portWwn);
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    return qvtl_vf_reset_stats(h, vfId);
}

int hba_getQosStatistics(char *portWwn, Json::Value &rows)
{
    AgtPortRef port(AgtPortBy::Wwn, portWwn);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        // The null check on portWwn is needed because printing a null pointer with %s is
        // undefined.
        AGT_LOG(AGT_LOG_DEBUG, "qvtl handler not found for wwn %s", portWwn ? portWwn : "");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    qvt_fcport_stats_t stats{};
    const qvtl_stats_t *table = nullptr;
    const qvt_status_t st = qvtl_qos_get_stats(h, &table, &stats);
    if (st != QVT_STATUS_OK)
        return st;
    // The QoS and FCoE reads fill the same record type, qvt_fcport_stats_t, so the filter name has
    // to agree with the library call that filled it.
    getStatsInJsonFormat(table, stats, 0, "qos", rows);
    return AGT_LIB_OK;
}

int hba_resetStatisticsForQos(char *portWwn)
{
    AgtPortRef port(AgtPortBy::Wwn, portWwn);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_DEBUG, "hba_resetStatisticsForQos()- INVALID_INPUT_ERROR.");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    return qvtl_qos_reset_stats(h);
}

int cna_getFcoeStatistics(const char *indexStr, Json::Value &rows)
{
    if (indexStr == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    // The lookup is IndexExact, where the physical port calls use IndexOrEth and may fall back to
    // the Ethernet function. The FCoE reset uses the same mode, so both act on the same port.
    AgtPortRef port(AgtPortBy::IndexExact, indexStr);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Port %s not found", indexStr);
        return AGT_LIB_PORT_NOT_FOUND;
    }
    qvt_fcport_stats_t stats{};
    const qvtl_stats_t *table = nullptr;
    const qvt_status_t st = qvtl_fcoe_get_stats(h, &table, &stats);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_fcoe_get_stats is failed with code %d - %s",
                static_cast<int>(st), qvtl_status_to_string(st));
        return st;
    }
    getStatsInJsonFormat(table, stats, 0, "fcoe_stats", rows);
    return AGT_LIB_OK;
}

int cna_resetFcoeStatistics(const char *indexStr)
{
    if (indexStr == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    AgtPortRef port(AgtPortBy::IndexExact, indexStr);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "pQvtl is NULL - PORT_NOT_FOUND.");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    // A failed reset is logged here and its status still goes back to the caller, who must check
    // it.
    const qvt_status_t st = qvtl_fcoe_reset_stats(h);
    if (st != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_ERROR, "qvtl_fcoe_reset_stats is failed with code %d - %s",
                static_cast<int>(st), qvtl_status_to_string(st));
    return st;
}

// ---- Virtual and logical ports -------------------------------------------------

namespace {

// The parser's result is not checked. Presetting w to 0 gives a defined value even if the parser
// stores nothing.
wwn_t wwnOf(const char *text)
{
    wwn_t w = 0;
    get_qvtl_wwn_from_str(text, &w);
    return w;
}

// The physical port's handle, logging a miss.
qvtl_t *physicalPort(const char *pwwn)
{
    // A null text skips the lookup and is logged as a miss like an unknown name.
    qvtl_t *h = pwwn ? get_qvtl_handler_by_pwwn(pwwn) : nullptr;
    if (h == nullptr)
        AGT_LOG(AGT_LOG_ERROR, "qvtl handler not found for wwn %s", pwwn ? pwwn : "");
    return h;
}

}  // namespace

int hba_getVportStats(const char *pwwn, const char *vpwwn, uint16_t vfId, Json::Value &rows)
{
    // The callable form of AgtPortRef is used so that physicalPort can log a miss; the resets
    // below look the port up by WWN and return the error without logging it.
    AgtPortRef port([&] { return physicalPort(pwwn); });
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    qvt_vport_stats_t stats{};
    const qvtl_stats_t *table = nullptr;
    const qvt_status_t st = qvtl_vport_get_stats(h, vfId, wwnOf(vpwwn), &table, &stats);
    if (st != QVT_STATUS_OK) {
        // pwwn can be printed as it is, since a null one gives a null handle and has already
        // returned. vpwwn has not been checked by then.
        AGT_LOG(AGT_LOG_ERROR, "qvtl_vport_get_stats failed for wwn %s/%s & vf=%d", pwwn,
                vpwwn ? vpwwn : "", vfId);
        return st;
    }
    getStatsInJsonFormat(table, stats, 0, nullptr, rows);
    return AGT_LIB_OK;
}

int hba_getLportStats(const char *pwwn, const char *lpwwn, uint16_t vfId, Json::Value &rows)
{
    AgtPortRef port([&] { return physicalPort(pwwn); });
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    const char *lp = lpwwn ? lpwwn : "";
    const wwn_t lport = wwnOf(lp);
    qvt_lport_stats_t stats{};
    const qvtl_stats_t *table = nullptr;
    qvt_status_t st = qvtl_lport_get_stats(h, vfId, lport, &table, &stats);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_lport_get_stats failed for wwn %s/%s & vf=%d", pwwn, lp, vfId);
        return st;
    }
    getStatsInJsonFormat(table, stats, 0, nullptr, rows);

    // The IO counters have a record and a table of their own. They are read after the first rows
    // are already in the array, so from here on a failure means fewer rows, not an empty answer.
    qvt_itnim_iostats_t iostats{};
    const qvtl_stats_t *ioTable = nullptr;
    st = qvtl_lport_get_iostats(h, vfId, lport, &ioTable, &iostats);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_lport_get_iostats failed for wwn %s/%s vf=%d status=%d %s",
                pwwn, lp, vfId, static_cast<int>(st), qvtl_status_to_string(st));
        // The logical port's own counters are already in rows, so the failure is only logged and
        // the call counts as a success.
        return AGT_LIB_OK;
    }
    getStatsInJsonFormat(ioTable, iostats, 0, nullptr, rows);
    // The throughput row is derived from the IO record, so it is added only when that read
    // succeeded, and it comes last.
    agtAppendThroughputRow(ioTable, iostats, rows);
    return AGT_LIB_OK;
}

// The virtual fabric id comes before the virtual port's name here, while hba_getVportStats takes
// them the other way round.
int hba_resetVportStatistics(const char *pwwn, uint16_t vfId, const char *vpwwn)
{
    AgtPortRef port(AgtPortBy::Wwn, pwwn);
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    return qvtl_vport_reset_stats(h, vfId, wwnOf(vpwwn));
}

// Takes its arguments in the order of hba_resetVportStatistics, not in that of hba_getLportStats.
// The library's status is returned without being logged.
int hba_resetLportStatistics(const char *pwwn, uint16_t vfId, const char *lpwwn)
{
    AgtPortRef port(AgtPortBy::Wwn, pwwn);
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    return qvtl_lport_reset_stats(h, vfId, wwnOf(lpwwn));
}
