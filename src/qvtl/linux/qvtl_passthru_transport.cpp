// SCSI and FC frame pass-through on the descriptors the pass-through
// callers open (sg_fd).
#include <errno.h>
#include <linux/bsg.h>
#include <scsi/sg.h>
#include <string.h>

#include "qvtl_fc_bsg.h"
#include "qvtl_platform.h"
#include "qvtl_special_servers.h"
#include "qvtl_status.h"

// Carries SCSI commands and FC frames to the kernel on the handle's sg_fd. SCSI goes out as SG_IO
// with a version 3 header. FC frames go either as the driver's own ioctl with the caller's record,
// or on a bsg node as SG_IO with a version 4 header. For the latter, qvtl_fcpt_send lays the
// record out as bytes, qvtl_fill_fcpt_bsg_rqst makes a request that points to them, and status and
// length are copied back. A successful SCSI command closes sg_fd here; in the other cases the
// descriptor is left to the caller.
#define QVT_SG_TIMEOUT_MS 30000u

namespace {

qvt_status_t errno_status(int err)
{
    return (qvt_status_t)qvtl_get_status(err);
}

// Stores in host byte order; memcpy because `p` need not be aligned.
void put32(uint8_t *p, uint32_t v)
{
    memcpy(p, &v, 4);
}
void put64(uint8_t *p, uint64_t v)
{
    memcpy(p, &v, 8);
}

// The three CT preamble words from the first 12 bytes of the request.
void ct_preamble(const uint8_t *b, uint32_t w[3])
{
    // Byte 0 goes on top and bytes 1 to 3 follow in reverse: 01 02 03 04 gives 0x01040302. The
    // next word is plain big-endian: 05 06 07 08 gives 0x05060708.
    w[0] = ((uint32_t)b[0] << 24) | (uint32_t)b[1] | ((uint32_t)b[2] << 8) | ((uint32_t)b[3] << 16);
    w[1] = ((uint32_t)b[4] << 24) | ((uint32_t)b[5] << 16) | ((uint32_t)b[6] << 8) | (uint32_t)b[7];
    // Each half is little-endian, the first pair on top: 09 0A 0B 0C gives 0x0A090C0B.
    w[2] = (((uint32_t)b[8] | ((uint32_t)b[9] << 8)) << 16) |
           ((uint32_t)b[10] | ((uint32_t)b[11] << 8));
}

bool writes_to_device(uint8_t opcode)
{
    return opcode == 0x0A || opcode == 0x10 || opcode == 0x2A || opcode == 0x8A || opcode == 0xAA;
}

}  // namespace

void qvtl_construct_sg_io_v3_hdr(struct sg_io_hdr *hdr, qvt_ioctl_scsi_t *rec)
{
    memset(hdr, 0, sizeof *hdr);
    hdr->interface_id = 'S';
    // The opcode is the first CDB byte; one not listed in writes_to_device gets the two-way
    // direction, even if it moves no data.
    hdr->dxfer_direction =
        writes_to_device(rec->cdb.scsi_cdb[0]) ? SG_DXFER_TO_DEV : SG_DXFER_TO_FROM_DEV;
    // Fixed, so a shorter command is passed with its trailing CDB bytes.
    hdr->cmd_len = 16;
    hdr->cmdp = rec->cdb.scsi_cdb;
    hdr->dxfer_len = rec->iosz;
    hdr->dxferp = reinterpret_cast<void *>((uintptr_t)rec->iobuf_ptr);
    // The header's sense length is 8 bits: a larger buffer offers its first
    // 255 bytes (its low byte alone would offer 0 bytes for 256).
    hdr->mx_sb_len = (unsigned char)(rec->snssz < 0xFF ? rec->snssz : 0xFF);
    hdr->sbp = reinterpret_cast<unsigned char *>((uintptr_t)rec->snsbuf_pt);
    hdr->timeout = QVT_SG_TIMEOUT_MS;
    hdr->flags = 0;
}

qvt_status_t qvtl_scsi_sg_io(qvtl_t *qvtl, qvtl_args_t *args)
{
    auto *rec = reinterpret_cast<qvt_ioctl_scsi_t *>(args);
    struct sg_io_hdr hdr;
    qvtl_construct_sg_io_v3_hdr(&hdr, rec);
    if (qvtl_pf_ioctl(qvtl->sg_fd, SG_IO, &hdr) < 0)
        return errno_status(errno);  // the caller closes sg_fd
    // Only host and driver errors set status; the device's own answer is kept apart. A device
    // status of 2 alone gives status 0 and scsi_status 2, and the function still returns OK.
    rec->status = (hdr.host_status || hdr.driver_status) ? 1 : 0;
    rec->scsi_status = hdr.status;
    qvtl_pf_close(qvtl->sg_fd);
    // Tells the owner of the handle that the descriptor is gone, so that it is not closed twice.
    qvtl->sg_fd = -1;
    return QVT_STATUS_OK;
}

qvt_status_t qvtl_fill_fcpt_bsg_rqst(uint8_t req[32], const qvt_ioctl_fcpt_t *fcpt,
                                     const uint8_t *bsg_rec)
{
    memset(req, 0, QVT_FC_BSG_REQUEST_LEN);
    uint8_t type = fcpt->fchs.bytes[QVT_FCHS_TYPE_OFFSET];
    // A destination WWN selects the remote-port messages. Without one the host messages are used,
    // and they need the D_ID from the frame header.
    bool to_port = fcpt->dpwwn != 0;
    uint32_t pre[3] = {0, 0, 0};
    if (type == QVT_FC_TYPE_CT) {
        if (!fcpt->reqbuf_ptr || fcpt->reqsz < 12)
            return QVT_STATUS_FAILED;  // no CT preamble to read
        ct_preamble(reinterpret_cast<const uint8_t *>((uintptr_t)fcpt->reqbuf_ptr), pre);
    }
    if (type == QVT_FC_TYPE_ELS) {
        put32(req, to_port ? QVT_FC_BSG_RPT_ELS : QVT_FC_BSG_HST_ELS_NOLOGIN);
        if (!to_port)
            memcpy(req + 5, fcpt->fchs.bytes + 1, 3);  // D_ID
    } else if (type == QVT_FC_TYPE_CT) {
        put32(req, to_port ? QVT_FC_BSG_RPT_CT : QVT_FC_BSG_HST_CT);
        // The host form has the D_ID in bytes 5 to 7, so its three words start at 8 and end at 20,
        // where the record's length goes; the remote-port form starts at 4.
        size_t off = to_port ? 4 : 8;
        if (!to_port)
            memcpy(req + 5, fcpt->fchs.bytes + 1, 3);
        for (int i = 0; i < 3; i++)
            put32(req + off + 4 * i, pre[i]);
    } else {
        return QVT_STATUS_FAILED;
    }
    put32(req + 20, QVT_BSG_FCPT_LEN);
    // Only the address is stored, so `bsg_rec` must outlive the ioctl that uses this request.
    put64(req + 24, (uint64_t)(uintptr_t)bsg_rec);
    return QVT_STATUS_OK;
}

qvt_status_t qvtl_fcpt_send(qvtl_t *qvtl, qvtl_args_t *args, bool bsg)
{
    // Here the driver works on the caller's record itself, so nothing has to be copied back.
    if (!bsg) {
        if (qvtl_pf_ioctl(qvtl->sg_fd, QVT_IOCMD_FC_PASSTHRU, args) < 0)
            return errno_status(errno);
        return QVT_STATUS_OK;
    }
    auto *fcpt = reinterpret_cast<qvt_ioctl_fcpt_t *>(args);
    // Filled at fixed offsets rather than as a struct, so compiler padding cannot shift a field.
    uint8_t rec[QVT_BSG_FCPT_LEN] = {0};
    uint16_t vf_id = fcpt->vf_id;
    memcpy(rec + QVT_BSG_FCPT_OFF_VF_ID, &vf_id, 2);
    put64(rec + QVT_BSG_FCPT_OFF_LPWWN, fcpt->lpwwn);
    put64(rec + QVT_BSG_FCPT_OFF_DPWWN, fcpt->dpwwn);
    put32(rec + QVT_BSG_FCPT_OFF_TSECS, fcpt->tsecs);
    put32(rec + QVT_BSG_FCPT_OFF_CTS, (uint32_t)fcpt->cts);
    put32(rec + QVT_BSG_FCPT_OFF_COS, fcpt->cos);
    memcpy(rec + QVT_BSG_FCPT_OFF_FCHS, fcpt->fchs.bytes, sizeof fcpt->fchs.bytes);

    uint8_t req[QVT_FC_BSG_REQUEST_LEN];
    qvt_status_t st = qvtl_fill_fcpt_bsg_rqst(req, fcpt, rec);
    if (st != QVT_STATUS_OK)
        return st;
    struct sg_io_v4 hdr;
    qvtl_construct_sg_io_v4_hdr(&hdr, req, sizeof req,
                                reinterpret_cast<void *>((uintptr_t)fcpt->reqbuf_ptr), fcpt->reqsz,
                                reinterpret_cast<void *>((uintptr_t)fcpt->rspbuf_ptr), fcpt->rspsz);
    if (qvtl_pf_ioctl(qvtl->sg_fd, SG_IO, &hdr) < 0)
        return errno_status(errno);
    uint32_t status;
    memcpy(&status, rec + QVT_BSG_FCPT_OFF_STATUS, 4);
    fcpt->status = status;
    // The response length: what the buffer could take less what did not arrive.
    uint32_t resid = hdr.din_resid > 0 ? (uint32_t)hdr.din_resid : 0;
    // With room for 256 bytes, a residual of 200 gives 56; one of 256 or more gives 0 instead of
    // wrapping below zero.
    fcpt->rspsz = resid >= fcpt->rspsz ? 0 : fcpt->rspsz - resid;
    return QVT_STATUS_OK;
}
