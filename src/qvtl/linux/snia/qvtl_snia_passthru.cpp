// ELS and CT pass-through: the library builds the FC frame header (and the
// 8-byte ELS payload) and lets the adapter access library carry the
// exchange; the reply lands in the caller's buffer as the far side sent it.
#include <stdio.h>

#include "qvtl_fcpt.h"
#include "qvtl_lport.h"
#include "qvtl_snia.h"

namespace {

const uint8_t kRctlEls = 0x22;  // extended link service request
const uint8_t kRctlCt = 0x02;   // unsolicited control: FC-GS request
const uint32_t kManagementServer = 0xFFFFFA;
const uint32_t kDomainController = 0xFFFC00;
const uint32_t kFctlFirstLastInitiative = 0x290000;
const uint32_t kTimeoutSecs = 20;

const uint8_t kElsRls = 0x0F;
const uint8_t kElsRnid = 0x78;
const uint8_t kElsLirr = 0x7A;
const uint8_t kElsSrl = 0x7B;
const uint8_t kRnidGeneralTopology = 0xDF;

// Writes a 24-bit value most significant byte first.
void put24(uint8_t *at, uint32_t v)
{
    at[0] = (uint8_t)(v >> 16);
    at[1] = (uint8_t)(v >> 8);
    at[2] = (uint8_t)v;
}

// A request header to `d_id` (three wire-order bytes) from `s_id` (the
// driver's address, already in wire order).
fchs_t request_header(uint8_t r_ctl, uint8_t type, const uint8_t d_id[3], uint32_t s_id)
{
    fchs_t h;
    memset(&h, 0, sizeof h);
    h.bytes[0] = r_ctl;
    memcpy(&h.bytes[1], d_id, 3);
    memcpy(&h.bytes[5], &s_id, 3);
    h.bytes[8] = type;
    put24(&h.bytes[9], kFctlFirstLastInitiative);
    h.bytes[18] = 0xFF;  // RX_ID unassigned
    h.bytes[19] = 0xFF;
    return h;
}

// One pass-through from the local port `lpwwn` of `fc`; the adapter access
// status, the reply length in `*rsp_len`: never more than the room it gave,
// whatever length the driver reports, since a client reads that many bytes.
qvt_status_t send_frame(qvtl_t *fc, wwn_t lpwwn, wwn_t dpwwn, const fchs_t &h, void *req,
                        uint32_t req_len, void *rsp, uint32_t *rsp_len)
{
    const uint32_t room = *rsp_len;
    qvt_status_t st = qvtl_fcpt(fc, 0, lpwwn, dpwwn, kTimeoutSecs, QVT_FALSE, FC_CLASS_3, &h, req,
                                req_len, rsp, rsp_len);
    if (*rsp_len > room)
        *rsp_len = room;
    return st;
}

// The ELS exchanges share their steps: local (and remote) attributes, the
// offline checks, the frame and its failure line.
struct ElsRequest {
    qvtl_t *fc;
    wwn_t lpwwn;          // the port the request leaves from
    wwn_t attr_lpwwn;     // the local WWN the remote attributes are read with; 0: from the port
    wwn_t rpwwn;          // the destination port
    bool remote;          // the remote port's attributes give the address
    uint32_t well_known;  // D_ID when not remote
    uint8_t payload[8];
};

HBA_STATUS send_els(ElsRequest &r, void *rsp, HBA_UINT32 *rsp_len)
{
    qvt_port_attr_t local;
    memset(&local, 0, sizeof local);
    qvt_status_t st = qvtl_port_get_attr(r.fc, &local);
    if (st != QVT_STATUS_OK)
        return (HBA_STATUS)st;
    if (!r.lpwwn)
        r.lpwwn = local.pwwn;
    uint8_t d_id[3];
    qvt_rport_attr_t remote;
    memset(&remote, 0, sizeof remote);
    if (r.remote) {
        wwn_t attr_lpwwn = r.attr_lpwwn ? r.attr_lpwwn : r.lpwwn;
        st = qvtl_rport_get_attr(r.fc, 0, attr_lpwwn, r.rpwwn, &remote);
        if (st != QVT_STATUS_OK)
            return (HBA_STATUS)st;
        memcpy(d_id, &remote.pid, 3);
    } else {
        put24(d_id, r.well_known);
    }
    if (local.pid == 0)
        return QVT_SNIA_STATUS_PORT_OFFLINE;
    if (r.remote && remote.pid == 0)
        return QVT_SNIA_STATUS_RPORT_OFFLINE;
    fchs_t h = request_header(kRctlEls, 0x01, d_id, local.pid);
    if (qvtl_snia_failed(
            send_frame(r.fc, r.lpwwn, r.rpwwn, h, r.payload, sizeof r.payload, rsp, rsp_len),
            "status is %d \n"))
        return HBA_STATUS_ERROR;
    return HBA_STATUS_OK;
}

ElsRequest els(qvtl_t *fc, uint8_t command)
{
    ElsRequest r;
    memset(&r, 0, sizeof r);
    r.fc = fc;
    r.payload[0] = command;
    return r;
}

// Prepares in *r the ELS `command` from the local port `from` to the remote
// port `to`. Returns HBA_STATUS_ERROR_ILLEGAL_WWN when no FC function has the
// WWN `from`, HBA_STATUS_ERROR_ARG when the reply has no room; *r is then
// untouched.
HBA_STATUS remote_els(const HBA_WWN &from, const HBA_WWN &to, uint8_t command, const void *rsp,
                      const HBA_UINT32 *rsp_len, ElsRequest *r)
{
    qvtl_snia_port_ref ref = qvtl_snia_port_by_wwn(from);
    if (HBA_STATUS st = ref.check(rsp, rsp_len))
        return st;
    *r = els(ref.fc, command);
    r->lpwwn = qvtl_snia_wwn(from);
    r->rpwwn = qvtl_snia_wwn(to);
    r->remote = true;
    return HBA_STATUS_OK;
}

HBA_STATUS send_ct(qvtl_t *fc, wwn_t lpwwn, void *req, HBA_UINT32 req_len, void *rsp,
                   HBA_UINT32 *rsp_len, const char *failure_format)
{
    qvt_port_attr_t local;
    memset(&local, 0, sizeof local);
    qvt_status_t st = qvtl_port_get_attr(fc, &local);
    if (st != QVT_STATUS_OK)
        return (HBA_STATUS)st;
    if (!lpwwn)
        lpwwn = local.pwwn;
    if (local.pid == 0)
        return QVT_SNIA_STATUS_PORT_OFFLINE;
    uint8_t d_id[3];
    put24(d_id, kManagementServer);
    fchs_t h = request_header(kRctlCt, 0x20, d_id, local.pid);
    st = send_frame(fc, lpwwn, 0, h, req, req_len, rsp, rsp_len);
    if (st != QVT_STATUS_OK) {
        fprintf(stderr, failure_format, (int)st);
        return HBA_STATUS_ERROR;
    }
    return HBA_STATUS_OK;
}

}  // namespace

HBA_STATUS qvtl_send_srl(const HBA_WWN &hba_port_wwn, const HBA_WWN &wwn, HBA_UINT32 domain,
                         void *rsp, HBA_UINT32 *rsp_len)
{
    qvtl_snia_port_ref ref = qvtl_snia_port_by_wwn(hba_port_wwn);
    if (HBA_STATUS st = ref.check(rsp, rsp_len))
        return st;
    ElsRequest r = els(ref.fc, kElsSrl);
    r.lpwwn = qvtl_snia_wwn(hba_port_wwn);
    r.rpwwn = qvtl_snia_wwn(wwn);
    r.well_known = (kDomainController | domain) & 0xFFFFFF;
    return send_els(r, rsp, rsp_len);
}

HBA_STATUS qvtl_send_rls(const HBA_WWN &hba_port_wwn, const HBA_WWN &dest_wwn, void *rsp,
                         HBA_UINT32 *rsp_len)
{
    ElsRequest r;
    HBA_STATUS st = remote_els(hba_port_wwn, dest_wwn, kElsRls, rsp, rsp_len, &r);
    return st == HBA_STATUS_OK ? send_els(r, rsp, rsp_len) : st;
}

HBA_STATUS qvtl_send_lirr(const HBA_WWN &source_wwn, const HBA_WWN &dest_wwn, HBA_UINT8 function,
                          HBA_UINT8 type, void *rsp, HBA_UINT32 *rsp_len)
{
    ElsRequest r;
    HBA_STATUS st = remote_els(source_wwn, dest_wwn, kElsLirr, rsp, rsp_len, &r);
    if (st != HBA_STATUS_OK)
        return st;
    r.payload[4] = function;
    r.payload[5] = type;
    return send_els(r, rsp, rsp_len);
}

HBA_STATUS qvtl_send_rnid(HBA_HANDLE handle, const HBA_WWN &wwn, void *rsp, HBA_UINT32 *rsp_len)
{
    qvtl_t *fc = qvtl_get_lport_for_rport(handle, wwn);
    if (!fc)
        return HBA_STATUS_ERROR_INVALID_HANDLE;
    if (!rsp || !rsp_len)
        return HBA_STATUS_ERROR_ARG;
    ElsRequest r = els(fc, kElsRnid);
    r.rpwwn = qvtl_snia_wwn(wwn);  // a port WWN whatever the caller's type says
    r.remote = true;
    r.payload[4] = kRnidGeneralTopology;
    return send_els(r, rsp, rsp_len);
}

HBA_STATUS qvtl_send_rnid_v2(const HBA_WWN &hba_port_wwn, const HBA_WWN &dest_wwn,
                             HBA_UINT32 dest_fcid, HBA_UINT32 node_id_data_format, void *rsp,
                             HBA_UINT32 *rsp_len)
{
    ElsRequest r;
    HBA_STATUS st = remote_els(hba_port_wwn, dest_wwn, kElsRnid, rsp, rsp_len, &r);
    if (st != HBA_STATUS_OK)
        return st;
    r.payload[4] = (uint8_t)node_id_data_format;
    // The remote port is looked up under the local port's own WWN.
    qvt_port_attr_t local;
    memset(&local, 0, sizeof local);
    if (qvtl_port_get_attr(r.fc, &local) == QVT_STATUS_OK)
        r.attr_lpwwn = local.pwwn;
    st = send_els(r, rsp, rsp_len);
    if (st != HBA_STATUS_OK || dest_fcid == 0)
        return st;
    // The accept names its port in bytes 8-15; a reply too short to hold
    // that name names no port at all.
    const size_t kPortNameEnd = 16;
    if (*rsp_len < kPortNameEnd ||
        memcmp(static_cast<const uint8_t *>(rsp) + 8, &dest_wwn, 8) != 0) {
        fprintf(stderr, "destWWN doesn't match the one in ACC\n");
        return HBA_STATUS_ERROR;
    }
    return HBA_STATUS_OK;
}

HBA_STATUS qvtl_send_ct_passthru(HBA_HANDLE handle, void *req, HBA_UINT32 req_len, void *rsp,
                                 HBA_UINT32 rsp_len)
{
    qvtl_snia_port_ref ref = qvtl_snia_first_port_of(handle);
    if (HBA_STATUS st = ref.check(req, rsp))
        return st;
    HBA_UINT32 len = rsp_len;  // the reply's length does not go back
    return send_ct(ref.fc, 0, req, req_len, rsp, &len, "status is %d \n");
}

HBA_STATUS qvtl_send_ct_passthru_v2(const HBA_WWN &hba_port_wwn, void *req, HBA_UINT32 req_len,
                                    void *rsp, HBA_UINT32 *rsp_len)
{
    qvtl_snia_port_ref ref = qvtl_snia_port_by_wwn(hba_port_wwn);
    if (HBA_STATUS st = ref.check(req, rsp, rsp_len))
        return st;
    return send_ct(ref.fc, qvtl_snia_wwn(hba_port_wwn), req, req_len, rsp, rsp_len,
                   "qvtl_fcpt status is %d \n");
}
