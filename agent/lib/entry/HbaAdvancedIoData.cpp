// Advanced IO data entry points: the IO-profile latencies per size class and
// the nexus IO counters of a physical port, logical port, nexus or LUN.
#include <string>
#include <utility>
#include <vector>

#include "AgtLibCommon.h"
#include "AgtLibEntry.h"
#include "AgtLibLog.h"
#include "HbaAgentError.h"
#include "HbaTarget.h"
#include "JsonValues.h"

namespace {

// One {"id", "name", "value"} row.
Json::Value statRow(int id, const char *name, const std::string &value)
{
    Json::Value row(Json::objectValue);
    row["id"] = id;
    row["name"] = name;
    row["value"] = value;
    return row;
}

// Reads the first `wwnCount` of pPortWwn, lPortWwn, rPortWwn (checked as
// WWNs: ErrorBadWwn) and, `withLun`, lunId (a LUN text: ErrorBadValue, so an
// empty or malformed one is not read as LUN 0), then reads the data at
// `level`.
Json::Value advancedIoEntry(const char *name, const Json::Value &request, size_t wwnCount,
                            bool withLun, qvtj_io_profile_data_at_t level)
{
    return agtGuardedEntry(name, [&] {
        // The keys go from the widest scope to the narrowest, so `wwnCount` picks a leading part
        // of them: 2 reads pPortWwn and lPortWwn and leaves texts[2] empty. It must not exceed 3,
        // the size of both arrays.
        static const char *const kWwnKeys[] = {"pPortWwn", "lPortWwn", "rPortWwn"};
        std::string texts[3];
        for (size_t i = 0; i < wwnCount; ++i) {
            texts[i] = jsonText(jsonMember(request, kWwnKeys[i]));
            // The first bad WWN ends the request; later members are not read, and the error object
            // does not tell which one it was.
            if (validateWWN(texts[i]) != 0) {
                AGT_LOG(AGT_LOG_ERROR, "wwn is not in proper format");
                Json::Value result;
                updateErrorDetails(ErrorBadWwn(), result);
                return result;
            }
        }
        // Without `withLun` a "lunId" in the request is ignored and an empty text is passed on.
        const std::string lun = withLun ? jsonText(jsonMember(request, "lunId")) : std::string();
        if (withLun && !agtIsLunText(lun)) {
            AGT_LOG(AGT_LOG_ERROR, "lunId is not in proper format");
            Json::Value result;
            updateErrorDetails(ErrorBadValue(), result);
            return result;
        }
        return getDynamicAdvancedIoData(texts[0], texts[1], texts[2], lun, level);
    });
}

}  // namespace

// Reads the data at `level` and shapes it into the reply. It does not check the WWNs or the LUN
// itself; advancedIoEntry does so before calling it. When called from there it runs inside a
// second agtGuardedEntry, under its own name.
Json::Value getDynamicAdvancedIoData(const std::string &pwwn, const std::string &lpwwn,
                                     const std::string &rpwwn, const std::string &lun,
                                     qvtj_io_profile_data_at_t level)
{
    return agtGuardedEntry("getDynamicAdvancedIoData", [&] {
        Json::Value result;
        hbaAdvancedIoData_t data;
        // The library call adds the counter rows to this value directly as JSON. It starts as an
        // array so that "scsiStatsData" is [] when there are none.
        Json::Value rows(Json::arrayValue);
        std::string errText;
        if (hba_getAdvancedIoData(pwwn, lpwwn, rpwwn, lun, 0, level, &data, rows, errText) != 0) {
            ErrorFetchFcpimIopStats failure;
            failure.setErrorString(errText);
            updateErrorDetails(failure, result);
            return result;
        }
        Json::Value completions(Json::arrayValue);
        // One bucket per size class, in the order the data holds them. The single figure is still
        // wrapped in an array of rows, so that it has the same shape as the latency buckets below.
        for (const hbaFcpimIoComp_t &c : data.fcpimIoComp) {
            Json::Value bucket(Json::objectValue);
            bucket["ioSizeStr"] = c.ioSizeStr;
            Json::Value stats(Json::arrayValue);
            stats.append(statRow(1, "ioCompletionStr", c.ioComps));
            bucket["ioCompletionStats"] = std::move(stats);
            completions.append(std::move(bucket));
        }
        Json::Value latencies(Json::arrayValue);
        // The row ids start again in each bucket and have a fixed meaning: 1 is the minimum, 2 the
        // maximum and 3 the average. A client may rely on them, so a new figure needs a new id.
        for (const hbaFcpimIoData_t &d : data.fcpimIo) {
            Json::Value bucket(Json::objectValue);
            bucket["ioSizeStr"] = d.ioSizeStr;
            Json::Value stats(Json::arrayValue);
            stats.append(statRow(1, "ioLatencyMinStr", d.ioLatencyMin));
            stats.append(statRow(2, "ioLatencyMaxStr", d.ioLatencyMax));
            stats.append(statRow(3, "ioLatencyAvgStr", d.ioLatencyAvg));
            bucket["iopStats"] = std::move(stats);
            latencies.append(std::move(bucket));
        }
        result["fcpimIoCompletionData"] = std::move(completions);
        result["fcpimIoData"] = std::move(latencies);
        result["fcpimTotalIoLatencyAvg"] = data.totalIoLatencyAvg;
        result["scsiStatsData"] = std::move(rows);
        return result;
    });
}

// The four entry points from here on differ in how many WWNs they require: one for a physical
// port, two for a logical port, three for a remote port, and three plus "lunId" for a LUN.
Json::Value getDynamicAdvancedIoDataAtPPort(const Json::Value &request)
{
    return advancedIoEntry("getDynamicAdvancedIoDataAtPPort", request, 1, false,
                           QVTJ_IO_PROFILE_DATA_PPORT);
}

Json::Value getDynamicAdvancedIoDataAtLPort(const Json::Value &request)
{
    return advancedIoEntry("getDynamicAdvancedIoDataAtLPort", request, 2, false,
                           QVTJ_IO_PROFILE_DATA_LPORT);
}

Json::Value getDynamicAdvancedIoDataAtRPort(const Json::Value &request)
{
    return advancedIoEntry("getDynamicAdvancedIoDataAtRPort", request, 3, false,
                           QVTJ_IO_PROFILE_DATA_RPORT);
}

Json::Value getDynamicAdvancedIoDataAtLun(const Json::Value &request)
{
    return advancedIoEntry("getDynamicAdvancedIoDataAtLun", request, 3, true,
                           QVTJ_IO_PROFILE_DATA_LUN);
}

// A second name for the remote-port request: it needs the same three WWNs and gives the same
// reply, and the entry name used is that of getDynamicAdvancedIoDataAtRPort.
Json::Value getDynamicFcpimIopStatistics(const Json::Value &request)
{
    return getDynamicAdvancedIoDataAtRPort(request);
}
