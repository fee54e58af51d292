// FC frame headers and big-endian fields.
#include "qvtl_fc_frame.h"

#include <cstring>

void qvtl_fc_frame_header(uint8_t h[24], uint8_t r_ctl, uint32_t d_id, uint32_t s_id, uint8_t type)
{
    memset(h, 0, 24);
    h[0] = r_ctl;
    memcpy(h + 1, &d_id, 3);  // address bytes in wire order, first byte lowest
    memcpy(h + 5, &s_id, 3);
    h[8] = type;
    h[9] = 0x29;
    h[18] = 0xFF;
    h[19] = 0xFF;
}

uint32_t qvtl_fc_wire_address(uint32_t addr)
{
    // Address 0x010203 becomes the bytes 01 02 03 00, so the three-byte copies in
    // qvtl_fc_frame_header pick up exactly the address. Bits above the low 24 are dropped.
    const uint8_t b[4] = {(uint8_t)(addr >> 16), (uint8_t)(addr >> 8), (uint8_t)addr, 0};
    uint32_t out;
    memcpy(&out, b, 4);
    return out;
}

uint32_t qvtl_get_be32(const uint8_t *p)
{
    // Widening before the shift keeps a first byte of 0x80 or more out of the sign bit of int.
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}

void qvtl_put_be32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (24 - 8 * i));
}

void qvtl_put_be16(uint8_t *p, uint16_t v)
{
    p[0] = (uint8_t)(v >> 8);
    p[1] = (uint8_t)v;
}
