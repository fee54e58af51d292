// Builders of FC transport bsg requests.
#include "qvtl_fc_bsg.h"

#include <string.h>

#include "qvt_ids.h"

// The 64-bit vendor id sits at offset 4, which is not aligned for it, hence memcpy instead of a
// cast. Values go in host byte order, and the bytes from 16 on stay zero.
void qvtl_fill_fc_bsg_rqst(uint8_t req[QVT_FC_BSG_REQUEST_LEN], uint32_t number)
{
    memset(req, 0, QVT_FC_BSG_REQUEST_LEN);
    uint32_t msgcode = QVT_FC_BSG_HST_VENDOR;
    uint64_t vendor_id = QVT_PCI_VENDOR_ID;
    memcpy(req + QVT_FC_BSG_OFF_MSGCODE, &msgcode, sizeof msgcode);
    memcpy(req + QVT_FC_BSG_OFF_VENDOR_ID, &vendor_id, sizeof vendor_id);
    memcpy(req + QVT_FC_BSG_OFF_VENDOR_CMD, &number, sizeof number);
}

void qvtl_construct_sg_io_v4_hdr(struct sg_io_v4 *hdr, const void *req, uint32_t req_len,
                                 const void *dout, uint32_t dout_len, void *din, uint32_t din_len)
{
    // Fields not set below stay zero, including the response buffer. The header holds only
    // addresses, so the request and data buffers must outlive the call that uses it.
    memset(hdr, 0, sizeof *hdr);
    hdr->guard = 'Q';
    hdr->protocol = BSG_PROTOCOL_SCSI;
    hdr->subprotocol = BSG_SUB_PROTOCOL_SCSI_TRANSPORT;
    hdr->request_len = req_len;
    hdr->request = (uint64_t)(uintptr_t)req;
    hdr->dout_xfer_len = dout_len;
    hdr->dout_xferp = (uint64_t)(uintptr_t)dout;
    hdr->din_xfer_len = din_len;
    hdr->din_xferp = (uint64_t)(uintptr_t)din;
    hdr->timeout = QVT_BSG_TIMEOUT_MS;
}
