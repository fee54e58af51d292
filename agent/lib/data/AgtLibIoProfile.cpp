// IO-latency profile configuration: a request (physical port, logical-port,
// remote-port and LUN choices) becomes a selection of nexuses with their LUN
// lists, and one action (start, stop, clear) is applied to each of them.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "AgtLibCommon.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPortRef.h"
#include "AgtLibResult.h"
#include "AgtLibTarget.h"
#include "qvtl_fcpim.h"
#include "qvtl_lport.h"
#include "qvtl_scsi.h"
#include "qvtl_status.h"

namespace {

// Capacity of the logical-port array; the count the driver returns is clamped to it before the
// array is read.
constexpr int kMaxLports = 256;
// Eight hex pairs and seven separators: 8 * 2 + 7 = 23. processInput takes any other length to
// mean that no single port was named.
constexpr size_t kWwnTextLength = 23;

// What a request resolves to: logical ports, each with its remote ports and their LUN lists. The
// one lunType serves the whole selection and is written again for each remote port, which works
// because the same LunChoice is applied to all of them.
struct Selection {
    std::vector<lPortInfo_t> lports;
    qvt_fcpim_iopf_lun_type_t lunType = QVT_FCPIM_IOPF_NONE;
};

// The LUN choice of a request.
struct LunChoice {
    // These are references, so the request's list and text must outlive the choice;
    // hba_setAdvIoProfile binds them to its own by-value parameters.
    const std::list<std::string> &luns;
    const std::string &endLun;
};

// A prefix test, not a comparison of whole words: "all" and "ALL LUNS" both match "ALL".
bool startsWithNoCase(const std::string &text, const char *prefix)
{
    const size_t n = strlen(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

// Compares the raw bytes, so one LUN number written with different addressing bits counts as two
// different LUNs.
bool sameLun(const lun_t &a, const lun_t &b)
{
    return memcmp(a.lun, b.lun, sizeof a.lun) == 0;
}

// Sets the status of each listed LUN that the target reports to 1. Returns
// the status of the LUN query.
qvt_status_t markReported(qvtl_t *qvtl, wwn_t lpwwn, rPortInfo_t &rport)
{
    std::vector<lun_t> reported(QVTL_MAX_RPORT_LUNS);
    uint32_t count = QVTL_MAX_RPORT_LUNS;
    const qvt_status_t st = qvtl_fcpim_get_luns(qvtl, lpwwn, rport.rpwwn, reported.data(), &count);
    if (st != QVT_STATUS_OK)
        return st;
    // The count goes in as the capacity and comes back as the number found; the clamp keeps the
    // search inside the array.
    count = std::min<uint32_t>(count, QVTL_MAX_RPORT_LUNS);
    // A LUN the target does not report stays in the list with the status it had. Each entry is
    // searched on its own, so a LUN listed twice is marked twice.
    for (uint32_t i = 0; i < rport.lunCount; ++i)
        for (uint32_t k = 0; k < count; ++k)
            if (sameLun(rport.lunList[i], reported[k])) {
                rport.lunStatusList[i] = 1;
                break;
            }
    return QVT_STATUS_OK;
}

// Keeps count, list and status list at the same length. The count must be taken before the move,
// which gives the contents of luns away.
void setLuns(rPortInfo_t &rport, std::vector<lun_t> luns, uint8_t status)
{
    rport.lunCount = static_cast<uint32_t>(luns.size());
    rport.lunList = std::move(luns);
    rport.lunStatusList.assign(rport.lunCount, status);
}

// Applies the LUN choice to the remote port last added to `lport`.
int populateLuns(qvtl_t *qvtl, lPortInfo_t &lport, const LunChoice &choice,
                 qvt_fcpim_iopf_lun_type_t &lunType)
{
    if (lport.rPortList.empty()) {
        AGT_LOG(AGT_LOG_ERROR, "There are NO Rports");
        return 1;
    }
    // A WWN of 0 in any entry, not just the last, stops the request before a LUN is looked up.
    for (const rPortInfo_t &r : lport.rPortList)
        if (r.rpwwn == 0)
            return 1;
    rPortInfo_t &rport = lport.rPortList.back();
    const std::list<std::string> &luns = choice.luns;

    // The keywords are looked for in the first text only, and before the size limit and the end
    // LUN are considered: "NONE" with an end LUN still selects no LUNs.
    if (luns.empty() || startsWithNoCase(luns.front(), "NONE")) {
        setLuns(rport, {}, 0);
        lunType = QVT_FCPIM_IOPF_NONE;
        return 0;
    }
    if (startsWithNoCase(luns.front(), "ALL")) {
        lunType = QVT_FCPIM_IOPF_ALL;
        std::vector<lun_t> reported(QVTL_MAX_RPORT_LUNS);
        uint32_t count = QVTL_MAX_RPORT_LUNS;
        const qvt_status_t st =
            qvtl_fcpim_get_luns(qvtl, lport.lpwwn, rport.rpwwn, reported.data(), &count);
        if (st != QVT_STATUS_OK) {
            AGT_LOG(AGT_LOG_ERROR, "qvtl_fcpim_get_luns is failed with code %d - %s", st,
                    qvtl_status_to_string(st));
            return st;
        }
        reported.resize(std::min<uint32_t>(count, QVTL_MAX_RPORT_LUNS));
        // These LUNs came from the target itself, so they all get status 1 and need no
        // markReported pass.
        setLuns(rport, std::move(reported), 1);
        return 0;
    }
    if (luns.size() > kAgtMaxProfileLuns)
        return AGT_LIB_INVALID_INPUT_ERROR;  // more than a selection holds

    std::vector<lun_t> list;
    // With an end LUN, the first text is the start of the range and further texts are not used. As
    // keepEqual is true, a range from a LUN to itself becomes a list of one, still of type RANGE.
    if (!choice.endLun.empty()) {
        lunType = QVT_FCPIM_IOPF_RANGE;
        const int rc = agtLunRange(luns.front(), choice.endLun, true, list);
        if (rc != 0)
            return rc;
    } else {
        // Several separate LUNs also travel as RANGE, even with gaps: "1", "5" and "9" give a list
        // of three entries, not nine.
        lunType = luns.size() == 1 ? QVT_FCPIM_IOPF_ONE_LUN : QVT_FCPIM_IOPF_RANGE;
        for (const std::string &text : luns)
            list.push_back(agtLunFromText(text));
    }
    // All entries start at 0, and markReported then raises those the target knows to 1; the
    // reverse order would wipe out the marks.
    setLuns(rport, std::move(list), 0);
    return markReported(qvtl, lport.lpwwn, rport);
}

// Adds every target remote port of `lport` with the LUN choice applied.
// The result is the status of the last attribute read or LUN choice.
int populateAllRports(qvtl_t *qvtl, lPortInfo_t &lport, const LunChoice &choice,
                      qvt_fcpim_iopf_lun_type_t &lunType)
{
    std::vector<wwn_t> rports(kAgtMaxRports);
    int count = kAgtMaxRports;
    qvt_status_t st = qvtl_lport_get_rports(qvtl, 0, lport.lpwwn, rports.data(), &count);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_lport_get_rports is failed %d - %s", st,
                qvtl_status_to_string(st));
        return st;
    }
    // Clamped at both ends because the count is signed and the array holds only kAgtMaxRports
    // entries.
    count = std::max(0, std::min(count, kAgtMaxRports));
    if (count == 0) {
        AGT_LOG(AGT_LOG_INFO, "No remote ports found");
        // Having no remote ports is an error here, whereas populateAllLports accepts a fabric
        // without logical ports.
        return QVT_STATUS_NO_RPORTS;
    }
    int rc = 0;
    for (int i = 0; i < count; ++i) {
        qvt_rport_attr_t attr{};
        st = qvtl_rport_get_attr(qvtl, 0, lport.lpwwn, rports[static_cast<size_t>(i)], &attr);
        rc = st;
        // A remote port that is not a target is skipped with rc at 0. If none is a target, the
        // list stays empty and the call still succeeds; applyAction then finds no nexus for this
        // port.
        if (st != QVT_STATUS_OK || attr.scsi_function != QVT_RPORT_TARGET)
            continue;
        rPortInfo_t rport;
        rport.rpwwn = rports[static_cast<size_t>(i)];
        // The entry must be in the list before populateLuns runs, as that works on
        // rPortList.back().
        lport.rPortList.push_back(std::move(rport));
        rc = populateLuns(qvtl, lport, choice, lunType);
    }
    return rc;
}

int populateAllLports(qvtl_t *qvtl, const LunChoice &choice, Selection &sel)
{
    std::vector<wwn_t> lports(kMaxLports);
    int count = kMaxLports;
    const qvt_status_t st = qvtl_fabric_get_lports(qvtl, 0, lports.data(), &count);
    if (st != QVT_STATUS_OK)
        return st;
    count = std::max(0, std::min(count, kMaxLports));
    if (count == 0) {
        AGT_LOG(AGT_LOG_INFO, "No Lports found");
        // Success with an empty selection; applyAction later turns that into 1.
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        lPortInfo_t lport;
        lport.lpwwn = lports[static_cast<size_t>(i)];
        const int rc = populateAllRports(qvtl, lport, choice, sel.lunType);
        // One logical port that fails ends the walk for all, including one with no remote ports at
        // all (QVT_STATUS_NO_RPORTS). Ports gathered so far stay in sel, but hba_setAdvIoProfile
        // returns before using them.
        if (rc != 0) {
            AGT_LOG(AGT_LOG_ERROR, "Unable to retrieve Rports");
            return rc;
        }
        sel.lports.push_back(std::move(lport));
    }
    return 0;
}

// Text length alone decides the scope. Without a 23-character lport, all logical ports of fabric 0
// are taken and rport is not looked at; with one, a 23-character rport picks a single nexus, and
// any other rport picks all target remote ports of that logical port.
int processInput(qvtl_t *qvtl, const std::string &lport, const std::string &rport,
                 const LunChoice &choice, Selection &sel, std::string &errText)
{
    if (lport.size() != kWwnTextLength) {
        const int rc = populateAllLports(qvtl, choice, sel);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_ERROR, "Unable to retrieve Lports");
            errText = qvtl_status_to_string(static_cast<qvt_status_t>(rc));
        }
        return rc;
    }
    lPortInfo_t lp;
    get_qvtl_wwn_from_str(lport.c_str(), &lp.lpwwn);
    int rc;
    if (rport.size() == kWwnTextLength) {
        rPortInfo_t rp;
        get_qvtl_wwn_from_str(rport.c_str(), &rp.rpwwn);
        lp.rPortList.push_back(std::move(rp));
        rc = populateLuns(qvtl, lp, choice, sel.lunType);
        if (rc != 0)
            AGT_LOG(AGT_LOG_ERROR, "Unable to retrieve LUN info");
    } else {
        rc = populateAllRports(qvtl, lp, choice, sel.lunType);
        if (rc != 0)
            AGT_LOG(AGT_LOG_ERROR, "Unable to retrieve Rports");
        // Replaces the type populateLuns derived from the LUN choice. The path over all logical
        // ports keeps that type.
        sel.lunType = QVT_FCPIM_IOPF_NONE;  // each nexus as a whole
    }
    if (rc != 0) {
        errText = qvtl_status_to_string(static_cast<qvt_status_t>(rc));
        return rc;
    }
    sel.lports.push_back(std::move(lp));
    return 0;
}

// The cap comes before the narrowing to 16 bits. A list longer than QVT_IOPF_MAX_LUNS is sent only
// up to that many entries.
uint16_t sentCount(const rPortInfo_t &rport)
{
    return static_cast<uint16_t>(std::min<uint32_t>(rport.lunCount, QVT_IOPF_MAX_LUNS));
}

// Applies `action` to every nexus of the selection; 1 when it holds none.
int applyAction(qvtl_t *qvtl, qvtj_io_profile_conf_t action, const Selection &sel)
{
    int result = 1;
    for (const lPortInfo_t &lport : sel.lports) {
        for (const rPortInfo_t &rport : lport.rPortList) {
            qvt_status_t st;
            const char *what;
            qvt_status_t tolerated;
            switch (action) {
            case QVTJ_IO_PROFILE_ADD:
                st = qvtl_fcpim_iopf_start(qvtl, 0, lport.lpwwn, rport.rpwwn, rport.lunList.data(),
                                           rport.lunStatusList.data(), sentCount(rport),
                                           sel.lunType);
                what = "qvtl_fcpim_iopf_start";
                // A profile that already exists counts as started, so repeating a request does not
                // stop at the first nexus it covered before.
                tolerated = QVT_STATUS_ENTRY_EXISTS;
                break;
            case QVTJ_IO_PROFILE_REMOVE:
            case QVTJ_CLEAR_IO_PROFILE_OF_LUN:
                st = qvtl_fcpim_iopf_stop(qvtl, 0, lport.lpwwn, rport.rpwwn, rport.lunList.data(),
                                          sentCount(rport), sel.lunType);
                what = "qvtl_fcpim_iopf_stop";
                // Likewise, stopping a profile that is not there counts as done.
                tolerated = QVT_STATUS_IOPF_NOT_EXISTS;
                break;
            case QVTJ_CLEAR_IO_PROFILE_AT_PHYSICAL_PORT:
            case QVTJ_CLEAR_IO_PROFILE_AT_LPORT:
            case QVTJ_CLEAR_IO_PROFILE_AT_RPORT:
                // No LUNs or type are passed, so these three actions differ only in the nexuses
                // the selection holds.
                st = qvtl_fcpim_iopf_clr(qvtl, lport.lpwwn, rport.rpwwn);
                what = "qvtl_fcpim_iopf_clr";
                tolerated = QVT_STATUS_IOPF_NOT_EXISTS;
                break;
            default:
                // The action is the same for every nexus, so an unknown one is caught at the
                // first, before anything is applied.
                AGT_LOG(AGT_LOG_ERROR, "Unknown action %d", static_cast<int>(action));
                return 1;
            }
            if (st != QVT_STATUS_OK && st != tolerated) {
                AGT_LOG(AGT_LOG_ERROR, "%s is failed with code %d - %s", what, st,
                        qvtl_status_to_string(st));
                // The walk stops at the first real failure; nexuses already handled keep their new
                // state, as nothing is rolled back.
                return st;
            }
            result = 0;
        }
    }
    return result;
}

std::string wwnText(wwn_t wwn)
{
    // Room for 23 characters of WWN text and the closing zero.
    char buf[24];
    wwn_to_str(wwn, buf, sizeof buf);
    return buf;
}

}  // namespace

// Returns 0 for a text that validateWWN does not accept, so a caller can test for 0 instead of
// validating separately.
wwn_t agtProfileWwn(const std::string &text)
{
    wwn_t wwn = 0;
    if (validateWWN(text) == 0)
        get_qvtl_wwn_from_str(text.c_str(), &wwn);
    return wwn;
}

lun_t agtLunFromText(const std::string &text)
{
    uint64_t value = 0;
    convertStringToLun(text.c_str(), static_cast<uint32_t>(text.size()), &value);
    lun_t lun;
    // Copied in memory order without swapping: lun[0] is the first byte of value as
    // convertStringToLun laid it out, and agtLunRange relies on that for the high byte.
    memcpy(lun.lun, &value, sizeof lun.lun);
    return lun;
}

// Expands two LUN texts into every LUN between them, both ends included. The output is replaced
// only on success; an invalid range leaves luns as it was.
int agtLunRange(const std::string &start, const std::string &end, bool keepEqual,
                std::vector<lun_t> &luns)
{
    const lun_t first = agtLunFromText(start);
    const lun_t last = agtLunFromText(end);
    // Equal ends are kept byte for byte. The walk below would rebuild the LUN from its number and
    // lose the addressing bits and lower levels.
    if (keepEqual && sameLun(first, last)) {
        luns.assign(1, first);
        return 0;
    }
    // By the 14-bit LUN numbers: the addressing bits of byte 0 and the lower
    // levels do not order LUNs.
    const uint32_t from = (uint32_t{first.lun[0] & 0x3Fu} << 8) | first.lun[1];
    // For example, bytes 0x41 0x05 give (0x01 << 8) | 0x05 = 261, the same number as 0x01 0x05.
    const uint32_t to = (uint32_t{last.lun[0] & 0x3Fu} << 8) | last.lun[1];
    // The order is tested first because the unsigned subtraction would wrap. A range holds at most
    // 256 LUNs: 0 to 255 passes, 0 to 256 does not.
    if (from > to || to - from > 255)
        return QVT_STATUS_FCPIM_LUN_RANGE_INVALID;
    std::vector<lun_t> list;
    for (uint32_t n = from; n <= to; ++n) {
        // Starts zeroed, so the lower levels are 0. As n has at most 14 bits, the addressing bits
        // stay 0 too: 261 becomes 0x01 0x05.
        lun_t lun{};
        lun.lun[0] = static_cast<uint8_t>((n >> 8) & 0xFF);
        lun.lun[1] = static_cast<uint8_t>(n & 0xFF);
        list.push_back(lun);
    }
    luns = std::move(list);
    return 0;
}

// Works in two phases: processInput resolves the whole selection before applyAction changes
// anything, so a request that cannot be resolved has no effect on the port. errText is written
// only on failure.
int hba_setAdvIoProfile(qvtj_io_profile_conf_t action, std::string indexStr, std::string lport,
                        std::string rport, std::list<std::string> luns, std::string endLun,
                        std::string &errText)
{
    AGT_LOG(AGT_LOG_TRACE, "hba_setAdvIoProfile Begin");
    AgtPortRef port(AgtPortBy::IndexExact, indexStr);
    qvtl_t *qvtl = port.handle();
    if (qvtl == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "pQvtl is null for %s", indexStr.c_str());
        errText = "Port Not Found";
        return AGT_LIB_PORT_NOT_FOUND;
    }
    Selection sel;
    const LunChoice choice{luns, endLun};
    int rc = processInput(qvtl, lport, rport, choice, sel, errText);
    if (rc != 0) {
        // This code is the library's own and not a driver status, so the text processInput derived
        // from it is replaced.
        if (rc == AGT_LIB_INVALID_INPUT_ERROR)
            errText = "Invalid Input";
        return rc;
    }
    rc = applyAction(qvtl, action, sel);
    if (rc != 0) {
        errText = qvtl_status_to_string(static_cast<qvt_status_t>(rc));
        AGT_LOG(AGT_LOG_ERROR, "Unable to set IO Advanced Profile");
    }
    AGT_LOG(AGT_LOG_TRACE, "hba_setAdvIoProfile End");
    return rc;
}

int hba_readAdvIoProfiles(const std::string &indexStr, std::vector<hbaIoProfileEntry_t> &profiles)
{
    AgtPortRef port(AgtPortBy::IndexExact, indexStr);
    qvtl_t *qvtl = port.handle();
    if (qvtl == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "pQvtl is null for %s", indexStr.c_str());
        return AGT_LIB_PORT_NOT_FOUND;
    }
    std::unique_ptr<qvt_fcpim_iopf_cfg_t[]> cfg(new (std::nothrow)
                                                    qvt_fcpim_iopf_cfg_t[QVT_IOPF_MAX_LUNS]());
    // The nothrow form returns null when memory runs out, which is why this test is needed; no
    // exception is thrown for it.
    if (!cfg) {
        AGT_LOG(AGT_LOG_ERROR, "Memory allocation failed for %u bytes",
                static_cast<unsigned>(sizeof(qvt_fcpim_iopf_cfg_t) * QVT_IOPF_MAX_LUNS));
        return AGT_LIB_OUTSIDE_FAILURE;
    }
    int count = 0;
    const qvt_status_t st = qvtl_fcpim_iopf_query(qvtl, cfg.get(), &count);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_fcpim_iopf_query is failed %d - %s", st,
                qvtl_status_to_string(st));
        return st;
    }
    // Keeps the loop within the allocated entries whatever count the query returned.
    count = std::max(0, std::min(count, QVT_IOPF_MAX_LUNS));
    for (int i = 0; i < count; ++i) {
        const qvt_fcpim_iopf_cfg_t &e = cfg[static_cast<size_t>(i)];
        // A profile of type NONE covers the nexus as a whole, so its entry carries no LUN text and
        // hasLun is false.
        const bool noLun = e.iopf_type == QVT_FCPIM_IOPF_NONE;
        hbaIoProfileEntry_t entry;
        entry.lportWwn = wwnText(e.lpwwn);
        entry.rportWwn = wwnText(e.rpwwn);
        entry.hasLun = !noLun;
        if (entry.hasLun) {
            uint64_t value;
            // The reverse of agtLunFromText: the bytes are copied in the same order, and memcpy
            // avoids reading the byte array through a pointer of another type.
            memcpy(&value, e.lun_id.lun, sizeof value);
            char text[24];
            convertLunToString(value, text, sizeof text);
            entry.lun = text;
        }
        entry.active = e.lun_status != 0;
        profiles.push_back(entry);
    }
    return 0;
}

// Acts on the given WWNs directly, without the selection hba_setAdvIoProfile builds, so no remote
// ports or LUNs are queried. An empty lport or rport reaches the driver as WWN 0.
int hba_clearAdvIoProfile(qvtj_io_profile_conf_t action, std::string indexStr, std::string lport,
                          std::string rport, std::string lun)
{
    AgtPortRef port(AgtPortBy::IndexExact, indexStr);
    qvtl_t *qvtl = port.handle();
    if (qvtl == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "pQvtl is null for %s", indexStr.c_str());
        return AGT_LIB_PORT_NOT_FOUND;
    }
    wwn_t lp = 0, rp = 0;
    if (!lport.empty())
        get_qvtl_wwn_from_str(lport.c_str(), &lp);
    if (!rport.empty())
        get_qvtl_wwn_from_str(rport.c_str(), &rp);
    qvt_status_t st;
    // The single-LUN action is the only one that uses lun; it stops that profile with a list of
    // one.
    if (action == QVTJ_CLEAR_IO_PROFILE_OF_LUN) {
        const lun_t one = agtLunFromText(lun);
        st = qvtl_fcpim_iopf_stop(qvtl, 0, lp, rp, &one, 1, QVT_FCPIM_IOPF_ONE_LUN);
        if (st != QVT_STATUS_OK)
            AGT_LOG(AGT_LOG_ERROR, "qvtl_fcpim_iopf_stop failed for %s %s %s %s ret = %d - %s",
                    indexStr.c_str(), lport.c_str(), rport.c_str(), lun.c_str(), st,
                    qvtl_status_to_string(st));
    } else {
        // The action itself is not passed on: the driver sees only the two WWNs, so they alone set
        // the scope of the clearing.
        st = qvtl_fcpim_iopf_clr(qvtl, lp, rp);
        if (st != QVT_STATUS_OK)
            AGT_LOG(AGT_LOG_ERROR, "qvtl_fcpim_iopf_clr failed for %s %s %s ret= %d - %s",
                    indexStr.c_str(), lport.c_str(), rport.c_str(), st, qvtl_status_to_string(st));
    }
    // Unlike in applyAction, QVT_STATUS_IOPF_NOT_EXISTS is not tolerated here: clearing a profile
    // that is not there is logged and returned as a failure.
    return st;
}
