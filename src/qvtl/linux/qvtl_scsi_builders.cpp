// The standard SCSI commands built on the general one.
#include <stdlib.h>
#include <string.h>

#include "qvtl_fc_frame.h"
#include "qvtl_scsi.h"

namespace {

// Fills in the command bytes of standard SCSI commands and sends them through qvtl_scsi_cmnd as
// reads. The caller's command block is changed in place and not cleared, so bytes not set here
// keep what the caller put there. The unnamed int parameter is ignored. REPORT LUNS differs from
// the rest: it allocates its own reply buffer, asks once, and asks again with a larger buffer when
// the list did not fit.
void put_be16(uint8_t *p, uint32_t v)
{
    p[0] = (uint8_t)(v >> 8);
    p[1] = (uint8_t)v;
}

// The first REPORT LUNS buffer: a header and 101 LUNs.
const uint32_t kFirstRplBytes = QVT_RPL_HEADER_BYTES + 101 * QVT_RPL_LUN_BYTES;
// LUN numbers are 16 bits: no list is longer than 65536 LUNs.
const uint64_t kMaxRplBytes = QVT_RPL_HEADER_BYTES + 65536ull * QVT_RPL_LUN_BYTES;

}  // namespace

qvt_status_t qvtl_scsi_inquiry(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn, lun_t lun,
                               scsi_cdb_t *cdb, int, void *iobuf, uint32_t iosz,
                               uint8_t *scsi_status, void *snsbuf, uint32_t *snssz)
{
    if (!cdb)
        return QVT_STATUS_EINVAL;
    cdb->scsi_cdb[0] = QVT_SCSI_OP_INQUIRY;
    // Bytes 3 and 4 are the allocation length, high byte first: 96 is stored as 0, 96. Bytes 1 and
    // 2, which select a vital product data page, stay the caller's.
    put_be16(cdb->scsi_cdb + 3, iosz);
    return qvtl_scsi_cmnd(qvtl, vf_id, lpwwn, rpwwn, lun, cdb, 0, iobuf, iosz, scsi_status, snsbuf,
                          snssz);
}

qvt_status_t qvtl_scsi_readcapacity(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn,
                                    lun_t lun, scsi_cdb_t *cdb, int, void *iobuf, uint32_t iosz,
                                    uint8_t *scsi_status, void *snsbuf, uint32_t *snssz)
{
    if (!cdb)
        return QVT_STATUS_EINVAL;
    // This command has no allocation length field, so `iosz` bounds only the transfer.
    cdb->scsi_cdb[0] = QVT_SCSI_OP_READ_CAPACITY;
    return qvtl_scsi_cmnd(qvtl, vf_id, lpwwn, rpwwn, lun, cdb, 0, iobuf, iosz, scsi_status, snsbuf,
                          snssz);
}

qvt_status_t qvtl_scsi_readcapacity16(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn,
                                      lun_t lun, scsi_cdb_t *cdb, int, void *iobuf, uint32_t iosz,
                                      uint8_t *scsi_status, void *snsbuf, uint32_t *snssz)
{
    if (!cdb)
        return QVT_STATUS_EINVAL;
    cdb->scsi_cdb[0] = QVT_SCSI_OP_SERVICE_ACTION_IN16;
    // Opcode and service action together select the command; this overwrites the whole of byte 1.
    cdb->scsi_cdb[1] = QVT_SCSI_SA_READ_CAPACITY16;
    // Bytes 10 to 13 are the allocation length: 32 is stored as 0, 0, 0, 32.
    qvtl_put_be32(cdb->scsi_cdb + 10, iosz);
    return qvtl_scsi_cmnd(qvtl, vf_id, lpwwn, rpwwn, lun, cdb, 0, iobuf, iosz, scsi_status, snsbuf,
                          snssz);
}

qvt_status_t qvtl_scsi_testunitready(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn,
                                     lun_t lun, scsi_cdb_t *cdb, int, void *iobuf, uint32_t iosz,
                                     uint8_t *scsi_status, void *snsbuf, uint32_t *snssz)
{
    if (!cdb)
        return QVT_STATUS_EINVAL;
    // The command moves no data; the device's answer is in `*scsi_status` and the sense buffer.
    cdb->scsi_cdb[0] = QVT_SCSI_OP_TEST_UNIT_READY;
    return qvtl_scsi_cmnd(qvtl, vf_id, lpwwn, rpwwn, lun, cdb, 0, iobuf, iosz, scsi_status, snsbuf,
                          snssz);
}

qvt_status_t qvtl_scsi_read10(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn, lun_t lun,
                              scsi_cdb_t *cdb, int, void *iobuf, uint32_t iosz,
                              uint8_t *scsi_status, void *snsbuf, uint32_t *snssz)
{
    if (!cdb)
        return QVT_STATUS_EINVAL;
    cdb->scsi_cdb[0] = QVT_SCSI_OP_READ10;
    // The start block in bytes 2 to 5 is the caller's. With 512-byte blocks the buffer needs 4096
    // bytes.
    cdb->scsi_cdb[7] = 0;  // transfer length: 8 blocks
    cdb->scsi_cdb[8] = 8;
    return qvtl_scsi_cmnd(qvtl, vf_id, lpwwn, rpwwn, lun, cdb, 0, iobuf, iosz, scsi_status, snsbuf,
                          snssz);
}

// The caller must free `*iobuf` even after a failed command, and `*bufsz` gives its size. On
// EINVAL neither is touched; on ENOMEM they are NULL and 0.
qvt_status_t qvtl_scsi_reportluns_sized(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn,
                                        lun_t lun, scsi_cdb_t *cdb, void **iobuf, uint32_t *bufsz,
                                        uint8_t *scsi_status, void *snsbuf, uint32_t *snssz)
{
    if (!cdb || !iobuf || !bufsz)
        return QVT_STATUS_EINVAL;
    *bufsz = 0;
    *iobuf = calloc(1, kFirstRplBytes);
    if (!*iobuf)
        return QVT_STATUS_ENOMEM;
    *bufsz = kFirstRplBytes;
    cdb->scsi_cdb[0] = QVT_SCSI_OP_REPORT_LUNS;
    // Bytes 6 to 9 are the allocation length and must match the buffer size given to the call.
    qvtl_put_be32(cdb->scsi_cdb + 6, kFirstRplBytes);
    qvt_status_t st = qvtl_scsi_cmnd(qvtl, vf_id, lpwwn, rpwwn, lun, cdb, 0, *iobuf, kFirstRplBytes,
                                     scsi_status, snsbuf, snssz);
    if (st != QVT_STATUS_OK)
        return st;
    // In 64 bits: a list length near 2^32 must not wrap to a small size.
    uint64_t needed =
        QVT_RPL_HEADER_BYTES + (uint64_t)qvtl_get_be32(static_cast<uint8_t *>(*iobuf)) /
                                   QVT_RPL_LUN_BYTES * QVT_RPL_LUN_BYTES;
    // The device reports the full list length even when it cut the data, and the mask filter
    // leaves such a list alone, so the length still shows the room needed. With 8-byte headers and
    // entries, 200 LUNs give 1600 + 8 = 1608 bytes, above the first 816.
    if (needed <= kFirstRplBytes)
        return QVT_STATUS_OK;
    // The length comes from the device, so the cap keeps a wild value from causing a huge
    // allocation.
    if (needed > kMaxRplBytes)
        needed = kMaxRplBytes;
    free(*iobuf);
    *bufsz = 0;
    *iobuf = calloc(1, (size_t)needed);
    if (!*iobuf)
        return QVT_STATUS_ENOMEM;
    *bufsz = (uint32_t)needed;
    qvtl_put_be32(cdb->scsi_cdb + 6, (uint32_t)needed);
    // There is no third try: the list may have grown again, so readers must bound it by `*bufsz`.
    return qvtl_scsi_cmnd(qvtl, vf_id, lpwwn, rpwwn, lun, cdb, 0, *iobuf, (uint32_t)needed,
                          scsi_status, snsbuf, snssz);
}

// The caller frees `*iobuf` but does not learn its size; a caller that walks the list should use
// the sized variant.
qvt_status_t qvtl_scsi_reportluns(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn, lun_t lun,
                                  scsi_cdb_t *cdb, int, void **iobuf, uint32_t,
                                  uint8_t *scsi_status, void *snsbuf, uint32_t *snssz)
{
    uint32_t bufsz = 0;
    return qvtl_scsi_reportluns_sized(qvtl, vf_id, lpwwn, rpwwn, lun, cdb, iobuf, &bufsz,
                                      scsi_status, snsbuf, snssz);
}
