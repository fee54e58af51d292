// Adapter personality with its clean-up, firmware reload, the boot BIOS
// record, and the port queries that keep no setting in the store.
#include "ops_fixture.h"
#include "qvt_boot_records.h"
#include "qvtl_adapter.h"
#include "qvtl_bios.h"
#include "qvtl_cee.h"
#include "qvtl_config.h"
#include "qvtl_ioc.h"
#include "qvtl_port.h"
#include "qvtl_status.h"

namespace {

// These tests drive adapter and port operations through the library and compare three views of the
// result: the returned status, the commands in the simulator's journal, and the stored
// configuration or simulated adapter state. Commands are picked from the journal by code and their
// payload is read at fixed offsets. The journal keeps growing within a test, so it is cleared
// wherever an earlier command would be counted again. Several tests run on both fc0, a bsg node,
// and fc1, the driver's device, because the two differ in what they support and carry.
TEST_F(OpsSim, PersonalityChangeWithCleanupErasesStoredSettings)
{
    // The clean-up needs something to erase, so a port speed and an adapter name are stored first.
    ASSERT_EQ(qvtl_port_cfg_speed(fc0, QVT_PORT_SPEED_8GBPS), QVT_STATUS_OK);
    qvtl_adapter_set_name(1, "to be erased");
    ASSERT_NE(conf().find("qvt0-port-speed = 8;"), std::string::npos);

    qvt_adapter_cfg_mode_t cfg = {4, 0, QVT_MODE_NIC};
    EXPECT_EQ(qvtl_adapter_cfg_mode(fc0, &cfg, QVT_TRUE),
              QVT_STATUS_UNSUPP_MODE);  // no NIC capability
    // The mode is refused before the command goes out, even though clean-up was asked for.
    EXPECT_TRUE(sent(0xC010430F).empty());
    std::string before = conf();
    cfg.mode = QVT_MODE_HBA;
    ASSERT_EQ(qvtl_adapter_cfg_mode(fc0, &cfg, QVT_FALSE), QVT_STATUS_OK);
    EXPECT_EQ(conf(), before);  // no clean-up asked
    auto cmds = sent(0xC010430F);
    // The refused attempt sent nothing, so this one command belongs to the accepted change.
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(u16_at(cmds[0].payload, 8), 4);              // max_pf
    EXPECT_EQ(u32_at(cmds[0].payload, 12), QVT_MODE_HBA);  // mode

    ASSERT_EQ(qvtl_adapter_cfg_mode(fc0, &cfg, QVT_TRUE), QVT_STATUS_OK);
    // Settings are stored under different keys, by port, by adapter serial number and by WWN, and
    // no kind may survive.
    EXPECT_EQ(conf().find("port-speed"), std::string::npos);
    EXPECT_EQ(conf().find("adapter-QVS0000101"), std::string::npos);
    EXPECT_EQ(conf().find("20:00:0a:7e:51:00:01:00"), std::string::npos);
    // Each port's configuration partitions were erased, highest port first.
    auto erases = sent(0xC0184353);
    // The list must not be empty, because front() and back() are read next.
    ASSERT_FALSE(erases.empty());
    EXPECT_EQ(erases.front().payload[6], 1);
    EXPECT_EQ(erases.back().payload[6], 0);
}

TEST_F(OpsSim, FirmwareReloadDisablesReloadsAndEnables)
{
    EXPECT_EQ(qvtl_adapter_reload_fw(qvtl_adapter_get_by_idx(1)), QVT_STATUS_OK);
    EXPECT_EQ(sent(0xC0084304).size(), 2u);
    EXPECT_EQ(sent(0xC0084310).size(), 1u);
    EXPECT_EQ(sent(0xC0084303).size(), 2u);
    EXPECT_EQ(state()["adapters"][0]["fw_reloads"].asUInt(), 1u);
    EXPECT_EQ(qvtl_adapter_is_enabled(1), QVT_TRUE);

    // Forcing this command to fail shows the order: the call passes the status on and stops before
    // the reload command 0xC0084310.
    ASSERT_TRUE(qvtsim::force_status(sim.root(), 0xC0084304, QVT_STATUS_DEVBUSY));
    // Without this, the reload of the successful run above would still be found in the journal.
    sim.clear_journal();
    EXPECT_EQ(qvtl_adapter_reload_fw(qvtl_adapter_get_by_idx(1)), QVT_STATUS_DEVBUSY);
    EXPECT_TRUE(sent(0xC0084310).empty());
}

TEST_F(OpsSim, BootRecordDefaultWrittenWhenTheAdapterHasNone)
{
    qvt_boot_cfg_t def;
    // The checksum runs over the whole structure, so padding and unset fields must be zero for the
    // result to be fixed.
    memset(&def, 0, sizeof def);
    def.version = 1;
    def.enable = 1;
    def.speed = 15;
    def.topology = 4;
    EXPECT_EQ(qvt_checksum_u16(&def, sizeof def), 0x0f04);

    // An erased record on the adapter.
    on_function("0000:04:00.1",
                [](Json::Value &fn) { fn["bios"] = std::string(2 * sizeof(qvt_boot_cfg_t), '0'); });
    qvt_boot_cfg_t got;
    // A query can write: finding no valid record, it stores the default on the adapter and returns
    // it.
    ASSERT_EQ(qvtl_bios_query(fc1, &got), QVT_STATUS_OK);
    EXPECT_EQ(got.version, 1);
    EXPECT_EQ(got.enable, 1);
    EXPECT_EQ(got.speed, 15);
    EXPECT_EQ(got.topology, 4);
    auto writes = sent(0xC098B901);
    ASSERT_EQ(writes.size(), 1u);
    // The boot record starts at byte 8 of the payload and its checksum lies 2 bytes into it.
    EXPECT_EQ(u16_at(writes[0].payload, 8 + 2), 0x0f04);  // the checksum the driver checked
    // The port follows: automatic speed and topology in HBA mode.
    ASSERT_EQ(sent(0xC010433C).size(), 1u);
    EXPECT_EQ(u32_at(sent(0xC010433C)[0].payload, 8), 15u);
    EXPECT_EQ(u32_at(sent(0xC010433B)[0].payload, 8), 4u);

    got.enable = 1;
    // An enabled record with speed 0 is invalid, and it must be refused before any command is
    // sent.
    got.speed = 0;
    sim.clear_journal();
    EXPECT_EQ(qvtl_bios_cfg(fc1, &got), QVT_STATUS_EINVAL);
    EXPECT_TRUE(sim.journal().empty());
    qvt_boot_pbc_t pbc;
    ASSERT_EQ(qvtl_bios_pbc_query(fc0, &pbc), QVT_STATUS_OK);
    EXPECT_EQ(pbc.nbluns, 1u);
    EXPECT_NE(pbc.pblun[0].pwwn, 0u);
}

TEST_F(OpsSim, PortQueriesAnswerOnBothNodes)
{
    for (qvtl_t *h : {fc0, fc1}) {
        SCOPED_TRACE(h->devpath);
        const qvtl_stats_t *desc = nullptr;
        qvt_port_stats_t s1, s2;
        ASSERT_EQ(qvtl_port_get_stats(h, &desc, &s1), QVT_STATUS_OK);
        ASSERT_EQ(qvtl_port_get_stats(h, &desc, &s2), QVT_STATUS_OK);
        EXPECT_EQ(desc, &qvtl_qvt_port_stats);
        EXPECT_NE(s1.words[0], 0u);
        // The two reads differ because the simulator advances its counters, which shows that the
        // second call fetched new values.
        EXPECT_NE(s1.words[0], s2.words[0]);  // counters advance
        ASSERT_EQ(qvtl_port_reset_stats(h), QVT_STATUS_OK);

        qvt_port_rnid_t rnid;
        memset(&rnid, 0, sizeof rnid);
        rnid.unittype = 7;
        rnid.udp_port = 4242;
        // Setting the RNID data works only on fc1, so the read-back below is limited to that
        // handle.
        ASSERT_EQ(qvtl_port_cfg_rnid_info(h, rnid),
                  h == fc0 ? QVT_STATUS_CMD_NOTSUPP : QVT_STATUS_OK);
        if (h == fc1) {
            qvt_port_rnid_t back;
            ASSERT_EQ(qvtl_port_get_rnid_info(h, &back), QVT_STATUS_OK);
            EXPECT_EQ(back.udp_port, 4242);
        }
        qvt_faa_attr_t faa;
        ASSERT_EQ(qvtl_faa_query(h, &faa), QVT_STATUS_OK);
        EXPECT_EQ(faa.pwwn_source, QVT_FAA_FACTORY);

        ASSERT_EQ(qvtl_port_bbcr_enable(h, 7), QVT_STATUS_OK);
        qvt_bbcr_attr_t bb;
        ASSERT_EQ(qvtl_port_bbcr_get_attr(h, &bb), QVT_STATUS_OK);
        EXPECT_EQ(bb.state, QVT_BBCR_ONLINE);
        ASSERT_EQ(qvtl_port_bbcr_disable(h), QVT_STATUS_OK);
    }
    // The FCoE function has its own statistics layout, and therefore another descriptor than the
    // FC ports above.
    const qvtl_stats_t *desc = nullptr;
    qvt_fcport_stats_t fs;
    ASSERT_EQ(qvtl_fcoe_get_stats(fcoe0, &desc, &fs), QVT_STATUS_OK);
    EXPECT_EQ(desc, &qvtl_qvt_fcport_stats);
    EXPECT_NE(fs.words[0], 0u);
}

// Records with a data area behind them go out together with the area, so
// that the bsg node, which carries only the payload, has it too.
TEST_F(OpsSim, DataAreasTravelBehindTheirRecords)
{
    struct Case {
        uint32_t code;
        size_t bytes;  // exchanged on the bsg node
    } cases[] = {{0xC018430C, 24 + 936}, {0xC0184337, 24 + 336}};
    for (qvtl_t *h : {fc0, fc1}) {
        SCOPED_TRACE(h->devpath);
        const qvtl_stats_t *desc = nullptr;
        qvt_fw_stats_t fw;
        memset(&fw, 0, sizeof fw);
        ASSERT_EQ(qvtl_ioc_get_fwstats(h, &desc, &fw), QVT_STATUS_OK);
        EXPECT_EQ(desc, &qvtl_qvt_fw_stats);
        EXPECT_NE(fw.words[0], 0u);
        // Counted in four-byte words, the 936-byte area ends at index 233, so a value there shows
        // that the area arrived to its end.
        EXPECT_NE(fw.words[233], 0u);
        qvt_port_stats_t ps;
        ASSERT_EQ(qvtl_port_get_stats(h, &desc, &ps), QVT_STATUS_OK);
    }
    for (const Case &c : cases) {
        auto cmds = sent(c.code);
        // Each handle sent the command once. The loop took fc0 first, so entry 0 is the bsg
        // exchange, whose payload holds record and area: 24 + 936 = 960 bytes.
        ASSERT_EQ(cmds.size(), 2u) << std::hex << c.code;
        EXPECT_EQ(cmds[0].payload.size(), c.bytes) << std::hex << c.code;  // fc0: bsg node
    }
    // The CEE attributes of the FCoE function on its fc_host (bsg) node.
    qvt_cee_attr_t cee;
    memset(&cee, 0, sizeof cee);
    ASSERT_EQ(qvtl_cee_get_attr(fcoe0, &cee), QVT_STATUS_OK);
    EXPECT_NE(cee.lldp_remote.chassis_id.len, 0);
    auto cmds = sent(0xC018434B);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].payload.size(), 24u + 832u);
}

}  // namespace
