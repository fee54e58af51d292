// Network boot settings over the simulator: the default record written on
// an erased adapter, the read-modify-write operations, and where the
// commands go.
#include <gtest/gtest.h>

#include "ops_fixture.h"
#include "qvt_ethboot_records.h"
#include "qvtl_ethboot.h"

namespace {

class EthBoot : public OpsSim {
protected:
    void SetUp() override
    {
        OpsSim::SetUp();
        eth1 = qvtl_adapter_get_ioc_by_str("0000:05:00.3");
        ASSERT_TRUE(eth1);
    }
    size_t writes() const { return sent(QVT_IOCMD_ETHBOOT_CFG).size(); }
    qvtl_t *eth1 = nullptr;
};

TEST_F(EthBoot, PortInHbaModeHasNoNetworkBoot)
{
    qvt_ethboot_cfg_t cfg;
    EXPECT_EQ(qvtl_ethboot_query(fc1, &cfg), QVT_STATUS_CMD_NOTSUPP);
    EXPECT_EQ(qvtl_ethboot_enable(fc1), QVT_STATUS_CMD_NOTSUPP);
    EXPECT_TRUE(sent(QVT_IOCMD_ETHBOOT_QUERY).empty());
    EXPECT_EQ(writes(), 0u);
}

TEST_F(EthBoot, ErasedRecordBecomesTheDefault)
{
    qvt_ethboot_cfg_t cfg;
    memset(&cfg, 0xAB, sizeof cfg);
    ASSERT_EQ(qvtl_ethboot_query(eth0, &cfg), QVT_STATUS_OK);
    EXPECT_EQ(cfg.version, 1);
    EXPECT_EQ(cfg.enable, 0);
    EXPECT_EQ(cfg.vlan, 0);
    EXPECT_EQ(cfg.chksum, 0x0001);
    auto w = sent(QVT_IOCMD_ETHBOOT_CFG);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(u16_at(w[0].payload, 8 + 2), 0x0001);
    // The Ethernet driver's device sees the commands with its type byte.
    EXPECT_EQ(w[0].node, "/dev/rzn");
    EXPECT_EQ(w[0].request, 0xC0104450u);
    EXPECT_EQ(sent(QVT_IOCMD_ETHBOOT_QUERY)[0].request, 0xC0104451u);

    // Now valid: read as it is, and the same VLAN is not written again.
    sim.clear_journal();
    ASSERT_EQ(qvtl_ethboot_query(eth0, &cfg), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_ethboot_vlan(eth0, 0), QVT_STATUS_OK);
    EXPECT_EQ(writes(), 0u);
    // The FCoE function of the port reaches the same record.
    ASSERT_EQ(qvtl_ethboot_vlan(eth0, 300), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_ethboot_query(fcoe0, &cfg), QVT_STATUS_OK);
    EXPECT_EQ(cfg.vlan, 300);
}

TEST_F(EthBoot, RefusedDefaultWriteLeavesTheCallersRecord)
{
    ASSERT_TRUE(qvtsim::force_status(sim.root(), QVT_IOCMD_ETHBOOT_CFG, QVT_STATUS_DEVBUSY));
    qvt_ethboot_cfg_t cfg;
    memset(&cfg, 0xAB, sizeof cfg);
    EXPECT_EQ(qvtl_ethboot_query(eth0, &cfg), QVT_STATUS_DEVBUSY);
    EXPECT_EQ(cfg.version, 0xAB);
}

TEST_F(EthBoot, EnableAndDisableWriteOnlyAChange)
{
    // The second Ethernet function starts with boot on and a VLAN.
    qvt_ethboot_cfg_t cfg;
    ASSERT_EQ(qvtl_ethboot_query(eth1, &cfg), QVT_STATUS_OK);
    EXPECT_EQ(cfg.enable, 1);
    EXPECT_NE(cfg.vlan, 0);
    EXPECT_EQ(qvtl_ethboot_enable(eth1), QVT_STATUS_ETHBOOT_ENABLED);
    EXPECT_EQ(writes(), 0u);

    EXPECT_EQ(qvtl_ethboot_disable(eth1), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_ethboot_disable(eth1), QVT_STATUS_ETHBOOT_DISABLED);
    EXPECT_EQ(writes(), 1u);
    EXPECT_EQ(qvtl_ethboot_enable(eth1), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_ethboot_enable(eth1), QVT_STATUS_ETHBOOT_ENABLED);
    EXPECT_EQ(writes(), 2u);
    ASSERT_EQ(qvtl_ethboot_query(eth1, &cfg), QVT_STATUS_OK);
    EXPECT_EQ(cfg.enable, 1);
    EXPECT_NE(cfg.vlan, 0);  // kept through the rewrites
}

// The simulated driver checks the checksum of a written record.
TEST_F(EthBoot, WriteWithAWrongChecksumIsRefused)
{
    qvtl_cmd<qvt_ioctl_ethboot_t> c;
    c.rec.qvtd_num = (uint16_t)eth1->instance;
    c.rec.cfg.version = 1;
    c.rec.cfg.vlan = 7;
    c.rec.cfg.chksum = 0x0001;
    EXPECT_EQ(qvtl_send(eth1, QVT_IOCMD_ETHBOOT_CFG, c), QVT_STATUS_CHECKSUM_FAIL);
    qvt_ethboot_cfg_t cfg;
    ASSERT_EQ(qvtl_ethboot_query(eth1, &cfg), QVT_STATUS_OK);
    EXPECT_EQ(cfg.enable, 1);
}

}  // namespace
