// The general SCSI command: nexus check, generic-node choice, the SG_IO
// request and the LUN-mask filter of REPORT LUNS replies.
#include <stdlib.h>
#include <string.h>

#include "qvtl_fcpim.h"
#include "qvtl_fcpt.h"
#include "qvtl_lport.h"
#include "qvtl_passthru_call.h"
#include "qvtl_fc_frame.h"
#include "qvtl_scsi.h"

namespace {

bool lun_is_zero(const uint8_t *lun)
{
    static const uint8_t zero[8] = {0};
    return memcmp(lun, zero, 8) == 0;
}

// Whether an active mask entry of the nexus allows `lun`.
bool mask_allows(const qvt_lunmask_cfg_t &mask, wwn_t lpwwn, wwn_t rpwwn, const uint8_t *lun)
{
    for (const qvt_lun_mask_t &e : mask.lun_list)
        if (e.state == 1 && memcmp(e.lun.lun, lun, 8) == 0 && e.lp_wwn == lpwwn &&
            e.rp_wwn == rpwwn)
            return true;
    return false;
}

// Rewrites a REPORT LUNS reply in `buf` (`iosz` bytes) to LUN 0 and the LUNs
// the mask allows, in list order. Returns 1 when it rewrote the data, 0 when
// it left it as the device sent it: a buffer too small for a header or for
// the whole list, masking off or unreadable, no memory.
int qvtl_scsi_lm_modify_rpl_payload(qvtl_t *qvtl, wwn_t lpwwn, wwn_t rpwwn, uint8_t *buf,
                                    uint32_t iosz)
{
    // Below a header the room computation would wrap and the rewrite overrun.
    if (!buf || iosz < QVT_RPL_HEADER_BYTES)
        return 0;
    uint32_t n = qvtl_get_be32(buf) / QVT_RPL_LUN_BYTES;
    if ((iosz - QVT_RPL_HEADER_BYTES) / QVT_RPL_LUN_BYTES < n)
        return 0;
    qvt_ioctl_fcpim_lunmask_query_t query;
    memset(&query, 0, sizeof query);
    if (qvtl_fcpim_lunmask_query(qvtl, &query) != QVT_STATUS_OK || query.lun_mask.status != 1)
        return 0;
    auto *out = static_cast<uint8_t *>(calloc(1, iosz));
    if (!out)
        return 0;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; i++) {
        const uint8_t *lun = buf + QVT_RPL_HEADER_BYTES + (size_t)i * QVT_RPL_LUN_BYTES;
        if (lun_is_zero(lun) || mask_allows(query.lun_mask, lpwwn, rpwwn, lun))
            memcpy(out + QVT_RPL_HEADER_BYTES + (size_t)kept++ * QVT_RPL_LUN_BYTES, lun,
                   QVT_RPL_LUN_BYTES);
    }
    qvtl_put_be32(out, kept * QVT_RPL_LUN_BYTES);
    memcpy(buf, out, iosz);
    free(out);
    return 1;
}

}  // namespace

uint32_t qvtl_os_lun_number(lun_t lun)
{
    return ((uint32_t)lun.lun[0] << 8) | lun.lun[1];
}

qvt_status_t qvtl_prep_scsi_passthru_sg(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn,
                                        lun_t lun, bool any_lun_node)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvt_itnim_attr_t attr;
    memset(&attr, 0, sizeof attr);
    qvt_status_t st = qvtl_itnim_get_attr(qvtl, vf_id, lpwwn, rpwwn, &attr);
    if (st != QVT_STATUS_OK)
        return st;
    if (attr.state != QVT_ITNIM_ONLINE)
        return QVT_STATUS_NO_FCPIM_NEXUS;
    uint32_t host = 0, bus = 0, target = 0;
    st = qvtl_rport_get_scsi_address(qvtl, vf_id, lpwwn, rpwwn, &host, &bus, &target);
    if (st != QVT_STATUS_OK)
        return st;
    char path[300];
    st = qvtl_get_rport_lun_sg((int)host, (int)bus, (int)target, (int)qvtl_os_lun_number(lun),
                               any_lun_node, path, sizeof path);
    if (st != QVT_STATUS_OK)
        return st;
    return qvtl_open_passthru_node(qvtl, path);
}

qvt_status_t qvtl_scsi_cmnd(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn, lun_t lun,
                            scsi_cdb_t *cdb, int write, void *iobuf, uint32_t iosz,
                            uint8_t *scsi_status, void *snsbuf, uint32_t *snssz)
{
    if (!qvtl || !cdb || !scsi_status || !snssz)
        return QVT_STATUS_EINVAL;
    uint8_t opcode = cdb->scsi_cdb[0];
    // REPORT LUNS lists the same LUNs on every LUN of a target, so another
    // LUN's node may carry it; any other command runs on its own LUN only.
    bool report_luns = opcode == QVT_SCSI_OP_REPORT_LUNS;
    qvtl_passthru_call<qvt_ioctl_scsi_t> pt(qvtl);
    qvt_status_t st = qvtl_prep_scsi_passthru_sg(&pt.call, vf_id, lpwwn, rpwwn, lun, report_luns);
    if (st == QVT_STATUS_OK)
        st = pt.new_record(vf_id, lpwwn);
    if (st != QVT_STATUS_OK)
        return st;
    qvt_ioctl_scsi_t &rec = pt.rec();
    rec.rpwwn = rpwwn;
    rec.lun = lun;
    rec.cdb = *cdb;
    rec.write = write;
    rec.iosz = iosz;
    rec.snssz = *snssz;
    rec.iobuf_ptr = (uint64_t)(uintptr_t)iobuf;
    rec.snsbuf_pt = (uint64_t)(uintptr_t)snsbuf;
    // The transport closes the node only after a completed request; the
    // call closes it in every case.
    st = pt.send(QVT_IOCMD_SCSI_PASSTHRU);
    if (st != QVT_STATUS_OK)
        return st;
    if (report_luns && rec.scsi_status == QVT_SCSI_STATUS_GOOD)
        qvtl_scsi_lm_modify_rpl_payload(qvtl, lpwwn, rpwwn, static_cast<uint8_t *>(iobuf), iosz);
    *snssz = rec.snssz;
    *scsi_status = rec.scsi_status;
    return (qvt_status_t)rec.status;
}
