/*
 * Answers JSON requests that read or reset the counters of a port and of what hangs on it. All
 * entry points but getPortStatistics are one-line wrappers: they pick a row of kEntries by its
 * EntryIndex and pass it with the request to agtRunStatsEntry, so what differs between them
 * (member names, address check, data-layer call, error, log texts) lives in the table.
 * getPortStatistics goes its own way: it checks the request itself, fills one hbaPortStats_t and
 * copies out the fields listed in kPortCounters. The tables are constant and nothing is kept
 * between calls. Table rows and enum values must stay in the same order.
 */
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

// Wraps the default object of an error type in a plain function. Each instance has the same
// signature, so rows with different error types can fill the one field .failure, and the error
// object is only built when that function is called.
template <class Error>
HbaAgentError error()
{
    return Error();
}

// The data layer takes a few of its texts as char *; it never writes them.
char *text(const StatsRequest &r, int i)
{
    // The pointer leads into the request's own string, so it is good only while r lives; a callee
    // that wrote through it would change the request behind a const reference.
    return const_cast<char *>(r.text[i].c_str());
}

// An indexStr may hold a MAC or a WWN, so the rows with StatsCheck::Index carry both texts, one
// for each kind of bad address. Each takes the offending text as its one %s.
const char kBadMac[] = "mac %s is not in proper format ";
const char kBadWwn[] = "wwn %s is not in proper format ";
// The log width of all rows here except the two QoS rows, which set 128 themselves.
constexpr size_t kLine = 130;

// Firmware reads answer 1101 only when no port matched (the data layer's 1
// is also a driver status), 1801 for any other failure.
int readFirmware(const StatsRequest &r, Json::Value &rows)
{
    // Starts as false, so a call that returns without setting it counts as "no port matched".
    bool found = false;
    const int rc = agtReadFirmwareStatistics(r.text[0], rows, &found);
    // The code from the read counts only when a port matched. Without a match it is dropped, even
    // if it is 0, so an unknown address can't pass for a successful read with no rows.
    return found ? rc : AGT_LIB_PORT_NOT_FOUND;
}

// One row per entry point, in the order of EntryIndex, each read followed by its reset. The calls
// take r.text by position, so the order of .keys decides which WWN lands in which argument; a row
// with two keys also needs two %s in .badLog. Members left out (.vfKey, .badMacLog, .reset,
// .portNotFoundIsPort) take their defaults, and those given must follow the declaration order of
// StatsEntry. Member names are part of the interface and differ between rows: the fabric read
// takes "vfID", the other rows with a virtual fabric "vfId".
const StatsEntry kEntries[] = {
    {.name = "getDynamicPortStatistics",
     .keys = {"indexStr"},
     .check = StatsCheck::Index,
     .badMacLog = kBadMac,
     .badLog = kBadWwn,
     .call = [](const StatsRequest &r,
                Json::Value &rows) { return hba_getDynamicPortStatistics(r.text[0], rows); },
     .failure = error<ErrorFetchPortStats>,
     .failLevel = AGT_LOG_WARN,
     .failLog = "hba_getDynamicPortStatistics returned error: %d",
     .successLog = "getDynamicPortStatistics() is returned.",
     .logWidth = kLine},
    {.name = "resetStatisticsForPort",
     .keys = {"indexStr"},
     .check = StatsCheck::Index,
     .badMacLog = kBadMac,
     .badLog = kBadWwn,
     .call = [](const StatsRequest &r,
                Json::Value &) { return hba_resetPortStatistics(r.text[0].c_str()); },
     .reset = true,
     .failure = error<ErrorResetPortStats>,
     .failLevel = AGT_LOG_WARN,
     .failLog = "hba_resetPortStatistics returned error: %d",
     .successLog = "hba_resetPortStatistics Succeeded.",
     .logWidth = kLine},
    {.name = "getDynamicQosStatistics",
     .keys = {"pPortWwn"},
     .check = StatsCheck::Wwns,
     .badLog = "pPortWwn %s is not in proper format ",
     .call = [](const StatsRequest &r,
                Json::Value &rows) { return hba_getQosStatistics(text(r, 0), rows); },
     .failure = error<ErrorFetchQosStats>,
     .failLevel = AGT_LOG_WARN,
     .failLog = "hba_getQosStatistics returned error: %d",
     .successLog = "getDynamicQosStatistics - qosStats is returned",
     .logWidth = 128},
    {.name = "resetStatisticsForQos",
     .keys = {"pPortWwn"},
     .check = StatsCheck::Wwns,
     .badLog = "Wrong format- pPortWwn: %s ",
     .call = [](const StatsRequest &r,
                Json::Value &) { return hba_resetStatisticsForQos(text(r, 0)); },
     .reset = true,
     .failure = error<ErrorResetQosStats>,
     .failLevel = AGT_LOG_WARN,
     .failLog = "hba_resetStatisticsForQos returned error: %d",
     .successLog = "hba_resetStatisticsForQos Succeeded.",
     .logWidth = 128},
    {.name = "getDynamicVPortStatistics",
     .keys = {"pPortWwn", "lPortWwn"},
     .vfKey = "vfId",
     .check = StatsCheck::Wwns,
     .badLog = "wwn %s or %s is not in proper format ",
     .call =
         [](const StatsRequest &r, Json::Value &rows) {
             // Text 0 is "pPortWwn" and text 1 "lPortWwn", as .keys lists them. Both are const
             // char *, so the compiler would not notice if they were swapped.
             return hba_getVportStats(r.text[0].c_str(), r.text[1].c_str(), r.vf, rows);
         },
     .failure = error<ErrorFetchVPortStats>,
     .failLevel = AGT_LOG_WARN,
     .failLog = "hba_getVportStats returned error in getDynamicVPortStatistics: %d",
     .successLog = "getDynamicVPortStatistics - vPortStats_t is returned",
     .logWidth = kLine},
    {.name = "resetStatisticsForVPort",
     .keys = {"pwwn", "vwwn"},
     .vfKey = "vfId",
     .check = StatsCheck::Wwns,
     .badLog = "pwwn: %s or vpwwn: %s is not in proper format ",
     .call =
         [](const StatsRequest &r, Json::Value &) {
             // The reset wants the virtual fabric between the two WWNs, whereas the read above
             // takes it after them.
             return hba_resetVportStatistics(r.text[0].c_str(), r.vf, r.text[1].c_str());
         },
     .reset = true,
     .failure = error<ErrorResetVPortStats>,
     .failLevel = AGT_LOG_WARN,
     .failLog = "hba_resetVPortStatistics returned error: %d",
     .successLog = "hba_resetVPortStatistics Succeeded.",
     .logWidth = kLine},
    {.name = "getDynamicLogicalPortStatistics",
     .keys = {"pPortWwn", "lPortWwn"},
     .vfKey = "vfId",
     .check = StatsCheck::Wwns,
     .badLog = "wwn %s or %s is not in proper format",
     .call =
         [](const StatsRequest &r, Json::Value &rows) {
             // Same argument order as the virtual-port read: physical port, logical port, virtual
             // fabric.
             return hba_getLportStats(r.text[0].c_str(), r.text[1].c_str(), r.vf, rows);
         },
     .failure = error<ErrorFetchLPortStats>,
     .failLevel = AGT_LOG_WARN,
     .failLog = "hba_getLportStats returned from getDynamicLogicalPortStatistics error: %d",
     .successLog = "getDynamicLogicalPortStatistics - lPortStats_t is returned",
     .logWidth = kLine},
    {.name = "resetStatisticsForLPort",
     .keys = {"pwwn", "lwwn"},
     .vfKey = "vfId",
     .check = StatsCheck::Wwns,
     .badLog = "pwwn: %s or lpwwn: %s is not in proper format ",
     .call =
         [](const StatsRequest &r, Json::Value &) {
             // As with the virtual-port reset, the virtual fabric goes in the middle here.
             return hba_resetLportStatistics(r.text[0].c_str(), r.vf, r.text[1].c_str());
         },
     .reset = true,
     .failure = error<ErrorResetLPortStats>,
     .failLevel = AGT_LOG_WARN,
     .failLog = "hba_resetLPortStatistics returned error: %d",
     .successLog = "hba_resetLPortStatistics Succeeded.",
     .logWidth = kLine},
    {.name = "getDynamicFabricStatistics",
     .keys = {"wwn"},
     .vfKey = "vfID",
     .check = StatsCheck::Wwns,
     .badLog = kBadWwn,
     .call = [](const StatsRequest &r,
                Json::Value &rows) { return hba_getFabricStatistics(text(r, 0), r.vf, rows); },
     .failure = error<ErrorFetchFabricStats>,
     .failLevel = AGT_LOG_WARN,
     .failLog = "hba_getFabricStatistics returned error from getDynamicFabricStatistics: %d",
     .successLog = "hba_vf_stats_t is returned from getDynamicFabricStatistics:",
     .logWidth = kLine},
    {.name = "resetStatisticsForFabric",
     .keys = {"pwwn"},
     .vfKey = "vfId",
     .check = StatsCheck::Wwns,
     .badLog = "pwwn: %s ",
     .call = [](const StatsRequest &r,
                Json::Value &) { return hba_resetStatisticsForFabric(text(r, 0), r.vf); },
     .reset = true,
     .failure = error<ErrorResetFabricStats>,
     .failLevel = AGT_LOG_WARN,
     .failLog = "hba_resetStatisticsForFabric returned error: %d",
     .successLog = "hba_resetStatisticsForFabric Succeeded.",
     .logWidth = kLine},
    {.name = "getDynamicPortAuthStatistics",
     .keys = {"pPortWwn"},
     .check = StatsCheck::Wwns,
     .badLog = kBadWwn,
     .call = [](const StatsRequest &r,
                Json::Value &rows) { return hba_getPortAuthStatistics(r.text[0].c_str(), rows); },
     .failure = error<ErrorPortAuthStats>,
     .failLevel = AGT_LOG_WARN,
     .failLog = "hba_getPortAuthStatistics returned error from getDynamicPortAuthStatistics: %d",
     .successLog = "hba_getPortAuthStatistics succeeded in getDynamicPortAuthStatistics",
     .logWidth = kLine},
    {.name = "resetStatisticsForPortAuth",
     .keys = {"wwn"},
     .check = StatsCheck::Wwns,
     .badLog = kBadWwn,
     .call = [](const StatsRequest &r,
                Json::Value &) { return hba_resetPortAuthStatistics(r.text[0].c_str()); },
     .reset = true,
     .failure = error<ErrorResetPortAuthStats>,
     .failLevel = AGT_LOG_WARN,
     .failLog = "hba_resetPortAuthStatistics returned error: %d",
     .successLog = "hba_resetPortAuthStatistics Succeeded.",
     .logWidth = kLine},
    {.name = "getDynamicFirmwareStatistics",
     .keys = {"indexStr"},
     .check = StatsCheck::Index,
     .badMacLog = kBadMac,
     .badLog = kBadWwn,
     .call = readFirmware,
     .failure = error<ErrorFetchIocStats>,
     .portNotFoundIsPort = true,
     .failLevel = AGT_LOG_ERROR,
     .failLog = "adapter_getDynamicFirmwareStatistics returned error: %d",
     .successLog = "getDynamicFirmwareStatistics() is returned.",
     .logWidth = kLine},
    {.name = "resetFirmwareStatistics",
     .keys = {"indexStr"},
     .check = StatsCheck::Index,
     .badMacLog = kBadMac,
     .badLog = kBadWwn,
     .call = [](const StatsRequest &r,
                Json::Value &) { return adapter_resetFirmwareStatistics(r.text[0].c_str()); },
     .reset = true,
     .failure = error<ErrorResetIocStats>,
     .failLevel = AGT_LOG_WARN,
     .failLog = "adapter_resetFirmwareStatistics returned error: %d",
     .successLog = "adapter_resetFirmwareStatistics Succeeded.",
     .logWidth = kLine},
    {.name = "getDynamicvHBAStatistics",
     .keys = {"wwn"},
     .check = StatsCheck::Wwns,
     .badLog = kBadWwn,
     .call = [](const StatsRequest &r,
                Json::Value &rows) { return hba_getDynamicvHBAStatistics(text(r, 0), rows); },
     .failure = error<ErrorFetchvhbaStats>,
     .failLevel = AGT_LOG_WARN,
     .failLog = "hba_getDynamicvHBAStatistics returned error: %d",
     .successLog = "getDynamicvHBAStatistics() is returned.",
     .logWidth = kLine},
    {.name = "resetvHBAStatistics",
     .keys = {"wwn"},
     .check = StatsCheck::Wwns,
     .badLog = kBadWwn,
     .call = [](const StatsRequest &r,
                Json::Value &) { return hba_resetvHBAStatistics(text(r, 0)); },
     .reset = true,
     .failure = error<ErrorResetvhbaStats>,
     .failLevel = AGT_LOG_WARN,
     .failLog = "hba_resetvHBAStatistics returned error: %d",
     .successLog = "hba_resetvHBAStatistics Succeeded.",
     .logWidth = kLine},
};

// Row numbers of kEntries. A new entry point needs its value here at the same place as its row
// there: kResetQos is 3, and the fourth row is resetStatisticsForQos. kEntryCount must stay last,
// since it gives the number of rows.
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
// Stops the build when a row or an enum value is missing, now 16 of each. It compares counts only:
// two swapped rows would still compile and answer with each other's counters.
static_assert(sizeof kEntries / sizeof kEntries[0] == kEntryCount, "one row per entry point");

// The index is not checked, so pass one of the row names; kEntryCount would be one past the end of
// the table.
Json::Value run(EntryIndex i, const Json::Value &request)
{
    return agtRunStatsEntry(kEntries[i], request);
}

// The twenty counters of getPortStatistics: key and field.
struct PortCounter {
    // The member name in the answer, which callers rely on; it need not match the name of the
    // field.
    const char *key;
    // A function and not a pointer to member, because the counters sit in two different nested
    // structures. It also brings each field to the one type that ctr64_to_str is given.
    int64_t (*value)(const hbaPortStats_t &s);
};

// A macro because a field name can't be passed to a function. The lambda captures nothing, which
// is what lets it convert to the plain function pointer in PortCounter.
#define STD_COUNTER(key, field)                                                                    \
    {                                                                                              \
        key, [](const hbaPortStats_t &s) { return static_cast<int64_t>(s.std_attribs.field); }     \
    }
// The same for the counters kept in portstats_extra.
#define EXTRA_COUNTER(key, field)                                                                  \
    {                                                                                              \
        key, [](const hbaPortStats_t &s) { return static_cast<int64_t>(s.portstats_extra.field); } \
    }

// Fifteen counters from std_attribs, then five from portstats_extra. Some are published under
// another name than their field: "droppedFrames" is DumpedFrames, "encodingErrOutsideFrame" is
// err_enc_out. To add a counter, add a line; the loop in getPortStatistics picks it up.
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

// Answers one object with a member per counter, not an array of rows, which is why it doesn't go
// through kEntries. On failure the object holds only the error details, never part of the
// counters.
Json::Value getPortStatistics(const Json::Value &request)
{
    return agtGuardedEntry("getPortStatistics", [&] {
        // The texts go in MAC first, then WWN; both are plain strings, so a swap would compile and
        // log the wrong kind of address.
        const auto req = agtReadRequest(request, {agtIndexField("indexStr", kBadMac, kBadWwn)});
        // The lambda's return type is deduced from its returns, so each of them must give a
        // Json::Value, as req.error and result do.
        if (!req.ok())
            return req.error;
        Json::Value result;
        // Zeroed, so a counter that the data layer leaves alone is reported as 0 and not as
        // leftover stack contents.
        hbaPortStats_t stats{};
        // The structure is input and output at once: the call below gets nothing but its address,
        // so the port must be written into it first.
        req[0].copyIndexTo(stats.mac_str, stats.wwn_str);
        const int rc = hba_getPortStatistics(&stats);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getPortStatistics returned error: %d", rc);
            updateErrorDetails(ErrorFetchPortStats(), result);
            return result;
        }
        // Counters go out as text to keep all digits. A JSON reader that holds numbers as doubles
        // would round 9007199254740993 (2^53 + 1) to 9007199254740992.
        for (const PortCounter &c : kPortCounters)
            result[c.key] = ctr64_to_str(c.value(stats));
        AGT_LOG(AGT_LOG_TRACE, "getPortStatistics() is returned.");
        return result;
    });
}

// Unlike getPortStatistics, it answers rows built by the data layer, so its set of counters is not
// fixed in this table.
Json::Value getDynamicPortStatistics(const Json::Value &request)
{
    return run(kPort, request);
}
Json::Value resetStatisticsForPort(const Json::Value &request)
{
    return run(kResetPort, request);
}
// Takes a WWN only; the row checks with StatsCheck::Wwns, so a MAC is refused here.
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
// The members are "pwwn" and "vwwn", not the "pPortWwn" and "lPortWwn" of the matching read.
Json::Value resetStatisticsForVPort(const Json::Value &request)
{
    return run(kResetVport, request);
}
Json::Value getDynamicLogicalPortStatistics(const Json::Value &request)
{
    return run(kLport, request);
}
// Expects "pwwn" and "lwwn", again other names than its read.
Json::Value resetStatisticsForLPort(const Json::Value &request)
{
    return run(kResetLport, request);
}
Json::Value getDynamicFabricStatistics(const Json::Value &request)
{
    return run(kFabric, request);
}
// Names the port "pwwn", where the fabric read calls it "wwn".
Json::Value resetStatisticsForFabric(const Json::Value &request)
{
    return run(kResetFabric, request);
}
Json::Value getDynamicPortAuthStatistics(const Json::Value &request)
{
    return run(kPortAuth, request);
}
// Names the port "wwn", where the read takes "pPortWwn".
Json::Value resetStatisticsForPortAuth(const Json::Value &request)
{
    return run(kResetPortAuth, request);
}
// The one row here with portNotFoundIsPort set; it relies on readFirmware to tell an unmatched
// port from a driver failure.
Json::Value getDynamicFirmwareStatistics(const Json::Value &request)
{
    return run(kFirmware, request);
}
// Has no portNotFoundIsPort in its row, so ErrorResetIocStats is the only failure error the row
// names.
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
