// The default transceiver image.
#include "sim_sfp_image.h"

#include <string.h>

#include "qvt_diag_records.h"

namespace qvtsim {

namespace {

const size_t kA2 = offsetof(sfp_mem_t, diag_base);  // A2h byte 0 in the record

// `text` blank-padded into `len` bytes at `at`.
void put_padded(std::vector<uint8_t> &img, size_t at, size_t len, const std::string &text)
{
    memset(&img[at], ' ', len);
    memcpy(&img[at], text.data(), text.size() < len ? text.size() : len);
}

void put_be16(std::vector<uint8_t> &img, size_t at, uint16_t v)
{
    img[at] = (uint8_t)(v >> 8);
    img[at + 1] = (uint8_t)v;
}

// The check byte of SFF-8472: the low 8 bits of the sum of bytes [from, to).
uint8_t check_code(const std::vector<uint8_t> &img, size_t from, size_t to)
{
    unsigned sum = 0;
    for (size_t i = from; i < to; i++)
        sum += img[i];
    return (uint8_t)sum;
}

}  // namespace

std::vector<uint8_t> default_sfp_image(const std::string &serial)
{
    std::vector<uint8_t> img(sizeof(sfp_mem_t), 0);
    // Serial ID (A0h).
    img[0] = 0x03;   // SFP
    img[1] = 0x04;   // serial ID module definition
    img[2] = 0x07;   // LC
    img[7] = 0x40;   // short link length
    img[8] = 0x40;   // shortwave laser without OFC
    img[9] = 0x0C;   // multimode 50 and 62.5 um
    img[10] = 0x54;  // 200, 400 and 800 MB/s
    img[11] = 0x01;  // 8B10B
    img[12] = 85;    // 8.5 GBd
    img[16] = 15;    // 150 m of 50 um
    img[17] = 7;     // 70 m of 62.5 um
    img[19] = 30;    // 300 m of OM3
    put_padded(img, 20, 16, "CALVORA OPTICS");
    img[37] = 0x0A;
    img[38] = 0x7E;
    img[39] = 0x51;
    put_padded(img, 40, 16, "QVSFP-8G-SW");
    put_padded(img, 56, 4, "A1");
    put_be16(img, 60, 850);
    img[63] = check_code(img, 0, 63);
    img[65] = 0x1A;  // Rx_LOS, TX_FAULT, TX_DISABLE
    put_padded(img, 68, 16, serial);
    put_padded(img, 84, 8, "240617");
    img[92] = 0x68;  // monitoring implemented, internally calibrated, average power
    img[94] = 0x03;  // SFF-8472 rev 10.2
    img[95] = check_code(img, 64, 95);

    // Diagnostics (A2h): alarm and warning thresholds (high alarm, low
    // alarm, high warning, low warning) of temperature, voltage, bias, tx
    // and rx power.
    const uint16_t thresholds[] = {
        0x4B00, 0xFB00, 0x4600, 0x0000,  // 75, -5, 70, 0 C
        36000,  30000,  35000,  31000,   // 3.6, 3.0, 3.5, 3.1 V
        6000,   1000,   5500,   1500,    // 12, 2, 11, 3 mA
        10000,  1000,   8000,   2000,    // 1.0, 0.1, 0.8, 0.2 mW
        10000,  300,    8000,   600,     // 1.0, 0.03, 0.8, 0.06 mW
    };
    for (size_t i = 0; i < sizeof thresholds / sizeof thresholds[0]; i++)
        put_be16(img, kA2 + 2 * i, thresholds[i]);
    img[kA2 + 95] = check_code(img, kA2, kA2 + 95);
    put_be16(img, kA2 + 96, 0x1980);  // 25.5 C
    put_be16(img, kA2 + 98, 33000);   // 3.3 V in 100 uV
    put_be16(img, kA2 + 100, 3250);   // 6.5 mA in 2 uA
    put_be16(img, kA2 + 102, 5000);   // 0.5 mW in 0.1 uW
    put_be16(img, kA2 + 104, 4320);   // 0.432 mW
    return img;
}

}  // namespace qvtsim
