// Bandwidth texts and the card table's device-id rule.
#include <gtest/gtest.h>

#include <string>

#include "qvt_ids.h"
#include "qvtl_pcifn.h"

namespace {

// Tables of accepted and refused texts go through qvtl_convert_bw, and each case checks the status
// together with the result. The result is preset to 999 or 77, so a missing or unwanted write
// shows. The last test reads the card table instead and needs no conversion.
TEST(ConvertBw, TextsTurnIntoHundredsOfMegabits)
{
    // One unit is 100 megabits: 2.5G gives 25 and a bare 700 counts as megabits and gives 7.
    // Percentages pass through unchanged, as 100% equals the 100 units of 10G.
    const struct {
        std::string text;
        uint32_t units;
    } ok[] = {
        {"10G", 100},   {"2.5G", 25},
        {"2.3G", 23},   {"0.3G", 3},
        {"500M", 5},    {"50%", 50},
        {"700", 7},     {"0%", 0},
        {"100%", 100},  {"1." + std::string(100, '0') + "G", 10},
        {"0010G", 100},
    };
    for (const auto &c : ok) {
        uint32_t out = 999;
        EXPECT_EQ(qvtl_convert_bw(nullptr, c.text.c_str(), &out), QVT_STATUS_OK) << c.text;
        EXPECT_EQ(out, c.units) << c.text;
    }
}

TEST(ConvertBw, OtherTextsAreRefusedAndLeaveTheResult)
{
    // 150M would be 1.5 units and 1.05G 10.5, so neither is whole; 11G would be 110, above the
    // limit of 100.
    const std::string bad[] = {
        "150M",
        "1.5M",
        "12.5%",
        "1.05G",
        "11G",
        "101%",
        "2.G",
        "",
        "G",
        "%",
        "1a",
        "1..5G",
        "99999999999999999999",              // 20 digits: bounded, no overflow
        "18446744073709551617M",             // past 64 bits
        "1." + std::string(101, '0') + "G",  // more decimals than gigabits allow
    };
    for (const std::string &t : bad) {
        uint32_t out = 77;
        EXPECT_EQ(qvtl_convert_bw(nullptr, t.c_str(), &out), QVT_STATUS_INVALID_BW) << t;
        EXPECT_EQ(out, 77u) << t;
    }
    uint32_t out = 77;
    // A null text has its own status, unlike the empty text above.
    EXPECT_EQ(qvtl_convert_bw(nullptr, nullptr, &out), QVT_STATUS_FAILED);
}

// A2 functions 1 have no IOC information and would stop discovery: only
// single-port models carry A2.
TEST(CardTable, OnlySinglePortModelsCarryDeviceIdA2)
{
    for (const qvt_card_model_t &m : QVT_CARD_MODELS) {
        if (m.fc_device_id == QVT_PCI_DEVICE_ID_A2 || m.eth_device_id == QVT_PCI_DEVICE_ID_A2) {
            EXPECT_EQ(m.num_ports, 1u) << m.model;
        }
    }
    // The loop would also pass if no model carried A2, so the expected ids are named here.
    EXPECT_EQ(qvt_card_model_find(QVT_CARD_TYPE_7081)->fc_device_id, QVT_PCI_DEVICE_ID_A2);
    EXPECT_EQ(qvt_card_model_find(QVT_CARD_TYPE_7082)->fc_device_id, QVT_PCI_DEVICE_ID_A1);
    EXPECT_EQ(qvt_card_model_find(QVT_CARD_TYPE_7088)->fc_device_id, QVT_PCI_DEVICE_ID_A1);
}

}  // namespace
