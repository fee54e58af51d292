#ifndef QVTL_FC_FRAME_H
#define QVTL_FC_FRAME_H

// Pieces of the FC frames the library builds and reads itself: the frame
// header of a request and big-endian fields.

#include <cstdint>

// Zeroes the 24-byte header `h` and fills one request: R_CTL, D_ID, S_ID,
// TYPE, F_CTL 29 00 00 (first and end sequence, sequence initiative) and
// RX_ID FF FF. Both addresses are as the driver holds them: wire order in
// their low three bytes (qvtl_fc_wire_address gives that of a well-known
// address).
void qvtl_fc_frame_header(uint8_t h[24], uint8_t r_ctl, uint32_t d_id, uint32_t s_id, uint8_t type);

// The driver's form of the address 0xDDAAPP (domain, area, port).
uint32_t qvtl_fc_wire_address(uint32_t addr);

uint32_t qvtl_get_be32(const uint8_t *p);
void qvtl_put_be32(uint8_t *p, uint32_t v);
void qvtl_put_be16(uint8_t *p, uint16_t v);

#endif  // QVTL_FC_FRAME_H
