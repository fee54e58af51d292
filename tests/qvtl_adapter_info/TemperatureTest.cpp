/*
 * Checks the conversion of raw sensor words to degrees Celsius for junction and board
 * temperatures.
 */
#include <gtest/gtest.h>

#include "qvt_ids.h"
#include "qvtl_diag.h"

namespace {

TEST(Temperature, JunctionByDeviceGroup)
{
    struct {
        uint16_t raw;
        uint16_t device;
        double celsius;
    } cases[] = {
        {0x0400, QVT_PCI_DEVICE_ID_B1, -277.3},  // bit 10 is not part of the reading
        {0x0400, QVT_PCI_DEVICE_ID_C1, -315.850429},
        {0x0400, QVT_PCI_DEVICE_ID_A1, -77.209},
        {512, QVT_PCI_DEVICE_ID_C2, 112.250691},
        {512, QVT_PCI_DEVICE_ID_B2, -0.00007 * 512 * 512 + 0.7981 * 512 - 277.3},
        {0x03FF, 0x1234, 0.2196 * 1023 - 77.209},
    };
    for (auto &c : cases)
        EXPECT_NEAR(qvtl_diag_junc_temp(c.raw, c.device), c.celsius, 1e-6)
            << c.raw << " " << c.device;
}

TEST(Temperature, BoardIsSignedHalfDegrees)
{
    EXPECT_DOUBLE_EQ(qvtl_diag_brd_temp(0x1900), 25.0);
    EXPECT_DOUBLE_EQ(qvtl_diag_brd_temp(0xFF80), -0.5);
    EXPECT_DOUBLE_EQ(qvtl_diag_brd_temp(0x007F), 0.0);
    // As a signed word this is -129; rounding down to a multiple of 128 gives -256, or -1.0
    // degrees.
    EXPECT_DOUBLE_EQ(qvtl_diag_brd_temp(0xFF7F), -1.0);
}

}  // namespace
