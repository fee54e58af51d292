// Fabric diagnostics: the switch port's link beacon, FC ping, FC trace route
// and ELS ECHO, each one frame through the FC pass-through.
#include "qvtl_fcdiag.h"

#include <cstring>

#include "qvt_ids.h"
#include "qvtl_diag.h"
#include "qvtl_fc_frame.h"
#include "qvtl_fcpt.h"
#include "qvtl_lport.h"
#include "qvtl_port.h"

namespace {

// Each diagnostic builds one request frame, sends it through qvtl_fcpt and then judges the reply
// bytes itself, since a pass-through that succeeds may still carry a reject or a reply too short
// to use. Ping and trace route share fcs_query, which takes the source address from the logical
// port, completes both headers and checks the token. Echo and beacon share send_els and decide by
// the first reply byte. In all four, `*rspsz` goes in as the buffer size and comes back as the
// received length. The last two functions then read a trace-route reply, the count being the bound
// for the entry index.
const uint32_t kTimeoutS = 20;
const uint16_t kFcsTraceRoute = 0x0400;
const uint16_t kFcsPing = 0x0401;
const uint16_t kCtAccept = 0x8002;
const size_t kCtHdrLen = 16;
const uint8_t kElsLsRjt = 0x01;
const uint8_t kElsLsAcc = 0x02;
const uint8_t kElsEcho = 0x10;
const uint8_t kElsBeacon = 0x81;
const uint32_t kManagementServer = 0xFFFFFA;
const uint32_t kFabricController = 0xFFFFFD;

// Copying lets `p` be unaligned: the ingress name of the first path entry sits at reply offset 48
// + 12 = 60, which is no multiple of 8.
wwn_t wwn_at(const uint8_t *p)
{
    wwn_t w;
    memcpy(&w, p, sizeof w);  // WWNs stay in wire order
    return w;
}

// Frame header of a request to the fabric configuration server from `pid`
// (the name-server pair of the same shape is qvtl_gs_req_fchdr_build).
void fcs_req_fchdr_build(fchs_t *fchs, uint32_t pid)
{
    // `pid` goes in as the driver gave it, already in wire order; only the well-known address
    // needs converting.
    qvtl_fc_frame_header(fchs->bytes, 0x02, qvtl_fc_wire_address(kManagementServer), pid,
                         QVT_FC_TYPE_CT);
}

// CT header of a fabric configuration server request.
void fcs_req_cthdr_build(uint8_t *ct_hdr, uint16_t cmd)
{
    // Clearing first leaves zero in the header bytes that are not set below.
    memset(ct_hdr, 0, kCtHdrLen);
    ct_hdr[0] = 0x01;  // revision
    ct_hdr[4] = 0xFA;  // management service
    ct_hdr[5] = 0x01;  // fabric configuration server
    qvtl_put_be16(ct_hdr + 8, cmd);
}

// A port tag, length and WWN value of a ping or trace-route request.
void put_port(uint8_t *p, wwn_t wwn)
{
    // The block takes 12 bytes (2 + 2 + 8), which fixes the offsets in the requests: a port put at
    // 4 is followed by the next field at 16.
    qvtl_put_be16(p, 2);  // tag: port name
    qvtl_put_be16(p + 2, 8);
    memcpy(p + 4, &wwn, 8);
}

// Judges a fabric configuration server reply of `len` bytes whose token sits
// at `token_off`: a reject needs only the CT header, an accept also the
// token.
qvt_status_t ct_reply_status(const uint8_t *rsp, uint32_t len, size_t token_off)
{
    if (len < kCtHdrLen)
        return QVT_STATUS_EPROTOCOL;
    // The command code is tested before the token because a reject need not carry one. A 16-byte
    // reply with any other code is a reject; the same 16 bytes with 80 02 fail the next test, as a
    // ping token needs 20.
    if (((uint16_t)rsp[8] << 8 | rsp[9]) != kCtAccept)
        return QVT_STATUS_FABRIC_RJT;
    if (len < token_off + 4 || qvtl_get_be32(rsp + token_off) != QVT_FCPING_TOKEN)
        return QVT_STATUS_EPROTOCOL;
    return QVT_STATUS_OK;
}

// Sends the CT request `req` (CT header left to build here) from the logical
// port and judges the reply; the reply stays in `rsp`.
qvt_status_t fcs_query(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn, uint16_t cmd,
                       uint8_t *req, uint32_t reqsz, size_t token_off, void *rsp, uint32_t *rspsz)
{
    if (!qvtl || !rsp || !rspsz)
        return QVT_STATUS_EINVAL;
    qvtl_t call = qvtl_call_handle(qvtl);
    qvt_lport_attr_t lport;
    qvt_status_t st = qvtl_lport_get_attr(&call, vf_id, lpwwn, &lport);
    if (st != QVT_STATUS_OK)
        return st;
    // Without an address there is no S_ID to put into the frame.
    if (lport.pid == 0)
        return QVT_STATUS_PORT_OFFLINE;
    fchs_t fchs;
    fcs_req_fchdr_build(&fchs, lport.pid);
    fcs_req_cthdr_build(req, cmd);
    // A local length keeps the caller's `*rspsz` unchanged when the pass-through fails.
    uint32_t len = *rspsz;
    st = qvtl_fcpt(&call, 0, lpwwn, rpwwn, kTimeoutS, QVT_FALSE, FC_CLASS_3, &fchs, req, reqsz, rsp,
                   &len);
    if (st != QVT_STATUS_OK)
        return st;
    *rspsz = len;
    // The length is stored before judging, so the caller can still read the reply of a rejected
    // request.
    return ct_reply_status(static_cast<const uint8_t *>(rsp), *rspsz, token_off);
}

// Sends one ELS payload and leaves the reply's length in `*rspsz`.
qvt_status_t send_els(qvtl_t *call, wwn_t lpwwn, wwn_t dpwwn, const fchs_t &fchs, uint8_t *req,
                      uint32_t reqsz, void *rsp, uint32_t *rspsz)
{
    uint32_t len = *rspsz;
    qvt_status_t st = qvtl_fcpt(call, 0, lpwwn, dpwwn, kTimeoutS, QVT_FALSE, FC_CLASS_3, &fchs, req,
                                reqsz, rsp, &len);
    if (st == QVT_STATUS_OK)
        *rspsz = len;
    return st;
}

}  // namespace

qvt_status_t qvtl_fcdiag_fcping(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn, void *rsp,
                                uint32_t *rspsz)
{
    // The first 16 bytes stay zero until fcs_query builds the CT header there. The payload is
    // revision (0), port block (4 to 15) and token (16 to 19).
    uint8_t req[kCtHdrLen + 20] = {0};
    uint8_t *p = req + kCtHdrLen;
    qvtl_put_be32(p, 1);  // revision
    put_port(p + 4, rpwwn);
    qvtl_put_be32(p + 16, QVT_FCPING_TOKEN);
    return fcs_query(qvtl, vf_id, lpwwn, rpwwn, kFcsPing, req, sizeof req, kCtHdrLen, rsp, rspsz);
}

qvt_status_t qvtl_fcdiag_fctraceroute(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn,
                                      void *rsp, uint32_t *rspsz)
{
    // Payload offsets: revision 0, source port 4, destination port 16, token 28, hop count 48;
    // bytes 32 to 47 stay zero.
    uint8_t req[kCtHdrLen + 52] = {0};
    uint8_t *p = req + kCtHdrLen;
    qvtl_put_be32(p, 1);  // revision
    put_port(p + 4, lpwwn);
    put_port(p + 16, rpwwn);
    qvtl_put_be32(p + 28, QVT_FCPING_TOKEN);
    qvtl_put_be32(p + 48, 20);  // maximum hop count
    return fcs_query(qvtl, vf_id, lpwwn, rpwwn, kFcsTraceRoute, req, sizeof req, kCtHdrLen + 4, rsp,
                     rspsz);
}

qvt_status_t qvtl_fcdiag_fcecho(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn, void *rsp,
                                uint32_t *rspsz)
{
    // `*rspsz` is both the echo length and the reply room. The upper limit is the size of `req`,
    // which is filled to that length below; the lower one leaves room for the command word.
    if (!qvtl || !rsp || !rspsz || *rspsz < 4 || *rspsz > 128)
        return QVT_STATUS_EINVAL;
    qvtl_t call = qvtl_call_handle(qvtl);
    qvt_lport_attr_t lport;
    qvt_status_t st = qvtl_lport_get_attr(&call, vf_id, lpwwn, &lport);
    if (st != QVT_STATUS_OK)
        return st;
    qvt_rport_attr_t rport;
    st = qvtl_rport_get_attr(&call, vf_id, lpwwn, rpwwn, &rport);
    if (st != QVT_STATUS_OK)
        return st;
    if (lport.pid == 0)
        return QVT_STATUS_PORT_OFFLINE;
    if (rport.pid == 0)
        return QVT_STATUS_RPORT_OFFLINE;
    fchs_t fchs;
    // The frame goes straight to the remote port, so both addresses come from attribute reads and
    // need no conversion.
    qvtl_fc_frame_header(fchs.bytes, 0x22, rport.pid, lport.pid, QVT_FC_TYPE_ELS);
    uint8_t req[128];
    uint32_t reqsz = *rspsz;
    // The pattern goes in first and the command word then overwrites its start: a length of 8
    // sends 10 00 00 00 A5 A5 A5 A5.
    memset(req, 0xA5, reqsz);
    req[0] = kElsEcho;
    req[1] = req[2] = req[3] = 0;
    st = send_els(&call, lpwwn, rpwwn, fchs, req, reqsz, rsp, rspsz);
    if (st != QVT_STATUS_OK)
        return st;
    if (*rspsz == 0)
        return QVT_STATUS_FAILED;  // nothing came back, so nothing was echoed
    if (static_cast<const uint8_t *>(rsp)[0] == kElsLsRjt)
        return QVT_STATUS_FCPT_LS_RJT;
    return QVT_STATUS_OK;
}

qvt_status_t qvtl_fcdiag_beacon_swport(qvtl_t *qvtl, qvt_boolean_t beacon,
                                       link_e2e_beacon_param_t param, void *rsp, uint32_t *rspsz)
{
    if (!qvtl || !rsp || !rspsz || *rspsz < 12)
        return QVT_STATUS_EINVAL;
    qvtl_t call = qvtl_call_handle(qvtl);
    qvt_port_attr_t port;
    qvt_status_t st = qvtl_port_get_attr(&call, &port);
    if (st != QVT_STATUS_OK)
        return st;
    if (port.pid == 0)
        return QVT_STATUS_PORT_OFFLINE;
    // The link beacon is tested first, so with both beacons on the answer is
    // QVT_STATUS_LBEACON_ON. Switching off looks at the link beacon alone.
    if (beacon) {
        if (port.link_e2e_beacon)
            return QVT_STATUS_LBEACON_ON;
        if (port.beacon)
            return QVT_STATUS_BEACON_ON;
    } else if (!port.link_e2e_beacon) {
        return QVT_STATUS_LBEACON_OFF;
    }
    fchs_t fchs;
    qvtl_fc_frame_header(fchs.bytes, 0x22, qvtl_fc_wire_address(kFabricController), port.pid,
                         QVT_FC_TYPE_ELS);
    // Bytes not set stay zero, so an off request carries no parameters. On with type 1, frequency
    // 2 and duration 10 gives 81 00 00 00, 00 00 00 01, 01 02 00 0A.
    uint8_t req[12] = {kElsBeacon};
    qvtl_put_be32(req + 4, beacon ? 1 : 2);
    if (beacon) {
        req[8] = param.beacon_type;
        req[9] = param.beacon_frequency;
        qvtl_put_be16(req + 10, param.beacon_duration);
    }
    st = send_els(&call, port.pwwn, 0, fchs, req, sizeof req, rsp, rspsz);
    if (st != QVT_STATUS_OK)
        return st;
    const uint8_t *r = static_cast<const uint8_t *>(rsp);
    if (*rspsz == 0)
        return QVT_STATUS_FAILED;
    if (r[0] == kElsLsRjt) {
        if (*rspsz < 7)  // no reason or explanation to read
            return QVT_STATUS_FCPT_LS_RJT;
        // Byte 5 is the reason and byte 6 the explanation. This case needs both to match; the next
        // needs either, since 0x0B (11) and 0x2C (44) both read "Command not supported" in the
        // text tables.
        if (r[5] == 0x09 && r[6] == 0x19)
            return QVT_STATUS_SINGLE_BEACON_ALLOWED;
        if (r[5] == 0x0B || r[6] == 0x2C)
            return QVT_STATUS_BEACON_NOT_SUPP_BY_SWITCH;
        return QVT_STATUS_FCPT_LS_RJT;
    }
    // The driver is told only after the switch accepted, so a reject leaves the recorded state
    // that the checks above rely on.
    if (r[0] == kElsLsAcc)
        return qvtl_diag_beacon_swport(&call, beacon, 0);
    return QVT_STATUS_EPROTOCOL;
}

uint32_t qvtl_fcdiag_ftrace_path_count(const void *rsp, uint32_t rspsz)
{
    // This also keeps the subtraction below from wrapping and guarantees that the count word at 44
    // to 47 arrived.
    if (!rsp || rspsz < QVTL_FTRACE_RSP_PATH_OFFSET)
        return 0;
    uint32_t n =
        qvtl_get_be32(static_cast<const uint8_t *>(rsp) + QVTL_FTRACE_RSP_NUM_ENTRIES_OFFSET);
    // Partial entries are dropped: 130 bytes leave 82 after the fixed part, so 2 entries fit even
    // if the reply claims 5.
    uint32_t fit = (rspsz - QVTL_FTRACE_RSP_PATH_OFFSET) / QVTL_FTRACE_PATH_ENTRY_SIZE;
    if (n > fit)
        n = fit;
    return n < QVTL_FTRACE_MAX_PATH_ENTRIES ? n : QVTL_FTRACE_MAX_PATH_ENTRIES;
}

bool qvtl_fcdiag_ftrace_path_entry(const void *rsp, uint32_t rspsz, uint32_t index,
                                   fcgs_ftrace_path_info_t *out)
{
    // The count is worked out again for each call, so a null or short reply gives 0 and every
    // index fails.
    if (!out || index >= qvtl_fcdiag_ftrace_path_count(rsp, rspsz))
        return false;
    // Entry 1 starts at 48 + 36 = 84. Its numbers are converted to host order below, while the
    // names keep their wire order.
    const uint8_t *e = static_cast<const uint8_t *>(rsp) + QVTL_FTRACE_RSP_PATH_OFFSET +
                       (size_t)index * QVTL_FTRACE_PATH_ENTRY_SIZE;
    out->switch_name = wwn_at(e);
    out->domain_id = qvtl_get_be32(e + 8);
    out->ingress_port_name = wwn_at(e + 12);
    out->ingress_phys_port_num = qvtl_get_be32(e + 20);
    out->egress_port_name = wwn_at(e + 24);
    out->egress_phys_port_num = qvtl_get_be32(e + 32);
    return true;
}
