/*
 * Answers JSON requests that read or reset the counters of a remote port, of its FCP initiator
 * nexus and of the fcpim module. Each entry point passes its row of kEntries and the request to
 * agtRunStatsEntry, and the row supplies the member names, the check, the data-layer call and the
 * error. The first four rows address a remote port by three WWNs and a virtual fabric, the last
 * two a port by one index text. Only the remote port read needs more than one data-layer call,
 * which readRemotePort joins into one list of rows. Rows and EntryIndex must keep the same order.
 */
#include "HbaTargetStats.h"

#include <utility>

#include "AgtLibFcpimModStats.h"
#include "AgtLibLog.h"
#include "AgtLibStatsEntry.h"
#include "AgtLibTargetStats.h"

namespace {

// One function per error type, all with the same signature, so that .failure can point to any of
// them.
template <class Error>
HbaAgentError error()
{
    return Error();
}

constexpr size_t kLine = 130;
// The text for the reads names no address, while the one for the resets has a %s for each of the
// three WWNs, in the order of .keys.
const char kBadAddress[] = "wwn is not in proper format";
const char kBadResetAddress[] = "pwwn: %s or lpwwn: %s or rpwwn: %s is not in proper format ";

// The remote port's counters, then its link error status when it answers;
// a failed link step is logged and leaves the counters as they are.
int readRemotePort(const StatsRequest &r, Json::Value &rows)
{
    // Borrowed from the request's strings, which outlive both calls below.
    const char *p = r.text[0].c_str(), *l = r.text[1].c_str(), *rp = r.text[2].c_str();
    // The main read decides the result: if it fails, its code is returned and the link step is not
    // tried. Only this call takes the virtual fabric.
    const int rc = hba_getRPortStatistics(p, l, rp, r.vf, rows);
    if (rc != 0)
        return rc;
    // Collected apart from rows, so whatever a failing link read has already put in never reaches
    // the answer.
    Json::Value link;
    const int linkRc = adapter_getRemoteLinkStats(p, l, rp, link);
    if (linkRc != 0) {
        AGT_LOG(AGT_LOG_WARN, "adapter_getRemoteLinkStats retruned Error. ret = %d", linkRc);
        return 0;
    }
    // Link rows follow the counters: 10 counters and 3 link rows give 13 rows. A link that stayed
    // null has no elements, so the loop adds nothing. The rows are moved, as link is dropped right
    // after.
    for (Json::Value &row : link)
        rows.append(std::move(row));
    return 0;
}

// One row per entry point, each read followed by its reset. The calls take the WWNs by position:
// text 0 is the physical port, 1 the logical port, 2 the remote port, as .keys lists them.
const StatsEntry kEntries[] = {
    {.name = "getDynamicRPortStatistics",
     .keys = {"pPortWwn", "lPortWwn", "rPortWwn"},
     .vfKey = "vfId",
     .check = StatsCheck::Wwns,
     .badLog = kBadAddress,
     .call = readRemotePort,
     .failure = error<ErrorFetchRPortStats>,
     .failLevel = AGT_LOG_WARN,
     .failLog = "hba_getDynamciRPortStatistics failed.",
     .successLog = "returned rPortStats_t from getDynamicRPortStatistics.",
     .logWidth = 128},
    {.name = "resetStatisticsForRPort",
     .keys = {"pPortWwn", "lPortWwn", "rPortWwn"},
     .vfKey = "vfId",
     .check = StatsCheck::Wwns,
     .badLog = kBadResetAddress,
     .call =
         [](const StatsRequest &r, Json::Value &) {
             // The resets take the virtual fabric second, right after the physical port; the reads
             // take it after all three WWNs.
             return hba_resetRportStatistics(r.text[0].c_str(), r.vf, r.text[1].c_str(),
                                             r.text[2].c_str());
         },
     .reset = true,
     .failure = error<ErrorResetRPortStats>,
     .failLevel = AGT_LOG_WARN,
     .failLog = "hba_resetRPortStatistics returned error: %d",
     .successLog = "hba_resetRPortStatistics Succeeded.",
     .logWidth = kLine},
    {.name = "getDynamicFcpimStatistics",
     .keys = {"pPortWwn", "lPortWwn", "rPortWwn"},
     .vfKey = "vfId",
     .check = StatsCheck::Wwns,
     .badLog = kBadAddress,
     .call =
         [](const StatsRequest &r, Json::Value &rows) {
             // The three WWNs are all const char *, so a wrong order would compile; keep to that
             // of .keys.
             return hba_getFcpimStatistics(r.text[0].c_str(), r.text[1].c_str(), r.text[2].c_str(),
                                           r.vf, rows);
         },
     .failure = error<ErrorFetchFcpimStats>,
     .failLevel = AGT_LOG_WARN,
     .failLog = "hba_getFcpimStatistics failed in getDynamicFcpimStatistics.",
     .successLog = "returned hbaFcpimStats_t from getDynamicFcpimStatistics.",
     .logWidth = kLine},
    {.name = "resetStatisticsForFcpim",
     .keys = {"pPortWwn", "lPortWwn", "rPortWwn"},
     .vfKey = "vfId",
     .check = StatsCheck::Wwns,
     .badLog = kBadResetAddress,
     .call =
         [](const StatsRequest &r, Json::Value &) {
             // Virtual fabric second again, as in the remote port reset.
             return hba_resetFcpimStatistics(r.text[0].c_str(), r.vf, r.text[1].c_str(),
                                             r.text[2].c_str());
         },
     .reset = true,
     .failure = error<ErrorResetFcpimStats>,
     .failLevel = AGT_LOG_WARN,
     .failLog = "hba_resetFcpimStatistics returned error: %d",
     .successLog = "hba_resetFcpimStatistics Succeeded.",
     .logWidth = kLine},
    // The module's failures other than a missing port answer the fcpim
    // errors instead of passing for success.
    {.name = "getDynamicFcpimModStatistics",
     .keys = {"indexStr"},
     .check = StatsCheck::Index,
     .badMacLog = "mac %s is not in proper format ",
     .badLog = "wwn %s is not in proper format ",
     .call = [](const StatsRequest &r,
                Json::Value &rows) { return hba_getDynamicFcpimModStatistics(r.text[0], rows); },
     .failure = error<ErrorFetchFcpimStats>,
     .portNotFoundIsPort = true,
     .failLevel = AGT_LOG_ERROR,
     .failLog = "hba_getDynamicFcpimModStatistics returned error: %d",
     .successLog = "getDynamicFcpimModStatistics() is returned.",
     .logWidth = kLine},
    {.name = "resetStatisticsForFcpimMod",
     .keys = {"indexStr"},
     .check = StatsCheck::Index,
     .badMacLog = "mac %s is not in proper format ",
     .badLog = "wwn %s is not in proper format ",
     .call = [](const StatsRequest &r,
                Json::Value &) { return hba_resetStatisticsForFcpimMod(r.text[0].c_str()); },
     .reset = true,
     .failure = error<ErrorResetFcpimStats>,
     .portNotFoundIsPort = true,
     .failLevel = AGT_LOG_ERROR,
     .failLog = "hba_resetStatisticsForFcpimMod returned error: %d",
     .successLog = "resetStatisticsForFcpimMod Succeeded.",
     .logWidth = kLine},
};

// Indexes into kEntries, in row order; kEntryCount stays last because the check below uses it as
// the number of rows.
enum EntryIndex {
    kRport,
    kResetRport,
    kFcpim,
    kResetFcpim,
    kFcpimMod,
    kResetFcpimMod,
    kEntryCount
};
// Compares the number of rows with the enum, six each. It can't see two rows in the wrong order.
static_assert(sizeof kEntries / sizeof kEntries[0] == kEntryCount, "one row per entry point");

}  // namespace

Json::Value getDynamicRPortStatistics(const Json::Value &request)
{
    return agtRunStatsEntry(kEntries[kRport], request);
}
Json::Value resetStatisticsForRPort(const Json::Value &request)
{
    return agtRunStatsEntry(kEntries[kResetRport], request);
}
Json::Value getDynamicFcpimStatistics(const Json::Value &request)
{
    return agtRunStatsEntry(kEntries[kFcpim], request);
}
Json::Value resetStatisticsForFcpim(const Json::Value &request)
{
    return agtRunStatsEntry(kEntries[kResetFcpim], request);
}
// Takes one "indexStr", a MAC or a WWN, and no remote port or virtual fabric, unlike the four
// entry points above.
Json::Value getDynamicFcpimModStatistics(const Json::Value &request)
{
    return agtRunStatsEntry(kEntries[kFcpimMod], request);
}
// Shares ErrorResetFcpimStats with the nexus reset, but its row also sets portNotFoundIsPort, as
// the module read does.
Json::Value resetStatisticsForFcpimMod(const Json::Value &request)
{
    return agtRunStatsEntry(kEntries[kResetFcpimMod], request);
}
