// Which generic node a command goes through, and the operating system's
// device names, on a topology of its own: host 3's target 0 has LUN 0
// (block:sda), LUN 1 (sdb) without a generic node, LUN 2 with an older
// scsi_generic:sgN entry (block directory sdc), a tape LUN 3 and LUN 4 whose
// block link has a 200-character target; host 13's target 0 has LUN 0 (a
// block link to .../sde).
#include <string.h>

#include <string>

#include "qvtl_discovery.h"
#include "scsi_fixture.h"

namespace {

std::string long_target()
{
    return "../../" + std::string(190, 'x') + "/sdq";
}

std::string topology()
{
    return R"({"adapters": [{"serial": "QVS0000901", "pci": "0000:04:00.0", "functions": [
      {"pci": "0000:04:00.0", "type": "fc", "port": 0, "host": 3, "node": "bsg",
       "pwwn": "20:00:0a:7e:51:00:09:00", "nwwn": "10:00:0a:7e:51:00:09:00",
       "rports": [{"pwwn": "50:0a:7e:51:dd:00:01:01", "nwwn": "50:0a:7e:51:dd:00:01:00",
                   "pid": "0x010100", "luns": [0, 1, 2, 3, 4],
                   "lun_options": {"0": {"block": "name"},
                                   "1": {"generic": "none"},
                                   "2": {"generic": "older", "block": "dir"},
                                   "3": {"tape": true},
                                   "4": {"block": "link", "block_target": ")" +
           long_target() + R"("}}}]},
      {"pci": "0000:04:00.1", "type": "fc", "port": 1, "host": 13, "node": "chr",
       "pwwn": "20:00:0a:7e:51:00:09:01", "nwwn": "10:00:0a:7e:51:00:09:01",
       "rports": [{"pwwn": "50:0a:7e:51:dd:00:02:01", "nwwn": "50:0a:7e:51:dd:00:02:00",
                   "pid": "0x020100", "luns": [0]}]}]}]})";
}

class ScsiNodes : public ::testing::Test {
protected:
    ScsiNodes() : sim(topology()) {}
    void SetUp() override
    {
        sim.activate();
        ASSERT_EQ(qvtl_adapter_scan(), 1);
        h3 = qvtl_adapter_get_ioc_by_str("0000:04:00.0");
        ASSERT_NE(h3, nullptr);
        sim.clear_journal();
    }
    void TearDown() override { qvtl_adapter_free(); }

    // One command to LUN `lun` of host 3's target; the nodes it reached.
    qvt_status_t send(uint8_t opcode, unsigned lun, std::vector<std::string> *nodes,
                      uint8_t *scsi_status = nullptr)
    {
        sim.clear_journal();
        scsi_cdb_t cdb{};
        cdb.scsi_cdb[0] = opcode;
        cdb.scsi_cdb[9] = 64;  // REPORT LUNS allocation length
        uint8_t buf[64], sense[32], st = 0xFF;
        uint32_t snssz = sizeof sense;
        qvt_status_t r = qvtl_scsi_cmnd(h3, 0, h3->pwwn, rport, qvtsim::lun_of_number(lun), &cdb, 0,
                                        buf, sizeof buf, &st, sense, &snssz);
        nodes->clear();
        for (const auto &e : sim.journal())
            if (e.code == QVT_IOCMD_SCSI_PASSTHRU)
                nodes->push_back(e.node);
        if (scsi_status)
            *scsi_status = st;
        return r;
    }

    qvtsim::SimRoot sim;
    qvtl_t *h3 = nullptr;
    const wwn_t rport = wwn_of_bytes({0x50, 0x0a, 0x7e, 0x51, 0xdd, 0x00, 0x01, 0x01});
};

TEST_F(ScsiNodes, EachCommandRunsOnItsOwnLunOnlyReportLunsMayBorrow)
{
    struct Case {
        const char *name;
        uint8_t opcode;
        unsigned lun;
        qvt_status_t st;
        const char *node;  // nullptr: nothing sent
    } cases[] = {
        {"own node", 0x00, 0, QVT_STATUS_OK, "/dev/sg0"},
        {"older scsi_generic entry", 0x00, 2, QVT_STATUS_OK, "/dev/sg1"},
        // host 13's 13:0:0:0 lists first and merely contains 3:0:0:0
        {"REPORT LUNS without own node", 0xA0, 1, QVT_STATUS_OK, "/dev/sg0"},
        {"READ(10) without own node", 0x28, 1, QVT_STATUS_FAILED, nullptr},
        {"no such LUN", 0x00, 9, QVT_STATUS_FAILED, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> nodes;
        EXPECT_EQ(send(c.opcode, c.lun, &nodes), c.st);
        if (c.node)
            EXPECT_EQ(nodes, std::vector<std::string>{c.node});
        else
            EXPECT_TRUE(nodes.empty());
    }
    char path[64];
    ASSERT_EQ(qvtl_get_rport_lun_sg(3, 0, 0, 1, true, path, sizeof path), QVT_STATUS_OK);
    EXPECT_STREQ(path, "/dev/sg0");
    EXPECT_EQ(qvtl_get_rport_lun_sg(3, 0, 0, 1, false, path, sizeof path), QVT_STATUS_FAILED);
}

TEST_F(ScsiNodes, NexusNotOnlineIsRefusedBeforeAnyNode)
{
    ASSERT_TRUE(qvttest::change_sim_function(sim.root(), "0000:04:00.0",
                                             [](Json::Value &fn) { fn["pport"]["state"] = 1; }));
    std::vector<std::string> nodes;
    EXPECT_EQ(send(0x00, 0, &nodes), QVT_STATUS_NO_FCPIM_NEXUS);
    EXPECT_TRUE(nodes.empty());
}

TEST_F(ScsiNodes, OsNames)
{
    struct Case {
        unsigned host, lun;
        qvt_status_t st;
        std::string name;
    } cases[] = {
        {3, 0, QVT_STATUS_OK, "/dev/sda"},  // block:sda
        {3, 2, QVT_STATUS_OK, "/dev/sdc"},  // block/sdc
        {3, 3, QVT_STATUS_OK, "/dev/st0"},  // tape link
        // the link's first 127 bytes, from their last '/', within 64 bytes
        {3, 4, QVT_STATUS_OK, "/dev/" + std::string(58, 'x')},
        {13, 0, QVT_STATUS_OK, "/dev/sde"},  // the default turn: a block link
        {3, 7, QVT_STATUS_FAILED, "unset"},  // no such device
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lun);
        char slot[64 + 8];
        memset(slot, '#', sizeof slot);
        strcpy(slot, "unset");
        char *name = slot;
        uint32_t count = 0;
        EXPECT_EQ(qvtl_get_osname(c.host, 0, 0, c.lun, &name, &count), c.st);
        EXPECT_EQ(std::string(slot), c.name);
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(slot[64], '#');  // nothing past the 64-byte slot
    }
}

}  // namespace
