#ifndef QVTL_FC_BSG_H
#define QVTL_FC_BSG_H

// FC transport bsg requests: the 32-byte request (the kernel's
// fc_bsg_request) and the sg_io_v4 header that carries it.

#include <linux/bsg.h>

#include <cstdint>

#define QVT_FC_BSG_REQUEST_LEN 32
#define QVT_FC_BSG_HST_VENDOR 0x800000FFu
#define QVT_FC_BSG_RPT_ELS 0x40000001u
#define QVT_FC_BSG_RPT_CT 0x40000002u
#define QVT_FC_BSG_HST_ELS_NOLOGIN 0x80000003u
#define QVT_FC_BSG_HST_CT 0x80000004u
#define QVT_BSG_TIMEOUT_MS 60000u

// Offsets inside the vendor request.
#define QVT_FC_BSG_OFF_MSGCODE 0
#define QVT_FC_BSG_OFF_VENDOR_ID 4
#define QVT_FC_BSG_OFF_VENDOR_CMD 12

// Fills `req` as a host vendor request carrying the driver number `number`.
void qvtl_fill_fc_bsg_rqst(uint8_t req[QVT_FC_BSG_REQUEST_LEN], uint32_t number);

// Fills `hdr` for a request of `req_len` bytes at `req` whose data goes out
// from `dout` (dout_len bytes) and comes back into `din` (din_len bytes).
void qvtl_construct_sg_io_v4_hdr(struct sg_io_v4 *hdr, const void *req, uint32_t req_len,
                                 const void *dout, uint32_t dout_len, void *din, uint32_t din_len);

#endif
