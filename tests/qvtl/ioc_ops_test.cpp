// IOC operations over the simulator.
#include <gtest/gtest.h>

#include <cstring>

#include "qvt_ids.h"
#include "qvtl_config.h"
#include "qvtl_discovery.h"
#include "qvtl_ioc.h"
#include "qvtl_port_ioc.h"
#include "qvtl_status.h"
#include "qvtsim_testing.h"
#include "sim_topologies.h"

using qvtsim::SimRoot;

namespace {

// Supplies one handle of each IOC type from the default topology: FC, FCoE on port 1 and Ethernet
// on port 0. The handles are borrowed from the scan results and end with qvtl_adapter_free, so a
// test must not use them after freeing or rescanning.
class IocOps : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can use the three
    // handles without checking them again.
    void SetUp() override
    {
        sim.activate();
        ASSERT_EQ(qvtl_adapter_scan(), 2);
        fc = qvtl_adapter_get_ioc_by_str("0000:04:00.0");
        fcoe = qvtl_adapter_get_ioc_by_str("0000:05:00.1");
        eth = qvtl_adapter_get_ioc_by_str("0000:05:00.2");
        ASSERT_TRUE(fc && fcoe && eth);
    }
    // The simulator is a member of the fixture and is destroyed after this, so the root still
    // exists while the adapters are freed.
    void TearDown() override { qvtl_adapter_free(); }
    SimRoot sim;
    qvtl_t *fc = nullptr, *fcoe = nullptr, *eth = nullptr;
};

TEST_F(IocOps, AttributesAndInformationAreAnswered)
{
    for (qvtl_t *h : {fc, fcoe, eth}) {
        SCOPED_TRACE(h->ioc_hwpath);
        qvt_ioc_attr_t a;
        // Starts from zeros, so the non-empty and non-zero checks below prove that the call filled
        // those fields.
        memset(&a, 0, sizeof a);
        ASSERT_EQ(qvtl_ioc_get_attr(h, &a), QVT_STATUS_OK);
        EXPECT_EQ(a.ioc_type, (uint32_t)h->ioc_type);
        EXPECT_EQ(a.state, (uint32_t)QVT_IOC_OPERATIONAL);
        EXPECT_STREQ(a.adapter_attr.serial_num, h->serialnum);
        EXPECT_STRNE(a.adapter_attr.fw_ver, "");
        EXPECT_STRNE(a.driver_attr.driver_ver, "");
        EXPECT_NE(a.adapter_attr.card_type, 0u);
        EXPECT_NE(a.adapter_attr.mfg_year, 0);
        EXPECT_EQ(a.pci_attr.vendor_id, QVT_PCI_VENDOR_ID);
        EXPECT_NE(a.pci_attr.device_id, 0);
        EXPECT_EQ((int)a.pci_attr.pcifn, h->pcifn_id);
        EXPECT_EQ(a.port_id, h->port_num);

        qvt_ioctl_ioc_info_t info;
        ASSERT_EQ(qvtl_ioc_get_info(h, &info), QVT_STATUS_OK);
        // The path and the instance tie the answer to this handle; the checks after them only ask
        // that the fields are filled.
        EXPECT_STREQ(info.hwpath, h->ioc_hwpath);
        EXPECT_EQ(info.qvtd_num, h->instance);
        EXPECT_NE(info.pvid, 0);
        EXPECT_NE(info.bandwidth, 0u);
        EXPECT_STRNE(info.guid, "");
    }
    qvt_iocfc_attr_t fca;
    ASSERT_EQ(qvtl_iocfc_get_attr(fc, &fca), QVT_STATUS_OK);
    EXPECT_NE(fca.config.fwcfg.num_rports, 0);
    EXPECT_NE(fca.intr_attr.delay, 0);  // the value: on a topology that sets it, below
    // These attributes belong to the FC side, so an Ethernet handle is turned down with FAILED.
    EXPECT_EQ(qvtl_iocfc_get_attr(eth, &fca), QVT_STATUS_FAILED);
}

TEST_F(IocOps, StatisticsComeWithTheirTablesAndAdvance)
{
    const qvtl_stats_t *desc = nullptr;
    qvt_ioc_stats_t s1, s2;
    ASSERT_EQ(qvtl_ioc_get_stats(fc, &desc, &s1), QVT_STATUS_OK);
    // The description table is compared by address: the library hands out its own global table,
    // which the caller must not free.
    EXPECT_EQ(desc, &qvtl_qvt_ioc_drv_stats);
    ASSERT_EQ(qvtl_ioc_get_stats(fc, &desc, &s2), QVT_STATUS_OK);
    EXPECT_NE(s1.drv_stats.mbox_intr, 0u);
    // Nothing but the second query lies between the two samples, so the counter has to advance
    // between them.
    EXPECT_GT(s2.drv_stats.mbox_intr, s1.drv_stats.mbox_intr);
    ASSERT_EQ(qvtl_ioc_reset_stats(fc), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_ioc_get_stats(fc, &desc, &s2), QVT_STATUS_OK);
    // The reading after the reset is compared with the first sample instead of zero, because the
    // counter moves on between calls.
    EXPECT_LT(s2.drv_stats.mbox_intr, s1.drv_stats.mbox_intr);

    qvt_fw_stats_t fw;
    memset(&fw, 0, sizeof fw);
    desc = nullptr;
    ASSERT_EQ(qvtl_ioc_get_fwstats(fcoe, &desc, &fw), QVT_STATUS_OK);
    EXPECT_EQ(desc, &qvtl_qvt_fw_stats);
    // Looking at word 233 as well as word 0 shows that the copy reaches far beyond the start of
    // the block.
    EXPECT_NE(fw.words[0], 0u);
    EXPECT_NE(fw.words[233], 0u);
    EXPECT_EQ(qvtl_ioc_reset_fwstats(fcoe), QVT_STATUS_OK);
}

// A successful rename has to show in three places: the handle, the driver's own information and
// the configuration file. Each is checked separately.
TEST_F(IocOps, SetNameReachesDriverHandleAndStore)
{
    ASSERT_EQ(qvtl_ioc_set_name(fc, "fabric-a"), QVT_STATUS_OK);
    EXPECT_STREQ(qvtl_ioc_get_name(fc), "fabric-a");
    qvt_ioctl_ioc_info_t info;
    ASSERT_EQ(qvtl_ioc_get_info(fc, &info), QVT_STATUS_OK);
    EXPECT_STREQ(info.port_name, "fabric-a");
    EXPECT_NE(sim.read("/etc/qvt.conf").find("qvt0-port-name = \"fabric-a\";\n"),
              std::string::npos);

    ASSERT_EQ(qvtl_ioc_set_name(eth, "lan-0"), QVT_STATUS_OK);
    EXPECT_NE(sim.read("/etc/qvt.conf").find("rzn0-port-name = \"lan-0\";\n"), std::string::npos);

    // Names that would break the file are refused before the driver sees them.
    sim.clear_journal();
    // Values are stored as key = "value"; on one line, so a quote, a semicolon or a newline is
    // refused. The last name has only plain digits but is 64 characters long, which is over the
    // limit.
    for (const char *bad : {"a\"b", "a;b", "line\nbreak",
                            "0123456789012345678901234567890123456789012345678901234567890123"})
        EXPECT_EQ(qvtl_ioc_set_name(fc, bad), QVT_STATUS_EINVAL) << bad;
    // The journal records the calls that reach the driver, so an empty one proves that the names
    // were refused earlier.
    EXPECT_TRUE(sim.journal().empty());

    // A driver refusal leaves handle and file alone.
    ASSERT_TRUE(qvtsim::force_status(sim.root(), QVT_IOCMD_IOC_SET_NAME, QVT_STATUS_DEVBUSY));
    EXPECT_EQ(qvtl_ioc_set_name(fc, "other"), QVT_STATUS_DEVBUSY);
    EXPECT_STREQ(qvtl_ioc_get_name(fc), "fabric-a");
    EXPECT_EQ(sim.read("/etc/qvt.conf").find("other"), std::string::npos);
}

TEST_F(IocOps, FailedRewriteIsReportedAfterTheDriverChange)
{
    ASSERT_TRUE(qvtsim::update_state(sim.root(), [](Json::Value &s) {
        // Rewriting the configuration ends in a rename, so making that step fail leaves the driver
        // call working and breaks only the save.
        s["control"]["fail"]["rename"] = 28;  // ENOSPC
        return true;
    }));
    // The driver is changed before the file, and the change is not rolled back. CNFG_FAILED
    // therefore means that the new name is in use but was not stored, not that nothing happened.
    EXPECT_EQ(qvtl_ioc_set_name(fc, "unsaved"), QVT_STATUS_CNFG_FAILED);
    EXPECT_STREQ(qvtl_ioc_get_name(fc), "unsaved");
}

TEST_F(IocOps, EnableAndDisableWaitForTheState)
{
    ASSERT_EQ(qvtl_ioc_disable(fc), QVT_STATUS_OK);
    // Starts with the opposite of the expected answer, so a call that leaves it untouched fails
    // the check.
    qvt_boolean_t op = QVT_TRUE;
    ASSERT_EQ(qvtl_ioc_is_operational(fc, &op), QVT_STATUS_OK);
    EXPECT_EQ(op, QVT_FALSE);

    // The port's operational function stands in for a disabled one.
    qvtl_t *h = fcoe;
    ASSERT_EQ(qvtl_ioc_disable(fcoe), QVT_STATUS_OK);
    // The handle is both input and output: it goes in as the disabled FCoE function and comes back
    // as the Ethernet function on the same port 1.
    ASSERT_EQ(qvtl_ioc_get_operational_pf(&h), QVT_STATUS_OK);
    EXPECT_STREQ(h->ioc_hwpath, "0000:05:00.3");

    ASSERT_EQ(qvtl_ioc_enable(fc), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_ioc_is_operational(fc, &op), QVT_STATUS_OK);
    EXPECT_EQ(op, QVT_TRUE);

    // Accepted but never operational: 20 polls, then a failure.
    ASSERT_EQ(qvtl_ioc_disable(fc), QVT_STATUS_OK);
    // The forced status answers the enable request with OK without carrying it out, so the IOC
    // stays disabled while the library polls.
    ASSERT_TRUE(qvtsim::force_status(sim.root(), QVT_IOCMD_IOC_ENABLE, QVT_STATUS_OK));
    sim.clear_journal();
    EXPECT_EQ(qvtl_ioc_enable(fc), QVT_STATUS_FAILED);
    // One enable request plus 20 state polls makes 21 entries. The journal is cleared after the
    // disable so that its calls are not counted.
    EXPECT_EQ(sim.journal().size(), 21u);
}

TEST_F(IocOps, InterruptModerationOutsideGroupAGoesToThisHandle)
{
    sim.clear_journal();
    // Neither value is held to the limits of group A, where a latency of 2 is refused.
    ASSERT_EQ(qvtl_iocfc_intr_set(fc, QVT_TRUE, 99, 7), QVT_STATUS_OK);
    qvt_iocfc_attr_t a;
    ASSERT_EQ(qvtl_iocfc_get_attr(fc, &a), QVT_STATUS_OK);
    EXPECT_EQ(a.intr_attr.delay, 99);
    EXPECT_EQ(a.intr_attr.latency, 7);
    std::string conf = sim.read("/etc/qvt.conf");
    // The settings are also saved, under the slot of this one instance.
    EXPECT_NE(conf.find("qvt0-delay = 99;\n"), std::string::npos);
    EXPECT_NE(conf.find("qvt0-latency = 7;\n"), std::string::npos);
    EXPECT_EQ(qvtl_iocfc_intr_set(eth, QVT_TRUE, 5, 1), QVT_STATUS_FAILED);
}

TEST(IocOpsGroupA, InterruptModerationIsAdapterWideAndRangeChecked)
{
    Json::Value a = simtopo::adapter("SERA", "0000:07:00.0");
    // The edits go through the returned reference into the adapter description, so they must be
    // finished before topology({a}) takes its copy.
    Json::Value &f0 = simtopo::add_fn(a, "0000:07:00.0", "fc", 0, 3);
    f0["device_id"] = QVT_PCI_DEVICE_ID_A1;
    f0["intr"]["delay"] = 1300;
    simtopo::add_fn(a, "0000:07:00.1", "fc", 1, 4)["device_id"] = QVT_PCI_DEVICE_ID_A1;
    SimRoot sim(simtopo::topology({a}));
    sim.activate();
    ASSERT_EQ(qvtl_adapter_scan(), 1);
    qvtl_t *h = qvtl_adapter_open_ioc(0);
    qvt_iocfc_attr_t fca;
    ASSERT_EQ(qvtl_iocfc_get_attr(h, &fca), QVT_STATUS_OK);
    // The unusual delay set in the topology shows that the value is read from the driver and isn't
    // a default.
    EXPECT_EQ(fca.intr_attr.delay, 1300);
    struct Case {
        uint16_t delay, latency;
        qvt_status_t st;
    } cases[] = {
        {5, 15, QVT_STATUS_EINVAL}, {75, 2, QVT_STATUS_EINVAL}, {10, 1, QVT_STATUS_EINVAL}};
    sim.clear_journal();
    for (const Case &c : cases)
        EXPECT_EQ(qvtl_iocfc_intr_set(h, QVT_TRUE, c.delay, c.latency), c.st);
    // Only the set request is ruled out, because the library may query the driver while it
    // validates the values.
    for (const auto &e : sim.journal())
        EXPECT_NE(e.code, QVT_IOCMD_IOCFC_SET_INTR);
    ASSERT_EQ(qvtl_iocfc_intr_set(h, QVT_TRUE, 75, 15), QVT_STATUS_OK);
    // The change was made through function 0 alone, yet both functions must report it.
    for (int i = 0; i < 2; i++) {
        qvt_iocfc_attr_t attr;
        ASSERT_EQ(qvtl_iocfc_get_attr(qvtl_adapter_open_ioc(i), &attr), QVT_STATUS_OK);
        EXPECT_EQ(attr.intr_attr.delay, 75);
    }
    qvtl_adapter_free();
}

TEST(IocOpsGroupA, A2FunctionOneHasNoInformation)
{
    Json::Value a = simtopo::adapter("SERA2", "0000:08:00.0");
    simtopo::add_fn(a, "0000:08:00.0", "fc", 0, 3)["device_id"] = QVT_PCI_DEVICE_ID_A2;
    simtopo::add_fn(a, "0000:08:00.1", "fc", 1, 4)["device_id"] = QVT_PCI_DEVICE_ID_A2;
    SimRoot sim(simtopo::topology({a}));
    sim.activate();
    // Function 1 is still counted and can be opened; only its information request fails. The IOC
    // scan is enough for opening by index, with no adapter scan before it.
    EXPECT_EQ(qvtl_ioc_scan(), 2);
    qvt_ioctl_ioc_info_t info;
    EXPECT_EQ(qvtl_ioc_get_info(qvtl_adapter_open_ioc(0), &info), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_ioc_get_info(qvtl_adapter_open_ioc(1), &info), QVT_STATUS_FAILED);
    qvtl_adapter_free();
}

TEST_F(IocOps, GlobalListLookups)
{
    EXPECT_EQ(qvtl_ioc_get_by_eth_name("qvteth1")->pcifn_id, 3);
    EXPECT_EQ(qvtl_ioc_get_by_eth_name("nope"), nullptr);
    EXPECT_EQ(qvtl_ioc_get_inst_num_by_pwwn(fcoe->pwwn), fcoe->instance);
    // Ethernet functions carry a zero WWN, so a plain comparison would match one of them; zero has
    // to give -1 instead.
    EXPECT_EQ(qvtl_ioc_get_inst_num_by_pwwn(0), -1);
    EXPECT_EQ(qvtl_ioc_get_inst_num_by_mac(eth->mac), eth->instance);
    qvtl_t *fcoe0 = qvtl_adapter_get_ioc_by_str("0000:05:00.0");
    EXPECT_EQ(qvtl_ioc_get_inst_num_by_mac(fcoe0->mac),
              -1);  // FCoE functions are not Ethernet ones
    // The global list holds the four FC functions first, at 0 to 3, so the first Ethernet function
    // has index 4.
    EXPECT_EQ(qvtl_ioc_get_global_index(eth), 4);
    EXPECT_EQ(qvtl_ioc_compare_versions(fcoe), QVT_STATUS_OK);
}

TEST(IocHelpers, PciFunctionFromPath)
{
    struct Case {
        const char *path;
        qvt_boolean_t ok;
        int id;
    } cases[] = {{"0000:04:00.7", QVT_TRUE, 7},
                 {"0000:04:00.1", QVT_TRUE, 1},
                 {"0000", QVT_FALSE, -5},
                 {".5", QVT_FALSE, -5},
                 {"0000:04:00", QVT_TRUE, 0}};
    for (const Case &c : cases) {
        // The marker -5 lies outside the valid results, so finding it afterwards proves that a
        // refused path leaves the output untouched.
        int id = -5;
        EXPECT_EQ(qvtl_get_pcifn_from_hwpath(c.path, &id), c.ok) << c.path;
        EXPECT_EQ(id, c.id) << c.path;
    }
}

TEST(PortIocList, IdsAreSharedAcrossBothLists)
{
    // The port must start zeroed, as its lists and its IOC count are built up by the add calls
    // alone.
    qvtl_port_t port{};
    qvtl_t fc1{}, eth{}, fc2{};
    fc1.ioc_type = QVT_IOC_TYPE_FC;
    fc1.port_num = 1;
    fc1.factorypwwn = 0x1122;
    eth.ioc_type = QVT_IOC_TYPE_LL;
    fc2.ioc_type = QVT_IOC_TYPE_FCoE;
    fc2.pcifn_id = 4;
    ASSERT_EQ(qvtl_port_add_ioc(&port, &fc1, nullptr), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_port_add_ioc(&port, &eth, nullptr), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_port_add_ioc(&port, &fc2, nullptr), QVT_STATUS_OK);
    // The id and the factory WWN come from the first FC function; the two IOCs added later have
    // zeros there and don't overwrite them.
    EXPECT_EQ(port.id, 1);
    EXPECT_EQ(port.factorypwwn, 0x1122u);
    EXPECT_EQ(qvtl_port_get_ioc_count(&port), 3);
    // Ids follow the order of adding across both lists: 0 is FC, 1 is Ethernet and 2 is FCoE. Id 1
    // is thus missing from the FC list, and the second FC entry answers to 2.
    EXPECT_EQ(qvtl_port_get_fcioc(&port, 1), nullptr);
    ASSERT_NE(qvtl_port_get_fcioc(&port, 2), nullptr);
    EXPECT_EQ(qvtl_port_get_fcioc(&port, 2)->ioc_type, QVT_IOC_TYPE_FCoE);
    EXPECT_EQ(qvtl_port_get_ioc(&port, 1)->ioc_type, QVT_IOC_TYPE_LL);
    EXPECT_EQ(qvtl_port_get_ioc_by_pcifn(&port, 4), qvtl_port_get_fcioc(&port, 2));
    EXPECT_EQ(qvtl_port_get_ioc(nullptr, 0), nullptr);
    EXPECT_EQ(qvtl_port_get_ioc_count(nullptr), 0);
    // This port was put together by hand and belongs to no scanned adapter, so qvtl_adapter_free
    // would not reach it and both lists are released here.
    qvtl_list_free(port.fcioc_list, e_ic);
    qvtl_list_free(port.ethioc_list, e_ic);
}

}  // namespace
