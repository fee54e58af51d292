// Remote ports: attributes, statistics, SCSI address, speed, and the two
// queries that go to the fabric as frames (name-server symbolic name, RLS).
#include <cstring>

#include "qvtl_fc_frame.h"
#include "qvtl_fcpt.h"
#include "qvtl_lport.h"
#include "qvtl_port.h"
#include "qvtl_stats_query.h"

#define QVT_GS_GSPN_ID 0x0118
#define QVT_CT_RSP_ACCEPT 0x8002
#define QVT_ELS_RLS 0x0F
#define QVT_ELS_LS_ACC 0x02
#define QVT_FCPT_TIMEOUT_S 20

namespace {

// The base port's WWN when `pwwn` is 0, else `pwwn`.
qvt_status_t base_if_zero(qvtl_t *qvtl, wwn_t *pwwn)
{
    // A nonzero WWN costs no command. Only 0 sends the extra port query, and `*pwwn` changes only
    // when that query succeeds.
    if (*pwwn != 0)
        return QVT_STATUS_OK;
    qvt_port_attr_t attr;
    qvt_status_t st = qvtl_port_get_attr(qvtl, &attr);
    if (st == QVT_STATUS_OK)
        *pwwn = attr.pwwn;
    return st;
}

// Sends the record `c` naming (vf_id, pwwn, rpwwn); the common form.
template <class T>
qvt_status_t send_rport(qvtl_t *qvtl, uint32_t code, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn,
                        qvtl_cmd<T> &c)
{
    // The rest of the address (instance, vf_id, pwwn) is filled in by qvtl_send_for_lport. Fields
    // the caller set before, such as pid or speed, go out as they are.
    c.rec.rpwwn = rpwwn;
    return qvtl_send_for_lport(qvtl, code, vf_id, pwwn, c);
}

// The same with `pwwn` 0 naming the base port; the base port's lookup
// failure is returned (nothing sent).
template <class T>
qvt_status_t send_rport_of(qvtl_t *qvtl, uint32_t code, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn,
                           qvtl_cmd<T> &c)
{
    // `pwwn` is this function's own copy, so replacing 0 by the base port's WWN does not reach the
    // caller.
    qvt_status_t st = base_if_zero(qvtl, &pwwn);
    return st != QVT_STATUS_OK ? st : send_rport(qvtl, code, vf_id, pwwn, rpwwn, c);
}

// Shared by the two attribute queries: the record carries both a port WWN and a pid, and the
// lookup by WWN alone passes pid 0.
qvt_status_t get_attr(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn, uint32_t pid,
                      qvt_rport_attr_t *attr)
{
    return qvtl_query_member(qvtl, &qvt_ioctl_rport_attr_t::attr, attr, [&](auto &c) {
        // qvtl_query_member rejects a null handle or `attr` before it calls this, so the base port
        // lookup can use `qvtl` unchecked.
        c.rec.pid = pid;
        return send_rport_of(qvtl, QVT_IOCMD_RPORT_GET_ATTR, vf_id, pwwn, rpwwn, c);
    });
}

}  // namespace

void qvtl_gs_req_fchdr_build(uint8_t fchs[24], uint32_t pid)
{
    // 0xFFFFFC is the Fibre Channel well-known address of the directory server, converted here to
    // wire form. `pid` is passed on unconverted, so callers hand it over in the form the port
    // attributes carry.
    qvtl_fc_frame_header(fchs, 0x02, qvtl_fc_wire_address(0xFFFFFC), pid, QVT_FC_TYPE_CT);
}

void qvtl_gs_req_cthdr_build(uint8_t ct_hdr[16], uint16_t gs_cmd)
{
    // Bytes not set below must go out as zero. The command is stored high byte first: 0x0118 puts
    // 0x01 in byte 8 and 0x18 in byte 9.
    memset(ct_hdr, 0, 16);
    ct_hdr[0] = 0x01;  // revision
    ct_hdr[4] = 0xFC;  // directory service
    ct_hdr[5] = 0x02;  // name server
    ct_hdr[8] = (uint8_t)(gs_cmd >> 8);
    ct_hdr[9] = (uint8_t)gs_cmd;
}

// Unlike the attribute and statistics calls, this one does not resolve a `pwwn` of 0: the value
// goes to the driver as given. Remove, SCSI address and speed do the same.
qvt_status_t qvtl_rport_add(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn)
{
    // The send reads the instance number through the handle, so null has to be turned away first.
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_rport_t> c;
    return send_rport(qvtl, QVT_IOCMD_RPORT_ADD, vf_id, pwwn, rpwwn, c);
}

qvt_status_t qvtl_rport_remove(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_rport_t> c;
    return send_rport(qvtl, QVT_IOCMD_RPORT_REMOVE, vf_id, pwwn, rpwwn, c);
}

qvt_status_t qvtl_rport_get_attr(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn,
                                 qvt_rport_attr_t *attr)
{
    return get_attr(qvtl, vf_id, pwwn, rpwwn, 0, attr);
}

qvt_status_t qvtl_rport_get_attr_by_qualifier(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn,
                                              qvt_rport_qualifier_t rport_qual,
                                              qvt_rport_attr_t *attr)
{
    return get_attr(qvtl, vf_id, pwwn, rport_qual.pwwn, rport_qual.pid, attr);
}

qvt_status_t qvtl_rport_get_stats(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn,
                                  const qvtl_stats_t **stats_desc, qvt_rport_stats_t *stats)
{
    // The lambda supplies only the addressing. With `pwwn` 0 a failed base port lookup is returned
    // from it and the statistics command is not sent.
    return qvtl_stats_read(qvtl, &qvt_ioctl_rport_stats_t::stats, qvtl_qvt_rport_stats, stats_desc,
                           stats, [&](auto &c) {
                               return send_rport_of(qvtl, QVT_IOCMD_RPORT_GET_STATS, vf_id, pwwn,
                                                    rpwwn, c);
                           });
}

qvt_status_t qvtl_rport_reset_stats(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn)
{
    // There is no member pointer here from which the record type could be deduced, so it is named
    // explicitly.
    return qvtl_stats_reset<qvt_ioctl_rport_t>(qvtl, [&](auto &c) {
        return send_rport_of(qvtl, QVT_IOCMD_RPORT_RESET_STATS, vf_id, pwwn, rpwwn, c);
    });
}

qvt_status_t qvtl_rport_get_scsi_address(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn,
                                         uint32_t *host, uint32_t *bus, uint32_t *target)
{
    if (!qvtl || !host || !bus || !target)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_rport_scsi_addr_t> c;
    qvt_status_t st = send_rport(qvtl, QVT_IOCMD_RPORT_GET_SCSI_ADDR, vf_id, pwwn, rpwwn, c);
    // The driver's answer comes back in the same record. The three outputs are written together or
    // not at all.
    if (st == QVT_STATUS_OK) {
        *host = c.rec.host;
        *bus = c.rec.bus;
        *target = c.rec.target;
    }
    return st;
}

qvt_status_t qvtl_rport_set_speed(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn,
                                  qvt_port_speed_t spd)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_rport_set_speed_t> c;
    // The speed is not range-checked here; the status of the send is the only verdict on it.
    c.rec.speed = (uint32_t)spd;
    return send_rport(qvtl, QVT_IOCMD_RPORT_SET_SPEED, vf_id, pwwn, rpwwn, c);
}

// Asks the name server for a port's symbolic name: fetches the logical port's address, builds
// header and request, sends them, then checks and unpacks the reply. QVT_STATUS_OK does not prove
// that a name was written: an empty reply or a zero name length leaves `symname` untouched, so
// callers should initialise it.
qvt_status_t qvtl_get_rport_symname(qvtl_t *qvtl, uint16_t vf_id, uint32_t rport_pid, wwn_t lpwwn,
                                    wwn_t rpwwn, qvt_rport_symname_t *symname)
{
    if (!qvtl || !symname)
        return QVT_STATUS_EINVAL;
    // Every command of this query goes through the call's own handle copy.
    qvtl_t call = qvtl_call_handle(qvtl);
    qvtl = &call;
    qvt_lport_attr_t lport;
    qvt_status_t st = qvtl_lport_get_attr(qvtl, vf_id, lpwwn, &lport);
    if (st != QVT_STATUS_OK)
        return st;
    // The port's address becomes the frame's source, so without one there is nothing to send from.
    if (lport.pid == 0)
        return QVT_STATUS_PORT_OFFLINE;
    // A point-to-point link has no fabric and so no name server to ask.
    if (lport.port_type == QVT_PORT_TYPE_P2P)
        return QVT_STATUS_NO_FABRIC;
    fchs_t fchs;
    qvtl_gs_req_fchdr_build(fchs.bytes, lport.pid);
    uint8_t req[512] = {0};
    qvtl_gs_req_cthdr_build(req, QVT_GS_GSPN_ID);
    // The 16-byte CT header, the zero byte and these three address bytes make the 20 bytes sent
    // below. The copy takes the first three bytes as they lie in memory, so `rport_pid` must
    // already be in wire order.
    memcpy(req + 17, &rport_pid, 3);  // a zero byte, then the port's address
    uint8_t rsp[512] = {0};
    // Goes in as the room in `rsp` and is read afterwards as the length of the reply.
    uint32_t rspsz = sizeof rsp;
    st = qvtl_fcpt(qvtl, 0, lpwwn, rpwwn, QVT_FCPT_TIMEOUT_S, QVT_FALSE, FC_CLASS_3, &fchs, req, 20,
                   rsp, &rspsz);
    if (st != QVT_STATUS_OK)
        return st;
    if (rspsz == 0)
        return QVT_STATUS_OK;
    // Bytes 8 and 9 hold the response code, high byte first: 0x80 and 0x02 give 0x8002. Any other
    // code counts as a rejection.
    if (((uint16_t)rsp[8] << 8 | rsp[9]) != QVT_CT_RSP_ACCEPT)
        return QVT_STATUS_FABRIC_RJT;
    // Byte 16 is the name's length and the name starts at byte 17. A one-byte length is at most
    // 255, while 495 bytes follow it in the buffer.
    size_t n = rsp[16];
    if (n != 0) {
        // The name may run to the buffer's end; at most 254 characters fit.
        size_t avail = sizeof rsp - 17;
        if (n > avail)
            n = avail;
        // One byte less than the field's size keeps room for the terminator written below; a
        // longer name is cut.
        if (n > sizeof symname->symname - 1)
            n = sizeof symname->symname - 1;
        memcpy(symname->symname, rsp + 17, n);
        symname->symname[n] = '\0';
    }
    return QVT_STATUS_OK;
}

qvt_status_t qvtl_rport_get_remote_link_error_status(qvtl_t *qvtl, wwn_t lpwwn, wwn_t rpwwn,
                                                     const qvtl_stats_t **stats_desc,
                                                     qvt_rport_remote_link_stats_t *rls_stats)
{
    if (!qvtl || !rls_stats)
        return QVT_STATUS_EINVAL;
    // As in the symbolic name query, the commands below go through a private copy of the handle,
    // and the rebinding keeps later lines off the caller's.
    qvtl_t call = qvtl_call_handle(qvtl);
    qvtl = &call;
    qvt_port_attr_t port;
    qvt_status_t st = qvtl_port_get_attr(qvtl, &port);
    if (st != QVT_STATUS_OK)
        return st;
    if (port.pid == 0)
        return QVT_STATUS_PORT_OFFLINE;
    qvt_rport_attr_t rport;
    st = qvtl_rport_get_attr(qvtl, 0, lpwwn, rpwwn, &rport);
    if (st != QVT_STATUS_OK)
        return st;
    if (rport.pid == 0)
        return QVT_STATUS_RPORT_OFFLINE;
    fchs_t fchs;
    // The remote port is the destination and the local port the source, which is why both
    // addresses were looked up and checked for 0 first.
    qvtl_fc_frame_header(fchs.bytes, 0x22, rport.pid, port.pid, QVT_FC_TYPE_ELS);
    // Only the first byte is given; the initialiser zeroes the other 35.
    uint8_t req[36] = {QVT_ELS_RLS};
    // One accept word and six 4-byte counters: 4 + 24 = 28 bytes.
    uint8_t rsp[28] = {0};
    uint32_t rspsz = sizeof rsp;
    st = qvtl_fcpt(qvtl, 0, lpwwn, rpwwn, QVT_FCPT_TIMEOUT_S, QVT_FALSE, FC_CLASS_3, &fchs, req,
                   sizeof req, rsp, &rspsz);
    if (st != QVT_STATUS_OK)
        return st;
    // Anything but a whole LS_ACC carries no counters.
    if (rspsz < sizeof rsp || qvtl_get_be32(rsp) != (uint32_t)QVT_ELS_LS_ACC << 24)
        return QVT_STATUS_FAILED;
    // The counters follow the accept word as big-endian words, in the order of these assignments.
    // Nothing is written to `rls_stats` before the reply has passed the check above.
    rls_stats->lfc = qvtl_get_be32(rsp + 4);
    rls_stats->lsyc = qvtl_get_be32(rsp + 8);
    rls_stats->lsic = qvtl_get_be32(rsp + 12);
    rls_stats->pspec = qvtl_get_be32(rsp + 16);
    rls_stats->itwc = qvtl_get_be32(rsp + 20);
    rls_stats->icc = qvtl_get_be32(rsp + 24);
    // The descriptor is optional and is set only on success.
    if (stats_desc)
        *stats_desc = &qvtl_qvt_rport_remote_link_stats;
    return QVT_STATUS_OK;
}
