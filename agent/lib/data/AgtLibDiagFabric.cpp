// FC echo, ping and trace route from a local port to a remote port, with
// the reply turned into one line for the user.
#include <cstdio>
#include <cstring>

#include "AgtLibCommon.h"
#include "AgtLibDiag.h"
#include "AgtLibDiagIndex.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPortRef.h"
#include "qvtl_fcdiag.h"
#include "qvtl_status.h"

namespace {

// Reply bytes read here.
const size_t kLsRjtReason = 5, kLsRjtExplanation = 6;
// The response code takes two bytes from this offset, high byte first; the reason and the
// explanation are one byte each.
const size_t kCtResponseCode = 8, kCtReason = 13, kCtExplanation = 14;
const uint16_t kCtReject = 0x8001;

// The three library calls share this signature, which lets runFabricTest take any of them. The
// arguments are the virtual fabric id, the local and the remote WWN, the reply buffer and its
// size.
typedef qvt_status_t (*FabricOperation)(qvtl_t *, uint16_t, wwn_t, wwn_t, void *, uint32_t *);

// The common part of the three tests: finds the port's handle, clears the
// text and sends the request; the reply and its received size are left in
// reply and *replySize. 1 when the port is unknown.
int runFabricTest(const char *name, const char *operationName, FabricOperation operation,
                  const std::string &port_wwn, const std::string &local_wwn,
                  const std::string &remote_wwn, uint16_t vfId, hbaFcDiagInfo_t *info,
                  uint8_t *reply, uint32_t *replySize)
{
    // On entry *replySize must hold the capacity of reply, which the callers set with sizeof. They
    // also zero the buffer, so bytes the operation does not write read as 0.
    AGT_LOG(AGT_LOG_DEBUG, "%s BEGIN", name);
    AGT_LOG(AGT_LOG_DEBUG, "get_qvtl_handler_by_pwwn invoked for wwn = %s", port_wwn.c_str());
    AgtPortRef port(AgtPortBy::Wwn, agtDiagIndex(port_wwn));
    qvtl_t *h = port.handle();
    agtDiagSetText(info, "");
    // Stays 1 when there is no handle. The callers then treat it as they treat a status returned
    // by the operation.
    int status = 1;
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "qvtHandle is NULL - %s", name);
    } else {
        wwn_t local = 0, remote = 0;
        get_qvtl_wwn_from_str(local_wwn.c_str(), &local);
        get_qvtl_wwn_from_str(remote_wwn.c_str(), &remote);
        status = operation(h, vfId, local, remote, reply, replySize);
    }
    AGT_LOG(AGT_LOG_TRACE, "after %s - qvtStatus = %d", operationName, status);
    return status;
}

std::string statusText(int status)
{
    return qvtl_status_to_string(static_cast<qvt_status_t>(status));
}

// " (", the text of `code` by `describe`, ")".
std::string described(void (*describe)(uint8_t, char *), uint8_t code)
{
    // The buffer has the size the library defines for these texts. It starts zeroed, so a function
    // that writes nothing gives " ()".
    char text[QVTL_FCDIAG_TEXT_SIZE] = {};
    describe(code, text);
    return std::string(" (") + text + ")";
}

// Lower-case digits without prefix or padding: 9 becomes "9" and 0xF5 becomes "f5". The callers
// add the "0x".
std::string hex(unsigned value)
{
    char text[16];
    snprintf(text, sizeof text, "%x", value);
    return text;
}

// Shared by ping and trace route. A reply with reason 0x09 and explanation 0x2a reads "Reason Code
// 0x9 (...). Reason code expl: 0x2a (...)", with the library's texts in the brackets.
std::string ctReject(const uint8_t *reply)
{
    return "Reason Code 0x" + hex(reply[kCtReason]) +
           described(qvtl_fcct_rjt_reason, reply[kCtReason]) + ". Reason code expl: 0x" +
           hex(reply[kCtExplanation]) + described(qvtl_fcct_rjt_reason_expl, reply[kCtExplanation]);
}

// Puts four bytes together with the first as the highest: 00 05 00 03 gives 0x00050003. Each high
// byte is widened before its shift, since a shift by 24 in a signed int could reach the sign bit.
uint32_t be32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The trace-route text of a reply that arrived whole enough.
std::string tracePath(const uint8_t *reply, uint32_t replySize)
{
    // The reject word is read only when the reply is long enough to contain all four of its bytes;
    // a shorter reply counts as not rejected.
    const uint32_t reject = replySize >= QVTL_FTRACE_RSP_REJ_REASON_OFFSET + 4
                                ? be32(reply + QVTL_FTRACE_RSP_REJ_REASON_OFFSET)
                                : 0;
    // A trace can be refused inside a reply that arrived with a good status. For a word of
    // 0x00050003 the text shows 0x50003, and the explanation is looked up by its lowest byte, 3.
    if (reject != 0) {
        char text[24];
        snprintf(text, sizeof text, "0x%x ", reject);
        char explanation[QVTL_FCDIAG_TEXT_SIZE] = {};
        qvtl_ftrc_strc_rjt_reason_expl(static_cast<uint8_t>(reject & 0xff), explanation);
        return std::string("FC Traceroute Failed. Reason : ") + text + explanation;
    }
    const uint32_t count = qvtl_fcdiag_ftrace_path_count(reply, replySize);
    if (count == 0)
        return "FC Traceroute completed successfully. 0 Path Info Entries were returned by the "
               "switch.";
    std::string text = "FC Traceroute completed successfully. Path Info:{";
    for (uint32_t i = 0; i < count; ++i) {
        fcgs_ftrace_path_info_t entry = {};
        // An entry the library cannot extract ends the list; the entries before it stay in the
        // text.
        if (!qvtl_fcdiag_ftrace_path_entry(reply, replySize, i, &entry))
            break;
        char name[32];
        wwn_to_str(entry.switch_name, name, sizeof name);
        char line[96];
        // Entries are numbered from 1. The first one, with domain 5, ingress port 2 and egress
        // port 7, gives " 1 : [name,5,2,7],".
        snprintf(line, sizeof line, " %d : [%s,%d,%d,%d],", static_cast<int>(i + 1), name,
                 static_cast<int>(entry.domain_id), static_cast<int>(entry.ingress_phys_port_num),
                 static_cast<int>(entry.egress_phys_port_num));
        text += line;
    }
    // Each entry ends with a comma, so the last one is replaced by the closing brace: "...,7],"
    // becomes "...,7]}".
    text.back() = '}';
    return text;
}

}  // namespace

// Sends one echo and turns the outcome into text. The caller gets the operation's status
// unchanged, or 1 for an unknown port or an exception; the text in pEchoInfo is for the user only.
int hba_fcEchoTest(const std::string &port_wwn, const std::string &local_wwn,
                   const std::string &remote_wwn, hbaFcDiagInfo_t *pEchoInfo)
{
    try {
        uint8_t reply[128] = {};
        uint32_t size = sizeof reply;
        // ECHO always goes on virtual fabric 0.
        int status = runFabricTest("hba_fcEchoTest", "qvtl_fcdiag_fcecho", qvtl_fcdiag_fcecho,
                                   port_wwn, local_wwn, remote_wwn, 0, pEchoInfo, reply, &size);
        std::string text;
        if (status == QVT_STATUS_OK) {
            text = "FC ECHO completed successfully";
            AGT_LOG(AGT_LOG_TRACE, "QVT_STATUS_OK. FC ECHO completed successfully");
        } else if (status == QVT_STATUS_ETIMER) {
            // A timeout gets this hint in place of the library's general status text, because a
            // remote port may simply not answer an echo.
            text = "RPORT might not support ECHO (which is optional as per FC-LS standard)";
        } else if (status == QVT_STATUS_FCPT_LS_RJT) {
            // The reason and the explanation come from the reply, bytes 5 and 6, so this branch
            // depends on the operation having stored the reject there.
            text = ": LS_RJT reason code: 0x" + hex(reply[kLsRjtReason]) +
                   described(qvtl_ls_rjt_reason, reply[kLsRjtReason]) +
                   ". LS_RJT reason code expl: 0x" + hex(reply[kLsRjtExplanation]) +
                   described(qvtl_ls_rjt_reason_expl, reply[kLsRjtExplanation]);
        } else {
            text = statusText(status);
        }
        agtDiagSetText(pEchoInfo, text);
        AGT_LOG(AGT_LOG_DEBUG, "hba_fcEchoTest END");
        return status;
    } catch (...) {
        AGT_LOG(AGT_LOG_ERROR, "Inside catch. - End of hba_fcEchoTest");
        return 1;
    }
}

int hba_fcPingTest(const std::string &port_wwn, const std::string &local_wwn,
                   const std::string &remote_wwn, uint16_t vfId, hbaFcDiagInfo_t *pFcPingInfo)
{
    try {
        uint8_t reply[256] = {};
        uint32_t size = sizeof reply;
        int status =
            runFabricTest("hba_fcPingTest", "qvtl_fcdiag_fcping", qvtl_fcdiag_fcping, port_wwn,
                          local_wwn, remote_wwn, vfId, pFcPingInfo, reply, &size);
        std::string text;
        if (status == QVT_STATUS_OK) {
            text = "FC Ping completed successfully";
        } else if (status == QVT_STATUS_FABRIC_RJT) {
            // Joins two bytes, high byte first: 0x80 and 0x01 give 0x8001, which equals kCtReject.
            const uint16_t code =
                static_cast<uint16_t>(reply[kCtResponseCode] << 8 | reply[kCtResponseCode + 1]);
            if (code == kCtReject) {
                // This pair of codes gets its own text, as here the echo from the switch to the
                // remote port timed out. Any other pair is spelled out by ctReject.
                if (reply[kCtReason] == 9 && reply[kCtExplanation] == 0xF5)
                    text = "FC Ping Rejected by the Switch : "
                           " FC-ECHO from Switch to RPORT Timed Out."
                           " RPORT might not support ECHO (which is optional as per FC-LS "
                           "standard)";
                else
                    text = "FC Ping Rejected by the Switch : " + ctReject(reply);
            }
        } else if (status == QVT_STATUS_EPROTOCOL) {
            text = " FC Ping completed Errors : Token Mismatch Occurred";
        } else {
            text = statusText(status);
        }
        agtDiagSetText(pFcPingInfo, text);
        AGT_LOG(AGT_LOG_DEBUG, "hba_fcPingTest END");
        return status;
    } catch (...) {
        AGT_LOG(AGT_LOG_ERROR, "Inside catch. - End of hba_fcPingTest");
        return 1;
    }
}

// The returned status covers the exchange only. When tracePath finds a reject word, the failure
// appears in the text while the return value is still QVT_STATUS_OK.
int hba_fcTraceRouteTest(const std::string &port_wwn, const std::string &local_wwn,
                         const std::string &remote_wwn, uint16_t vfId, hbaFcDiagInfo_t *pFcDiagInfo)
{
    try {
        uint8_t reply[1024] = {};
        uint32_t size = sizeof reply;
        int status = runFabricTest("hba_fcTraceRouteTest", "qvtl_fcdiag_fctraceroute",
                                   qvtl_fcdiag_fctraceroute, port_wwn, local_wwn, remote_wwn, vfId,
                                   pFcDiagInfo, reply, &size);
        std::string text;
        // The size comes back from the operation, so it is limited to the 1024 bytes of the
        // buffer: 1500 would be taken as 1024, while 200 stays 200. The parsing then never goes by
        // a length beyond the array.
        if (status == QVT_STATUS_OK)
            text = tracePath(reply, size < sizeof reply ? size : sizeof reply);
        else if (status == QVT_STATUS_FABRIC_RJT)
            text = ": FC Traceroute Rejected by the Switch : " + ctReject(reply);
        else if (status == QVT_STATUS_EPROTOCOL)
            text = "FC Traceroute completed Errors : Token Mismatch Occurred";
        else
            text = statusText(status);
        agtDiagSetText(pFcDiagInfo, text);
        AGT_LOG(AGT_LOG_TRACE, "%s", text.c_str());
        AGT_LOG(AGT_LOG_DEBUG, status == QVT_STATUS_OK
                                   ? "Return QVT_STATUS_OK. hba_fcTraceRouteTest END"
                                   : "Return qvtStatus. hba_fcTraceRouteTest END");
        return status;
    } catch (...) {
        // Exceptions stop here and become the return value 1; the diagnostic text is not written
        // again on this path.
        AGT_LOG(AGT_LOG_ERROR, "Inside catch. - End of hba_fcTraceRouteTest");
        return 1;
    }
}
