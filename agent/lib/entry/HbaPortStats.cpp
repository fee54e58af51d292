#include "HbaPortStats.h"

#include <string>

#include "AgtLibCommon.h"
#include "AgtLibEntry.h"
#include "AgtLibFcpimModStats.h"
#include "AgtLibFirmwareStats.h"
#include "AgtLibLog.h"
#include "AgtLibPortAuth.h"
#include "AgtLibPortStats.h"
#include "AgtLibResult.h"
#include "IndexString.h"
#include "AgtLibStatsEntry.h"
#include "FixedText.h"
#include "JsonValues.h"

namespace {

template <class Error>
HbaAgentError error()
{
    return Error();
}

// The data layer takes a few of its texts as char *; it never writes them.
char *text(const StatsRequest &r, int i)
{
    return const_cast<char *>(r.text[i].c_str());
}

const char kBadMac[] = "mac %s is not in proper format ";
const char kBadWwn[] = "wwn %s is not in proper format ";
constexpr size_t kLine = 130;

// Firmware reads answer 1101 only when no port matched (the data layer's 1
// is also a driver status), 1801 for any other failure.
int readFirmware(const StatsRequest &r, Json::Value &rows)
{
    bool found = false;
    const int rc = agtReadFirmwareStatistics(r.text[0], rows, &found);
    return found ? rc : AGT_LIB_PORT_NOT_FOUND;
}

const StatsEntry kEntries[] = {
    {"getDynamicPortStatistics",
     {"indexStr"},
     nullptr,
     StatsCheck::Index,
     kBadMac,
     kBadWwn,
     [](const StatsRequest &r, Json::Value &rows) {
         return hba_getDynamicPortStatistics(r.text[0], rows);
     },
     false,
     error<ErrorFetchPortStats>,
     false,
     AGT_LOG_WARN,
     "hba_getDynamicPortStatistics returned error: %d",
     "getDynamicPortStatistics() is returned.",
     kLine},
    {"resetStatisticsForPort",
     {"indexStr"},
     nullptr,
     StatsCheck::Index,
     kBadMac,
     kBadWwn,
     [](const StatsRequest &r, Json::Value &) {
         return hba_resetPortStatistics(r.text[0].c_str());
     },
     true,
     error<ErrorResetPortStats>,
     false,
     AGT_LOG_WARN,
     "hba_resetPortStatistics returned error: %d",
     "hba_resetPortStatistics Succeeded.",
     kLine},
    {"getDynamicQosStatistics",
     {"pPortWwn"},
     nullptr,
     StatsCheck::Wwns,
     nullptr,
     "pPortWwn %s is not in proper format ",
     [](const StatsRequest &r, Json::Value &rows) {
         return hba_getQosStatistics(text(r, 0), rows);
     },
     false,
     error<ErrorFetchQosStats>,
     false,
     AGT_LOG_WARN,
     "hba_getQosStatistics returned error: %d",
     "getDynamicQosStatistics - qosStats is returned",
     128},
    {"resetStatisticsForQos",
     {"pPortWwn"},
     nullptr,
     StatsCheck::Wwns,
     nullptr,
     "Wrong format- pPortWwn: %s ",
     [](const StatsRequest &r, Json::Value &) { return hba_resetStatisticsForQos(text(r, 0)); },
     true,
     error<ErrorResetQosStats>,
     false,
     AGT_LOG_WARN,
     "hba_resetStatisticsForQos returned error: %d",
     "hba_resetStatisticsForQos Succeeded.",
     128},
    {"getDynamicVPortStatistics",
     {"pPortWwn", "lPortWwn"},
     "vfId",
     StatsCheck::Wwns,
     nullptr,
     "wwn %s or %s is not in proper format ",
     [](const StatsRequest &r, Json::Value &rows) {
         return hba_getVportStats(r.text[0].c_str(), r.text[1].c_str(), r.vf, rows);
     },
     false,
     error<ErrorFetchVPortStats>,
     false,
     AGT_LOG_WARN,
     "hba_getVportStats returned error in getDynamicVPortStatistics: %d",
     "getDynamicVPortStatistics - vPortStats_t is returned",
     kLine},
    {"resetStatisticsForVPort",
     {"pwwn", "vwwn"},
     "vfId",
     StatsCheck::Wwns,
     nullptr,
     "pwwn: %s or vpwwn: %s is not in proper format ",
     [](const StatsRequest &r, Json::Value &) {
         return hba_resetVportStatistics(r.text[0].c_str(), r.vf, r.text[1].c_str());
     },
     true,
     error<ErrorResetVPortStats>,
     false,
     AGT_LOG_WARN,
     "hba_resetVPortStatistics returned error: %d",
     "hba_resetVPortStatistics Succeeded.",
     kLine},
    {"getDynamicLogicalPortStatistics",
     {"pPortWwn", "lPortWwn"},
     "vfId",
     StatsCheck::Wwns,
     nullptr,
     "wwn %s or %s is not in proper format",
     [](const StatsRequest &r, Json::Value &rows) {
         return hba_getLportStats(r.text[0].c_str(), r.text[1].c_str(), r.vf, rows);
     },
     false,
     error<ErrorFetchLPortStats>,
     false,
     AGT_LOG_WARN,
     "hba_getLportStats returned from getDynamicLogicalPortStatistics error: %d",
     "getDynamicLogicalPortStatistics - lPortStats_t is returned",
     kLine},
    {"resetStatisticsForLPort",
     {"pwwn", "lwwn"},
     "vfId",
     StatsCheck::Wwns,
     nullptr,
     "pwwn: %s or lpwwn: %s is not in proper format ",
     [](const StatsRequest &r, Json::Value &) {
         return hba_resetLportStatistics(r.text[0].c_str(), r.vf, r.text[1].c_str());
     },
     true,
     error<ErrorResetLPortStats>,
     false,
     AGT_LOG_WARN,
     "hba_resetLPortStatistics returned error: %d",
     "hba_resetLPortStatistics Succeeded.",
     kLine},
    {"getDynamicFabricStatistics",
     {"wwn"},
     "vfID",
     StatsCheck::Wwns,
     nullptr,
     kBadWwn,
     [](const StatsRequest &r, Json::Value &rows) {
         return hba_getFabricStatistics(text(r, 0), r.vf, rows);
     },
     false,
     error<ErrorFetchFabricStats>,
     false,
     AGT_LOG_WARN,
     "hba_getFabricStatistics returned error from getDynamicFabricStatistics: %d",
     "hba_vf_stats_t is returned from getDynamicFabricStatistics:",
     kLine},
    {"resetStatisticsForFabric",
     {"pwwn"},
     "vfId",
     StatsCheck::Wwns,
     nullptr,
     "pwwn: %s ",
     [](const StatsRequest &r, Json::Value &) {
         return hba_resetStatisticsForFabric(text(r, 0), r.vf);
     },
     true,
     error<ErrorResetFabricStats>,
     false,
     AGT_LOG_WARN,
     "hba_resetStatisticsForFabric returned error: %d",
     "hba_resetStatisticsForFabric Succeeded.",
     kLine},
    {"getDynamicPortAuthStatistics",
     {"pPortWwn"},
     nullptr,
     StatsCheck::Wwns,
     nullptr,
     kBadWwn,
     [](const StatsRequest &r, Json::Value &rows) {
         return hba_getPortAuthStatistics(r.text[0].c_str(), rows);
     },
     false,
     error<ErrorPortAuthStats>,
     false,
     AGT_LOG_WARN,
     "hba_getPortAuthStatistics returned error from getDynamicPortAuthStatistics: %d",
     "hba_getPortAuthStatistics succeeded in getDynamicPortAuthStatistics",
     kLine},
    {"resetStatisticsForPortAuth",
     {"wwn"},
     nullptr,
     StatsCheck::Wwns,
     nullptr,
     kBadWwn,
     [](const StatsRequest &r, Json::Value &) {
         return hba_resetPortAuthStatistics(r.text[0].c_str());
     },
     true,
     error<ErrorResetPortAuthStats>,
     false,
     AGT_LOG_WARN,
     "hba_resetPortAuthStatistics returned error: %d",
     "hba_resetPortAuthStatistics Succeeded.",
     kLine},
    {"getDynamicFirmwareStatistics",
     {"indexStr"},
     nullptr,
     StatsCheck::Index,
     kBadMac,
     kBadWwn,
     readFirmware,
     false,
     error<ErrorFetchIocStats>,
     true,
     AGT_LOG_ERROR,
     "adapter_getDynamicFirmwareStatistics returned error: %d",
     "getDynamicFirmwareStatistics() is returned.",
     kLine},
    {"resetFirmwareStatistics",
     {"indexStr"},
     nullptr,
     StatsCheck::Index,
     kBadMac,
     kBadWwn,
     [](const StatsRequest &r, Json::Value &) {
         return adapter_resetFirmwareStatistics(r.text[0].c_str());
     },
     true,
     error<ErrorResetIocStats>,
     false,
     AGT_LOG_WARN,
     "adapter_resetFirmwareStatistics returned error: %d",
     "adapter_resetFirmwareStatistics Succeeded.",
     kLine},
    {"getDynamicvHBAStatistics",
     {"wwn"},
     nullptr,
     StatsCheck::Wwns,
     nullptr,
     kBadWwn,
     [](const StatsRequest &r, Json::Value &rows) {
         return hba_getDynamicvHBAStatistics(text(r, 0), rows);
     },
     false,
     error<ErrorFetchvhbaStats>,
     false,
     AGT_LOG_WARN,
     "hba_getDynamicvHBAStatistics returned error: %d",
     "getDynamicvHBAStatistics() is returned.",
     kLine},
    {"resetvHBAStatistics",
     {"wwn"},
     nullptr,
     StatsCheck::Wwns,
     nullptr,
     kBadWwn,
     [](const StatsRequest &r, Json::Value &) { return hba_resetvHBAStatistics(text(r, 0)); },
     true,
     error<ErrorResetvhbaStats>,
     false,
     AGT_LOG_WARN,
     "hba_resetvHBAStatistics returned error: %d",
     "hba_resetvHBAStatistics Succeeded.",
     kLine},
};

enum EntryIndex {
    kPort,
    kResetPort,
    kQos,
    kResetQos,
    kVport,
    kResetVport,
    kLport,
    kResetLport,
    kFabric,
    kResetFabric,
    kPortAuth,
    kResetPortAuth,
    kFirmware,
    kResetFirmware,
    kVhba,
    kResetVhba,
    kEntryCount
};
static_assert(sizeof kEntries / sizeof kEntries[0] == kEntryCount, "one row per entry point");

Json::Value run(EntryIndex i, const Json::Value &request)
{
    return agtRunStatsEntry(kEntries[i], request);
}

// The twenty counters of getPortStatistics: key and field.
struct PortCounter {
    const char *key;
    int64_t (*value)(const hbaPortStats_t &s);
};

#define STD_COUNTER(key, field)                                                                    \
    {                                                                                              \
        key, [](const hbaPortStats_t &s) { return static_cast<int64_t>(s.std_attribs.field); }     \
    }
#define EXTRA_COUNTER(key, field)                                                                  \
    {                                                                                              \
        key, [](const hbaPortStats_t &s) { return static_cast<int64_t>(s.portstats_extra.field); } \
    }

const PortCounter kPortCounters[] = {
    STD_COUNTER("secondSinceLastReset", SecondsSinceLastReset),
    STD_COUNTER("txFrames", TxFrames),
    STD_COUNTER("rxFrames", RxFrames),
    STD_COUNTER("txWords", TxWords),
    STD_COUNTER("rxWords", RxWords),
    STD_COUNTER("lipCount", LIPCount),
    STD_COUNTER("nosCount", NOSCount),
    STD_COUNTER("errorFrames", ErrorFrames),
    STD_COUNTER("droppedFrames", DumpedFrames),
    STD_COUNTER("linkFailure", LinkFailureCount),
    STD_COUNTER("lossOfSyncCount", LossOfSyncCount),
    STD_COUNTER("lossOfSignal", LossOfSignalCount),
    STD_COUNTER("primSeqProcErr", PrimitiveSeqProtocolErrCount),
    STD_COUNTER("invalidTxWord", InvalidTxWordCount),
    STD_COUNTER("invalidCRC", InvalidCRCCount),
    EXTRA_COUNTER("bad_os_count", bad_os_count),
    EXTRA_COUNTER("undersized_frm", undersized_frm),
    EXTRA_COUNTER("oversized_frm", oversized_frm),
    EXTRA_COUNTER("bad_eof_frm", bad_eof_frm),
    EXTRA_COUNTER("encodingErrOutsideFrame", err_enc_out),
};

#undef STD_COUNTER
#undef EXTRA_COUNTER

}  // namespace

Json::Value getPortStatistics(const Json::Value &request)
{
    return agtGuardedEntry("getPortStatistics", [&] {
        const std::string index = jsonText(jsonMember(request, "indexStr"));
        Json::Value result;
        hbaPortStats_t stats{};
        if (!checkIndexStr(index, result, kBadMac, kBadWwn, AGT_LOG_WARN))
            return result;
        if (index.size() == kMacTextLength)
            agtCopyText(stats.mac_str, index);
        else
            agtCopyText(stats.wwn_str, index);
        const int rc = hba_getPortStatistics(&stats);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getPortStatistics returned error: %d", rc);
            updateErrorDetails(ErrorFetchPortStats(), result);
            return result;
        }
        for (const PortCounter &c : kPortCounters)
            result[c.key] = ctr64_to_str(c.value(stats));
        AGT_LOG(AGT_LOG_TRACE, "getPortStatistics() is returned.");
        return result;
    });
}

Json::Value getDynamicPortStatistics(const Json::Value &request)
{
    return run(kPort, request);
}
Json::Value resetStatisticsForPort(const Json::Value &request)
{
    return run(kResetPort, request);
}
Json::Value getDynamicQosStatistics(const Json::Value &request)
{
    return run(kQos, request);
}
Json::Value resetStatisticsForQos(const Json::Value &request)
{
    return run(kResetQos, request);
}
Json::Value getDynamicVPortStatistics(const Json::Value &request)
{
    return run(kVport, request);
}
Json::Value resetStatisticsForVPort(const Json::Value &request)
{
    return run(kResetVport, request);
}
Json::Value getDynamicLogicalPortStatistics(const Json::Value &request)
{
    return run(kLport, request);
}
Json::Value resetStatisticsForLPort(const Json::Value &request)
{
    return run(kResetLport, request);
}
Json::Value getDynamicFabricStatistics(const Json::Value &request)
{
    return run(kFabric, request);
}
Json::Value resetStatisticsForFabric(const Json::Value &request)
{
    return run(kResetFabric, request);
}
Json::Value getDynamicPortAuthStatistics(const Json::Value &request)
{
    return run(kPortAuth, request);
}
Json::Value resetStatisticsForPortAuth(const Json::Value &request)
{
    return run(kResetPortAuth, request);
}
Json::Value getDynamicFirmwareStatistics(const Json::Value &request)
{
    return run(kFirmware, request);
}
Json::Value resetFirmwareStatistics(const Json::Value &request)
{
    return run(kResetFirmware, request);
}
Json::Value getDynamicvHBAStatistics(const Json::Value &request)
{
    return run(kVhba, request);
}
Json::Value resetvHBAStatistics(const Json::Value &request)
{
    return run(kResetVhba, request);
}
