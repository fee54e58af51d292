// A remote port's LUNs, from REPORT LUNS on its LUN 0.
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "qvtl_lport.h"
#include "qvtl_fc_frame.h"
#include "qvtl_scsi.h"

// Reads the LUN list of a remote port by sending REPORT LUNS to LUN 0 and copying the entries out.
// `luns` must have room for QVTL_MAX_RPORT_LUNS entries, since `*count` is output only and is not
// read as a capacity. On failure both stay untouched.
qvt_status_t qvtl_fcpim_get_luns(qvtl_t *qvtl, wwn_t lpwwn, wwn_t rpwwn, lun_t *luns,
                                 uint32_t *count)
{
    if (!qvtl || !luns || !count)
        return QVT_STATUS_EINVAL;
    uint32_t host = 0, bus = 0, target = 0;
    // Only the status matters here; the command looks the address up again itself.
    qvt_status_t st = qvtl_rport_get_scsi_address(qvtl, 0, lpwwn, rpwwn, &host, &bus, &target);
    if (st != QVT_STATUS_OK)
        return st;
    lun_t lun0;
    memset(&lun0, 0, sizeof lun0);
    scsi_cdb_t cdb;
    memset(&cdb, 0, sizeof cdb);
    uint8_t sense[256];
    uint32_t snssz = sizeof sense;
    uint8_t scsi_status = 0;
    void *buf = nullptr;
    uint32_t bufsz = 0;
    st = qvtl_scsi_reportluns_sized(qvtl, 0, lpwwn, rpwwn, lun0, &cdb, &buf, &bufsz, &scsi_status,
                                    sense, &snssz);
    // The request can succeed while the device rejects the command, and then the buffer holds no
    // list.
    if (st == QVT_STATUS_OK && scsi_status != QVT_SCSI_STATUS_GOOD)
        st = QVT_STATUS_FAILED;
    if (st == QVT_STATUS_OK && bufsz >= QVT_RPL_HEADER_BYTES) {
        const uint8_t *data = static_cast<const uint8_t *>(buf);
        uint32_t listed = qvtl_get_be32(data) / QVT_RPL_LUN_BYTES;
        // The list may have grown since the buffer was sized: read only
        // what the buffer holds.
        uint32_t n = std::min({listed, (bufsz - QVT_RPL_HEADER_BYTES) / QVT_RPL_LUN_BYTES,
                               (uint32_t)QVTL_MAX_RPORT_LUNS});
        memcpy(luns, data + QVT_RPL_HEADER_BYTES, (size_t)n * QVT_RPL_LUN_BYTES);
        *count = n;
    }
    // Freed on failure too, as the sized call may leave a buffer behind.
    free(buf);
    return st;
}
