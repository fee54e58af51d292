// Port enable state over the simulator: the read shows the write, a
// converged port counts as up while either of its functions is, and bad or
// unknown index texts send nothing.
#include "AgtLibPort.hpp"
#include "AgtLibLookup.h"
#include "SimFixture.h"
#include "qvtl.h"
#include "qvt_port_records.h"

namespace {

using PortState = AgentSim;

const char *const kFcPort = "20:00:0A:7E:51:00:01:01";
const char *const kFcoePort = "20:00:0A:7E:51:00:02:00";
const char *const kEthMac = "0A:7E:51:00:02:20";

TEST_F(PortState, ReadShowsWrite)
{
    EXPECT_TRUE(hba_getPortState(kFcPort));
    EXPECT_EQ(hba_setPortState(kFcPort, false), 0);
    EXPECT_FALSE(hba_getPortState(kFcPort));
    EXPECT_EQ(hba_setPortState(kFcPort, true), 0);
    EXPECT_TRUE(hba_getPortState(kFcPort));
}

// Ethernet up and FCoE down (the FCoE function's own link) still reads as
// enabled through the port's MAC; through the FCoE port WWN alone it reads
// as disabled. Disabling the port itself takes both functions down.
TEST_F(PortState, ConvergedPortIsUpWhileEitherFunctionIs)
{
    qvtl_t *fcoe = get_qvtl_handler_by_pwwn(kFcoePort);
    ASSERT_NE(fcoe, nullptr);
    ASSERT_EQ(qvtl_fcoe_port_disable(fcoe), QVT_STATUS_OK);
    EXPECT_FALSE(hba_getPortState(kFcoePort));
    EXPECT_TRUE(hba_getPortState(kEthMac));

    ASSERT_EQ(hba_setPortState(kEthMac, false), 0);
    EXPECT_FALSE(hba_getPortState(kEthMac));
    ASSERT_EQ(hba_setPortState(kEthMac, true), 0);
    EXPECT_TRUE(hba_getPortState(kEthMac));
    EXPECT_TRUE(hba_getPortState(kFcoePort));
}

TEST_F(PortState, BadOrUnknownIndexSendsNothing)
{
    root->clear_journal();
    const struct {
        const char *index;
        int setResult;
    } rows[] = {
        {nullptr, -1},
        {"not a wwn", -1},
        {"0A:7E:51:00:02:2G", -1},  // 17 characters: read as a MAC
        {"20:00:0A:7E:51:99:99:99", -4},
        {"0A:7E:51:99:99:99", -4},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.index ? r.index : "null");
        EXPECT_FALSE(hba_getPortState(r.index));
        EXPECT_EQ(hba_setPortState(r.index, false), r.setResult);
    }
    for (const qvtsim::JournalEntry &e : root->journal()) {
        EXPECT_NE(e.code, QVT_IOCMD_PORT_DISABLE);
        EXPECT_NE(e.code, QVT_IOCMD_FCOE_PORT_DISABLE);
    }
}

TEST_F(PortState, FailedQueryReadsAsDisabled)
{
    ASSERT_TRUE(qvtsim::force_status(root->root(), QVT_IOCMD_PORT_GET_ATTR, QVT_STATUS_FAILED));
    EXPECT_FALSE(hba_getPortState(kFcPort));
}

}  // namespace
