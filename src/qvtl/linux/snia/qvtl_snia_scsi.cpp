// The SCSI pass-through commands of the HBA API (INQUIRY, REPORT LUNS, READ
// CAPACITY) sent to a LUN of a discovered target, in the version-1 form
// (target named alone, local port searched) and the version-2 form (local
// and target port named).
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include "qvtl_fc_frame.h"
#include "qvtl_scsi.h"
#include "qvtl_snia.h"

namespace {

enum class ScsiOp {
    Inquiry,
    ReportLuns,
    ReadCapacity
};

// One command as the caller gave it; sense_size is the caller's variable
// (in: room, out: what the command reported).
struct ScsiRequest {
    ScsiOp op;
    HBA_UINT64 fc_lun;
    uint8_t cdb_byte1;
    uint8_t cdb_byte2;
    void *rsp;
    uint32_t rsp_size;
    void *sense;
    uint32_t *sense_size;
};

// The local FC function and the two port WWNs of a command.
struct ScsiPath {
    qvtl_t *fc;
    wwn_t lpwwn;
    wwn_t rpwwn;
};

lun_t wire_lun(HBA_UINT64 fc_lun)
{
    lun_t lun;
    static_assert(sizeof lun == sizeof fc_lun, "an FCP LUN is 8 bytes");
    memcpy(&lun, &fc_lun, sizeof lun);
    return lun;
}

// REPORT LUNS reads the whole list into a buffer of its own; the caller
// gets the reply (header and entries, never more than were read) cut to its
// size.
qvt_status_t send_report_luns(const ScsiPath &path, const ScsiRequest &req, scsi_cdb_t *cdb,
                              uint8_t *scsi_status)
{
    void *list = nullptr;
    uint32_t list_size = 0;
    const lun_t lun0 = {};
    qvt_status_t st =
        qvtl_scsi_reportluns_sized(path.fc, 0, path.lpwwn, path.rpwwn, lun0, cdb, &list, &list_size,
                                   scsi_status, req.sense, req.sense_size);
    if (st == QVT_STATUS_OK && list && list_size >= 8) {
        const uint8_t *bytes = static_cast<const uint8_t *>(list);
        const uint64_t listed = 8ull + qvtl_get_be32(bytes);
        const uint64_t n = std::min<uint64_t>({listed, list_size, req.rsp_size});
        memcpy(req.rsp, list, (size_t)n);
    }
    free(list);
    return st;
}

// Sends the request on virtual fabric 0 with a CDB of zeros but the fields
// the command sets. Returns the adapter-access status; `*scsi_status` is
// written only when the command completed.
qvt_status_t send(const ScsiPath &path, const ScsiRequest &req, uint8_t *scsi_status)
{
    scsi_cdb_t cdb;
    memset(&cdb, 0, sizeof cdb);
    const lun_t lun = wire_lun(req.fc_lun);
    switch (req.op) {
    case ScsiOp::Inquiry:
        cdb.scsi_cdb[1] = req.cdb_byte1;
        cdb.scsi_cdb[2] = req.cdb_byte2;
        return qvtl_scsi_inquiry(path.fc, 0, path.lpwwn, path.rpwwn, lun, &cdb, 0, req.rsp,
                                 req.rsp_size, scsi_status, req.sense, req.sense_size);
    case ScsiOp::ReadCapacity:
        return qvtl_scsi_readcapacity(path.fc, 0, path.lpwwn, path.rpwwn, lun, &cdb, 0, req.rsp,
                                      req.rsp_size, scsi_status, req.sense, req.sense_size);
    case ScsiOp::ReportLuns:
        return send_report_luns(path, req, &cdb, scsi_status);
    }
    return QVT_STATUS_EINVAL;
}

// Sense bytes 12 and 13 (additional sense code and qualifier), 0 where
// the caller's buffer is shorter.
void print_asc_ascq(const ScsiRequest &req, uint32_t room)
{
    const uint8_t *sense = static_cast<const uint8_t *>(req.sense);
    fprintf(stderr, "\tASC = %02x and ASCQ = %02x\n", room > 12 ? sense[12] : 0,
            room > 13 ? sense[13] : 0);
}

// The status lines of a command (see the messages of each function).
struct ScsiMessages {
    const char *failed;       // one %d: the adapter-access status
    const char *scsi_status;  // one %x: the SCSI status byte
    bool with_asc_ascq;
};

const ScsiMessages kVersion2Messages = {"status is %d \n", "scsi status is %x \n", false};

// Sends the request and turns its outcome into an HBA status: 1 when the
// command fails, 9 for any SCSI status but GOOD, else 0. `*status_out`
// (when given) gets the SCSI status byte of a completed command.
HBA_STATUS run(const ScsiPath &path, const ScsiRequest &req, const ScsiMessages &messages,
               HBA_UINT8 *status_out)
{
    if (!req.rsp || !req.sense || !req.sense_size)
        return HBA_STATUS_ERROR_ARG;
    const uint32_t sense_room = *req.sense_size;
    uint8_t scsi_status = 0;
    qvt_status_t st = send(path, req, &scsi_status);
    if (st != QVT_STATUS_OK) {
        fprintf(stderr, messages.failed, (int)st);
        return HBA_STATUS_ERROR;
    }
    if (status_out)
        *status_out = scsi_status;
    if (scsi_status != 0) {
        fprintf(stderr, messages.scsi_status, (unsigned)scsi_status);
        if (messages.with_asc_ascq)
            print_asc_ascq(req, std::min(sense_room, *req.sense_size));
        return HBA_STATUS_SCSI_CHECK_CONDITION;
    }
    return HBA_STATUS_OK;
}

// Version 1: the local port is the FC function of the adapter that sees
// the target, with that function's own port WWN.
HBA_STATUS run_v1(HBA_HANDLE handle, const HBA_WWN &port_wwn, ScsiRequest req, uint32_t sense_size,
                  const ScsiMessages &messages)
{
    qvtl_t *fc = qvtl_get_lport_for_rport(handle, port_wwn);
    if (!fc)
        return HBA_STATUS_ERROR_INVALID_HANDLE;
    req.sense_size = &sense_size;
    return run({fc, fc->pwwn, qvtl_snia_wwn(port_wwn)}, req, messages, nullptr);
}

// Version 2: the local port is the one named; the sizes are the caller's
// variables.
HBA_STATUS run_v2(const HBA_WWN &hba_port_wwn, const HBA_WWN &discovered_wwn, ScsiRequest req,
                  const HBA_UINT32 *rsp_size, HBA_UINT8 *scsi_status)
{
    qvtl_snia_port_ref ref = qvtl_snia_port_by_wwn(hba_port_wwn);
    if (HBA_STATUS st = ref.check(rsp_size, scsi_status))
        return st;
    req.rsp_size = *rsp_size;
    return run({ref.fc, qvtl_snia_wwn(hba_port_wwn), qvtl_snia_wwn(discovered_wwn)}, req,
               kVersion2Messages, scsi_status);
}

}  // namespace

HBA_STATUS qvtl_send_scsi_inquiry(HBA_HANDLE handle, const HBA_WWN &port_wwn, HBA_UINT64 fc_lun,
                                  HBA_UINT8 evpd, HBA_UINT32 page_code, void *rsp,
                                  HBA_UINT32 rsp_size, void *sense, HBA_UINT32 sense_size)
{
    static const ScsiMessages messages = {" qvtl_scsi_cmnd in inquiry status is %d \n",
                                          "scsi status is %x \n", false};
    ScsiRequest req = {ScsiOp::Inquiry, fc_lun, evpd,   (uint8_t)(page_code & 0xFF), rsp,
                       rsp_size,        sense,  nullptr};
    return run_v1(handle, port_wwn, req, sense_size, messages);
}

HBA_STATUS qvtl_send_report_luns(HBA_HANDLE handle, const HBA_WWN &port_wwn, void *rsp,
                                 HBA_UINT32 rsp_size, void *sense, HBA_UINT32 sense_size)
{
    static const ScsiMessages messages = {"qvtl_scsi_cmnd in report lun status is %d \n",
                                          "report lun scsi status is %x \n", true};
    ScsiRequest req = {ScsiOp::ReportLuns, 0, 0, 0, rsp, rsp_size, sense, nullptr};
    return run_v1(handle, port_wwn, req, sense_size, messages);
}

HBA_STATUS qvtl_send_read_capacity(HBA_HANDLE handle, const HBA_WWN &port_wwn, HBA_UINT64 fc_lun,
                                   void *rsp, HBA_UINT32 rsp_size, void *sense,
                                   HBA_UINT32 sense_size)
{
    static const ScsiMessages messages = {"status is %d \n", "scsi status is %x \n", false};
    ScsiRequest req = {ScsiOp::ReadCapacity, fc_lun, 0, 0, rsp, rsp_size, sense, nullptr};
    return run_v1(handle, port_wwn, req, sense_size, messages);
}

HBA_STATUS qvtl_scsi_inquiry_v2(const HBA_WWN &hba_port_wwn, const HBA_WWN &discovered_wwn,
                                HBA_UINT64 fc_lun, HBA_UINT8 cdb_byte1, HBA_UINT8 cdb_byte2,
                                void *rsp, HBA_UINT32 *rsp_size, HBA_UINT8 *scsi_status,
                                void *sense, HBA_UINT32 *sense_size)
{
    ScsiRequest req = {ScsiOp::Inquiry, fc_lun, cdb_byte1, cdb_byte2, rsp, 0, sense, sense_size};
    return run_v2(hba_port_wwn, discovered_wwn, req, rsp_size, scsi_status);
}

HBA_STATUS qvtl_scsi_report_luns_v2(const HBA_WWN &hba_port_wwn, const HBA_WWN &discovered_wwn,
                                    void *rsp, HBA_UINT32 *rsp_size, HBA_UINT8 *scsi_status,
                                    void *sense, HBA_UINT32 *sense_size)
{
    ScsiRequest req = {ScsiOp::ReportLuns, 0, 0, 0, rsp, 0, sense, sense_size};
    return run_v2(hba_port_wwn, discovered_wwn, req, rsp_size, scsi_status);
}

HBA_STATUS qvtl_scsi_read_capacity_v2(const HBA_WWN &hba_port_wwn, const HBA_WWN &discovered_wwn,
                                      HBA_UINT64 fc_lun, void *rsp, HBA_UINT32 *rsp_size,
                                      HBA_UINT8 *scsi_status, void *sense, HBA_UINT32 *sense_size)
{
    ScsiRequest req = {ScsiOp::ReadCapacity, fc_lun, 0, 0, rsp, 0, sense, sense_size};
    return run_v2(hba_port_wwn, discovered_wwn, req, rsp_size, scsi_status);
}
