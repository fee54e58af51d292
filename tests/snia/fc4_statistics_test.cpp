// SCSI-FCP statistics: requests summed over the I-T nexuses of a port,
// megabytes from its port counters.
#include "snia_fixture.h"

namespace snia_test {
namespace {

using SniaFc4Statistics = SniaClient;

TEST_F(SniaFc4Statistics, RequestsSumOverNexusesAndMegabytesAreMillionsOfBytes)
{
    // Counter words count up from the base by word index: 250,000,000 words
    // are 1,000 megabytes of 10^6 bytes.
    lib->on_function("0000:04:00.0",
                     [](Json::Value &fn) { fn["counters"]["port_stats"] = 250000000u; });
    HBA_FC4STATISTICS s;
    memset(&s, 0xAA, sizeof s);
    ASSERT_EQ(hba.GetFC4StatisticsHandler(1, kFc1Port0, 8, &s), HBA_STATUS_OK);
    // Three nexuses (two targets and the remote initiator); per nexus the
    // in-bound word is one below the out-bound one and 37 below the
    // task-management requests.
    EXPECT_GT(s.InputRequests, 0);
    EXPECT_EQ(s.OutputRequests - s.InputRequests, 3);
    EXPECT_EQ(s.ControlRequests - s.InputRequests, 3 * 37);
    EXPECT_EQ(s.InputMegabytes, 1000);
    EXPECT_EQ(s.OutputMegabytes, 1000);

    // An FCoE port without remote ports: no requests, megabytes from its
    // Ethernet byte counters.
    lib->on_function("0000:05:00.1",
                     [](Json::Value &fn) { fn["counters"]["port_stats"] = 5000000u; });
    memset(&s, 0xAA, sizeof s);
    const HBA_WWN cna_port1 = wwn(0x20, 0, 0x0a, 0x7e, 0x51, 0, 2, 1);
    ASSERT_EQ(hba.GetFC4StatisticsHandler(1, cna_port1, 8, &s), HBA_STATUS_OK);
    EXPECT_EQ(s.InputRequests, 0);
    EXPECT_EQ(s.OutputRequests, 0);
    EXPECT_EQ(s.ControlRequests, 0);
    EXPECT_EQ(s.InputMegabytes, 5);
    EXPECT_EQ(s.OutputMegabytes, 5);
}

TEST_F(SniaFc4Statistics, Refusals)
{
    struct Case {
        HBA_WWN port;
        HBA_UINT8 type;
        HBA_STATUS status;
    } cases[] = {
        {kFc1Port0, 5, HBA_STATUS_ERROR_NOT_SUPPORTED},
        {kUnknown, 8, HBA_STATUS_ERROR_ILLEGAL_INDEX},
        {kUnknown, 5, HBA_STATUS_ERROR_NOT_SUPPORTED},
    };
    for (const Case &c : cases) {
        HBA_FC4STATISTICS s;
        memset(&s, 0xAA, sizeof s);
        EXPECT_EQ(hba.GetFC4StatisticsHandler(1, c.port, c.type, &s), c.status);
        EXPECT_EQ(s.InputRequests, (HBA_INT64)0xAAAAAAAAAAAAAAAAull) << "record written";
    }
    // The port counters cannot be read: 1, the record untouched.
    const uint32_t kPortGetStats = 0xC0184337;
    ASSERT_TRUE(qvtsim::force_status(lib->sim().root(), kPortGetStats, 1));
    HBA_FC4STATISTICS s;
    memset(&s, 0xAA, sizeof s);
    EXPECT_EQ(hba.GetFC4StatisticsHandler(1, kFc1Node1, 8, &s), HBA_STATUS_ERROR);
    EXPECT_EQ(s.OutputMegabytes, (HBA_INT64)0xAAAAAAAAAAAAAAAAull) << "record written";
}

}  // namespace
}  // namespace snia_test
