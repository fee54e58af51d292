// IO-latency profile data: the measured latencies per IO-size class and the
// nexus IO counters at port, logical-port, remote-port or LUN level, and
// their reset.
#include <cstring>
#include <vector>

#include "AgtLibCommon.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPortRef.h"
#include "AgtLibResult.h"
#include "AgtLibStats.h"
#include "AgtLibTarget.h"
#include "qvtl_fcpim.h"
#include "qvtl_status.h"

namespace {

// The size classes in the driver's bucket order, labelled as the console
// has always shown them.
const char *const kSizeLabels[QVT_IOPF_BUCKETS] = {"<512B", "512B - 4K", "4K - 8K", "8K - 64",
                                                   ">64K"};

}  // namespace

// The level decides which names are parsed: LUN level reads the LUN and both WWNs, remote-port
// level both WWNs, logical-port level only the logical one, and other levels none. Rows are
// appended to the lists in `data` and to `ioRows`, so a caller that wants a single snapshot passes
// them in empty. `errText` is set on every return, to the text of the OK status on success. The
// result is 1 for a null `data` or an unmatched WWN, else the status of the query.
int hba_getAdvancedIoData(std::string pwwn, std::string lpwwn, std::string rpwwn, std::string lun,
                          uint16_t vf_id, qvtj_io_profile_data_at_t level,
                          hbaAdvancedIoData_t *data, Json::Value &ioRows, std::string &errText)
{
    AGT_LOG(AGT_LOG_TRACE, "hba_getAdvancedIoData BEGIN");
    if (data == nullptr) {
        errText = qvtl_status_to_string(QVT_STATUS_FAILED);
        AGT_LOG(AGT_LOG_ERROR, "Return error. invalid hba_getAdvancedIoData pAdvIoData pointer.");
        return 1;
    }
    AgtPortRef port(AgtPortBy::Wwn, pwwn.c_str());
    qvtl_t *qvtl = port.handle();
    if (qvtl == nullptr) {
        errText = qvtl_status_to_string(QVT_STATUS_FAILED);
        AGT_LOG(AGT_LOG_ERROR, "Return error. Could not get QVTL HANDLE ");
        return 1;
    }

    // These start at zero because every level passes all of them to the query, including the names
    // it did not parse.
    wwn_t lp = 0, rp = 0;
    lun_t lunId{};
    qvt_fcpim_iopf_data_type_t type = QVT_FCPIM_IOPF_DATA_NONE;
    switch (level) {
    case QVTJ_IO_PROFILE_DATA_LUN:
        lunId = agtLunFromText(lun);
        type = QVT_FCPIM_IOPF_DATA_LUN;
        get_raw_wwn_from_str(rpwwn.c_str(), reinterpret_cast<uint8_t *>(&rp));
        get_raw_wwn_from_str(lpwwn.c_str(), reinterpret_cast<uint8_t *>(&lp));
        break;
    case QVTJ_IO_PROFILE_DATA_RPORT:
        get_raw_wwn_from_str(rpwwn.c_str(), reinterpret_cast<uint8_t *>(&rp));
        [[fallthrough]];  // the nexus also names its logical port
    case QVTJ_IO_PROFILE_DATA_LPORT:
        get_raw_wwn_from_str(lpwwn.c_str(), reinterpret_cast<uint8_t *>(&lp));
        // Both port levels use the same type. They differ only in `rp`, which stays 0 when the
        // case is entered at the logical port.
        type = QVT_FCPIM_IOPF_DATA_ITN;
        break;
    default:
        break;  // the whole physical port
    }

    qvt_fcpim_iopf_t iopf{};
    const qvtl_stats_t *layout = nullptr;
    const qvt_status_t st = qvtl_fcpim_iopf_show(qvtl, vf_id, &lp, rp, type, lunId, &iopf, &layout);
    errText = qvtl_status_to_string(st);
    // Nothing has been copied yet at this point, so a failed query leaves `data` and `ioRows` as
    // the caller passed them.
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_fcpim_iopf_show failed with code %d - %s", st,
                errText.c_str());
        return st;
    }

    const qvt_itnim_latency_t &lat = iopf.io_lat;
    data->startTime = lat.iopf_start_time;
    // One index picks the label and the matching slot of the four driver arrays. For i = 1 the
    // label "512B - 4K" goes with iocomps[1], min[1], max[1] and avg[1], so the labels must stay
    // in bucket order.
    for (int i = 0; i < QVT_IOPF_BUCKETS; ++i) {
        data->fcpimIoComp.push_back({kSizeLabels[i], uint32_to_str(lat.iocomps[i])});
        data->fcpimIo.push_back({kSizeLabels[i], uint64_to_str(lat.min[i]),
                                 uint64_to_str(lat.max[i]), uint64_to_str(lat.avg[i])});
    }
    data->totalIoLatencyAvg = uint64_to_str(lat.total_iolat_avg);
    // `layout` was set by the query and describes the counters in `io_st`, so it is usable only
    // after a successful call.
    getStatsInJsonFormat(layout, iopf.io_st, 0, nullptr, ioRows);
    AGT_LOG(AGT_LOG_TRACE, "hba_getAdvancedIoData END");
    return 0;
}

// All input is checked before the single reset call at the end, so a refused request changes
// nothing on the port. The level only selects the LUN type. The reset call is not given the level
// itself, just the WWNs, the LUNs and that type.
int hba_resetDataForAdvIoProf(std::string indexStr, std::string lport, std::string rport,
                              std::string lun, std::string endLun, qvtj_io_profile_data_at_t level)
{
    AGT_LOG(AGT_LOG_TRACE, "hba_resetDataForAdvIoProf Begin");
    AgtPortRef port(AgtPortBy::IndexExact, indexStr);
    qvtl_t *qvtl = port.handle();
    if (qvtl == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "pQvtl is null for %s", indexStr.c_str());
        return AGT_LIB_PORT_NOT_FOUND;
    }
    const wwn_t rp = agtProfileWwn(rport);
    const wwn_t lp = agtProfileWwn(lport);

    std::vector<lun_t> luns;
    // The remote port is required whenever a LUN text is given, whatever the level. A
    // physical-port reset with a LUN text and a remote WWN that parses to 0 is therefore refused
    // too.
    if (!lun.empty()) {
        luns.push_back(agtLunFromText(lun));
        if (rp == 0) {
            AGT_LOG(AGT_LOG_ERROR, "Invalid rpwwn");
            return AGT_LIB_INVALID_INPUT_ERROR;
        }
    }
    qvt_fcpim_iopf_lun_type_t type = QVT_FCPIM_IOPF_NONE;
    switch (level) {
    // The port levels keep type NONE, so the two WWNs carry the remaining scope of the reset.
    case QVTJ_IO_PROFILE_DATA_RESET_PPORT:
    case QVTJ_IO_PROFILE_DATA_RESET_LPORT:
    case QVTJ_IO_PROFILE_DATA_RESET_RPORT:
        break;
    case QVTJ_IO_PROFILE_DATA_RESET_LUN:
        // Without a LUN there is nothing to reset: never LUN 0 by default.
        if (luns.empty()) {
            AGT_LOG(AGT_LOG_ERROR, "Invalid lun");
            return AGT_LIB_INVALID_INPUT_ERROR;
        }
        type = QVT_FCPIM_IOPF_ONE_LUN;
        break;
    case QVTJ_IO_PROFILE_DATA_RESET_LUN_RANGE: {
        // A nonzero result from the range parser is handed back as it is, before anything is sent.
        const int rc = agtLunRange(lun, endLun, false, luns);
        if (rc != 0)
            return rc;
        type = QVT_FCPIM_IOPF_RANGE;
        break;
    }
    default:
        AGT_LOG(AGT_LOG_ERROR, "Invalid lvl %d", static_cast<int>(level));
        return AGT_LIB_INVALID_INPUT_ERROR;
    }

    // The virtual fabric is fixed at 0 here, while the read takes it from its caller. With no LUN
    // the vector is empty and its data pointer may be null, so the count of 0 has to travel with
    // it.
    const qvt_status_t st = qvtl_fcpim_iopf_reset(qvtl, 0, &lp, rp, luns.data(),
                                                  static_cast<uint16_t>(luns.size()), type);
    if (st != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_ERROR, "qvtl_fcpim_iopf_reset failed for %s %s %s %s ret = %d - %s",
                indexStr.c_str(), lport.c_str(), rport.c_str(), lun.c_str(), st,
                qvtl_status_to_string(st));
    AGT_LOG(AGT_LOG_TRACE, "hba_resetDataForAdvIoProf End");
    return st;
}
