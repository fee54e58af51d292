// ELS and CT answers of the simulated fabric and remote ports.
#include "sim_fcpt_responder.h"

#include <string.h>

#include <string>
#include <vector>

#include "qvt_passthru_records.h"
#include "qvt_status.h"
#include "sim_fcdiag_responder.h"
#include "sim_login_model.h"

namespace qvtsim {

namespace {

const uint8_t kElsRls = 0x0F;
const uint8_t kElsRnid = 0x78;
const uint8_t kElsLirr = 0x7A;
const uint8_t kElsSrl = 0x7B;
const uint16_t kGspnId = 0x0118;

// The remote port a frame goes to: the node's, else the destination WWN's,
// else the one whose address is the header's D_ID; -1 when none.
int destination(const FunctionView &fn, const FrameExchange &x)
{
    // A node bound to a remote port settles the matter here: an index past the list, or a port
    // that is not listed, gives -1 and does not fall through to the WWN or the address.
    if (x.rport >= 0)
        return (uint32_t)x.rport < fn["rports"].size() && rport_listed(fn, (unsigned)x.rport)
                   ? x.rport
                   : -1;
    if (x.dpwwn)
        return find_rport(fn, x.dpwwn, 0);
    // Skips the header's first byte, so the lookup starts at the three D_ID bytes.
    return find_by_address(fn, x.fchs + 1);
}

// Most significant byte first, whatever the host's byte order: 0x01020304 is appended as 01 02 03
// 04.
void put_be32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back((uint8_t)(v >> s));
}

std::vector<uint8_t> ls_rjt()
{
    return {0x01, 0, 0, 0, 0, 0x0B, 0, 0};  // command not supported
}

void put_wwn(std::vector<uint8_t> &out, wwn_t wwn)
{
    // The bytes go out in the order wwn_t holds them in memory, with no swap.
    const uint8_t *b = reinterpret_cast<const uint8_t *>(&wwn);
    out.insert(out.end(), b, b + sizeof wwn);
}

// RNID accept: the asked data format, 16 bytes of common identification
// (the remote port's port and node names) and no specific data.
std::vector<uint8_t> rnid_acc(const FunctionView &fn, const FrameExchange &x, int k)
{
    const Json::Value &rp = fn["rports"][(Json::ArrayIndex)k];
    // Byte 4 echoes the asked format from the request's byte 4, or 0 when the request is too short
    // to hold one. Byte 5 is the length of the two 8-byte names that follow, so the whole accept
    // is 24 bytes.
    std::vector<uint8_t> out = {0x02, 0, 0, 0, x.req_len > 4 ? x.req[4] : (uint8_t)0, 16, 0, 0};
    put_wwn(out, wwn_of(rp["pwwn"]));
    put_wwn(out, wwn_of(rp["nwwn"]));
    return out;
}

// The answer to an ELS; `status` becomes the driver's status for the
// exchange.
std::vector<uint8_t> answer_els(const FunctionView &fn, const FrameExchange &x, bool reject,
                                uint32_t &status)
{
    std::vector<uint8_t> diag;
    // The diagnostics responder goes first and may set `status`. A forced reject skips it, so the
    // LS_RJT leaves the caller's QVT_STATUS_OK in place: the exchange succeeds and the refusal is
    // in the payload.
    if (!reject && answer_fcdiag_els(fn, x, diag, &status))
        return diag;
    if (reject || x.req_len < 1)
        return ls_rjt();
    // The domain controller takes SRL whatever the destination port.
    if (x.req[0] == kElsSrl)
        return {0x02, 0, 0, 0};
    // The answers below speak for one remote port, so a frame that reaches none is refused before
    // its command is looked at.
    int k = destination(fn, x);
    if (k < 0)
        return ls_rjt();
    if (x.req[0] == kElsLirr)
        return {0x02, 0, 0, 0};
    if (x.req[0] == kElsRnid)
        return rnid_acc(fn, x, k);
    if (x.req[0] != kElsRls)
        return ls_rjt();
    std::vector<uint8_t> out = {0x02, 0, 0, 0};
    // Adding the port's index makes the ports' counters differ: a base of 5 reads as 7 on port 2.
    // The accept is 4 + 6 × 4 = 28 bytes.
    const Json::Value &rls = fn["rls"];
    for (Json::ArrayIndex i = 0; i < 6; i++)
        put_be32(out, rls[i].asUInt() + (uint32_t)k);
    return out;
}

std::vector<uint8_t> answer_ct(const FunctionView &fn, const FrameExchange &x, bool reject)
{
    if (x.req_len < 16)
        return ct_reply(x, 0x8001, 0x09);
    std::vector<uint8_t> diag;
    if (!reject && answer_fcdiag_ct(fn, x, diag))
        return diag;
    // The 16-byte check above covers this read of the command code. GSPN_ID needs 20 bytes because
    // its port address is in bytes 17 to 19.
    uint16_t cmd = (uint16_t)(x.req[8] << 8 | x.req[9]);
    if (reject || cmd != kGspnId || x.req_len < 20)
        return ct_reply(x, 0x8001, 0x0B);
    int k = find_by_address(fn, x.req + 17);
    if (k < 0)
        return ct_reply(x, 0x8001, 0x09);  // unable to perform: no such port
    std::string name =
        member(fn["rport_names"], fn["rports"][(Json::ArrayIndex)k]["pwwn"].asString().c_str())
            .asString();
    // The length goes out as a single byte ahead of the name, so the name is cut to what that byte
    // can express.
    if (name.size() > 255)
        name.resize(255);
    std::vector<uint8_t> out = ct_reply(x, 0x8002, 0);
    out.push_back((uint8_t)name.size());
    out.insert(out.end(), name.begin(), name.end());
    return out;
}

}  // namespace

std::vector<uint8_t> ct_reply(const FrameExchange &x, uint16_t code, uint8_t reason)
{
    // Bytes not set here stay zero. A request shorter than 8 bytes is copied as far as it goes,
    // which answer_ct relies on when it rejects a truncated header.
    std::vector<uint8_t> out(16, 0);
    if (x.req)
        memcpy(out.data(), x.req, x.req_len < 8 ? x.req_len : 8);
    out[8] = (uint8_t)(code >> 8);
    out[9] = (uint8_t)code;
    out[13] = reason;
    return out;
}

uint32_t answer_fc_frame(const Json::Value &state, FrameExchange &x)
{
    StateView view(state);
    // The sign is tested first because -1 cast to size_t would be a huge index. The early returns
    // in this function leave rsp_len and rsp_reported as the caller had them.
    if (x.fn < 0 || (size_t)x.fn >= view.function_count())
        return QVT_STATUS_NODEV;
    const FunctionView fn = view.function((size_t)x.fn);
    if (fn.port().state() != QVT_PORT_ST_LINKUP)
        return QVT_STATUS_PORT_OFFLINE;
    std::string knob = member(view.control(), "fcpt_reply").asString();
    bool reject = knob == "reject";
    uint8_t type = x.fchs[QVT_FCHS_TYPE_OFFSET];
    std::vector<uint8_t> out;
    uint32_t status = QVT_STATUS_OK;
    if (type == QVT_FC_TYPE_ELS)
        out = answer_els(fn, x, reject, status);
    else if (type == QVT_FC_TYPE_CT)
        out = answer_ct(fn, x, reject);
    else
        return QVT_STATUS_FAILED;
    // Applied to the finished answer, so `status` is unaffected: "short" turns a 28-byte RLS
    // accept into 14 bytes.
    if (knob == "empty")
        out.clear();
    else if (knob == "short")
        out.resize(out.size() / 2);
    size_t n = out.size() < x.rsp_cap ? out.size() : x.rsp_cap;
    if (n && x.rsp)
        memcpy(x.rsp, out.data(), n);
    x.rsp_len = x.rsp ? n : 0;
    // Changes only the reported length, not the bytes copied or rsp_len; 0 means no claim.
    const Json::UInt64 claimed = member(view.control(), "fcpt_rsp_len").asUInt64();
    x.rsp_reported = claimed ? (size_t)claimed : x.rsp_len;
    return status;
}

}  // namespace qvtsim
