// Logical, remote and virtual ports and ITNs over the simulator: port 0 on
// an FC bsg node, port 1 on the FC driver's character device.
#include <errno.h>
#include <string.h>

#include "ops_fixture.h"
#include "qvt_ioc_records.h"
#include "qvtl_lport.h"
#include "qvtl_special_servers.h"

namespace {

wwn_t wwn(const char *text)
{
    unsigned x[8];
    EXPECT_EQ(sscanf(text, "%x:%x:%x:%x:%x:%x:%x:%x", &x[0], &x[1], &x[2], &x[3], &x[4], &x[5],
                     &x[6], &x[7]),
              8);
    uint8_t b[8];
    for (int i = 0; i < 8; i++)
        b[i] = (uint8_t)x[i];
    wwn_t w;
    memcpy(&w, b, 8);
    return w;
}

const wwn_t kRport0 = wwn("50:0a:7e:51:aa:00:01:01");  // port 0's first remote port
const wwn_t kRport1 = wwn("50:0a:7e:51:bb:00:01:01");  // port 1's remote port

using Ports = OpsSim;

// Create on either node kind: the node WWN filled in from the function, the
// sysfs virtual port with its name, the fabric list, the attributes and the
// stored "vport" entry; delete undoes every one of them.
TEST_F(Ports, VirtualPortRoundTrip)
{
    struct Case {
        qvtl_t *h;
        int host;
        wwn_t vpwwn;
    } cases[] = {{fc0, 3, wwn("20:01:0a:7e:51:00:01:00")},
                 {fc1, 4, wwn("20:01:0a:7e:51:00:01:01")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host);
        qvt_lport_cfg_t cfg{};
        cfg.pwwn = c.vpwwn;
        snprintf(cfg.sym_name, sizeof cfg.sym_name, "lab vport %d", c.host);
        cfg.roles = QVT_LPORT_ROLE_FCP_IM;
        ASSERT_EQ(qvtl_vport_create(c.h, 0, &cfg), QVT_STATUS_OK);
        EXPECT_EQ(cfg.nwwn, c.h->nwwn);
        std::string dir = "/sys/class/fc_vports/vport-" + std::to_string(c.host) + ":0-0";
        EXPECT_EQ(sim.read(dir + "/symbolic_name"), cfg.sym_name);

        wwn_t lports[256];
        int n = 256;
        ASSERT_EQ(qvtl_fabric_get_lports(c.h, 0, lports, &n), QVT_STATUS_OK);
        ASSERT_EQ(n, 2);
        EXPECT_EQ(lports[0], c.h->pwwn);
        EXPECT_EQ(lports[1], c.vpwwn);

        qvt_vport_attr_t attr{};
        ASSERT_EQ(qvtl_vport_get_attr(c.h, 0, c.vpwwn, &attr), QVT_STATUS_OK);
        EXPECT_STREQ(attr.port_attr.port_cfg.sym_name, cfg.sym_name);
        EXPECT_EQ(attr.port_attr.port_cfg.nwwn, c.h->nwwn);
        EXPECT_EQ(attr.vport_state, (uint32_t)QVT_FCS_VPORT_ONLINE);
        EXPECT_NE(attr.port_attr.pid, 0u);
        std::string stored = "-vport-0 = \"";
        EXPECT_NE(conf().find(stored), std::string::npos) << conf();
        EXPECT_NE(conf().find(cfg.sym_name), std::string::npos);

        ASSERT_EQ(qvtl_vport_delete(c.h, 0, c.vpwwn, cfg.nwwn), QVT_STATUS_OK);
        EXPECT_EQ(sim.read(dir + "/port_name"), "");
        n = 256;
        ASSERT_EQ(qvtl_fabric_get_lports(c.h, 0, lports, &n), QVT_STATUS_OK);
        EXPECT_EQ(n, 1);
        EXPECT_EQ(qvtl_vport_get_attr(c.h, 0, c.vpwwn, &attr), QVT_STATUS_UNKNOWN_VWWN);
        EXPECT_EQ(conf().find(stored), std::string::npos);
    }
}

// Target mode and names the store cannot hold are refused before the driver
// sees anything.
TEST_F(Ports, VirtualPortRefusals)
{
    struct Case {
        uint32_t roles;
        const char *name;
        qvt_status_t want;
    } cases[] = {{QVT_LPORT_ROLE_FCP_TM, "target", QVT_STATUS_FAILED},
                 {QVT_LPORT_ROLE_FCP_IM, "semi;colon", QVT_STATUS_EINVAL},
                 {QVT_LPORT_ROLE_FCP_IM, "com,ma", QVT_STATUS_EINVAL},
                 {QVT_LPORT_ROLE_FCP_IM, "quo\"te", QVT_STATUS_EINVAL},
                 {QVT_LPORT_ROLE_FCP_IM, "new\nline", QVT_STATUS_EINVAL}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qvt_lport_cfg_t cfg{};
        cfg.pwwn = wwn("20:01:0a:7e:51:00:01:00");
        cfg.nwwn = c.roles == QVT_LPORT_ROLE_FCP_TM ? fc0->nwwn : 0;
        cfg.roles = c.roles;
        snprintf(cfg.sym_name, sizeof cfg.sym_name, "%s", c.name);
        EXPECT_EQ(qvtl_vport_create(fc0, 0, &cfg), c.want);
        EXPECT_EQ(sim.read("/sys/class/fc_host/host3/npiv_vports_inuse"), "0\n");
        EXPECT_TRUE(sim.journal().empty());
    }
}

// A store that cannot be rewritten is the result; the driver keeps the port.
TEST_F(Ports, VirtualPortKeptWhenTheStoreFails)
{
    ASSERT_TRUE(qvtsim::update_state(sim.root(), [](Json::Value &s) {
        s["control"]["fail"]["rename"] = EIO;
        return true;
    }));
    qvt_lport_cfg_t cfg{};
    cfg.pwwn = wwn("20:01:0a:7e:51:00:01:01");
    cfg.roles = QVT_LPORT_ROLE_FCP_IM;
    EXPECT_EQ(qvtl_vport_create(fc1, 0, &cfg), QVT_STATUS_CNFG_FAILED);
    qvt_vport_attr_t attr{};
    EXPECT_EQ(qvtl_vport_get_attr(fc1, 0, cfg.pwwn, &attr), QVT_STATUS_OK);
    EXPECT_EQ(conf().find("-vport-0 = "), std::string::npos);
}

// Start and stop reach the driver's device only; the state follows.
TEST_F(Ports, VirtualPortStartStop)
{
    qvt_lport_cfg_t cfg{};
    cfg.pwwn = wwn("20:01:0a:7e:51:00:01:01");
    cfg.roles = QVT_LPORT_ROLE_FCP_IM;
    ASSERT_EQ(qvtl_vport_create(fc1, 0, &cfg), QVT_STATUS_OK);
    qvt_vport_attr_t attr{};
    ASSERT_EQ(qvtl_vport_stop(fc1, 0, cfg.pwwn), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_vport_get_attr(fc1, 0, cfg.pwwn, &attr), QVT_STATUS_OK);
    EXPECT_EQ(attr.vport_state, (uint32_t)QVT_FCS_VPORT_OFFLINE);
    ASSERT_EQ(qvtl_vport_start(fc1, 0, cfg.pwwn), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_vport_get_attr(fc1, 0, cfg.pwwn, &attr), QVT_STATUS_OK);
    EXPECT_EQ(attr.vport_state, (uint32_t)QVT_FCS_VPORT_ONLINE);
    EXPECT_EQ(qvtl_vport_start(fc1, 0, wwn("20:09:00:00:00:00:00:09")), QVT_STATUS_UNKNOWN_VWWN);
    EXPECT_EQ(qvtl_vport_stop(fc0, 0, cfg.pwwn), QVT_STATUS_CMD_NOTSUPP);
    EXPECT_STREQ(qvtl_vport_get_state_name(QVT_FCS_VPORT_ONLINE), "online");
    EXPECT_STREQ(qvtl_vport_get_state_name(12), "Unknown");
}

// The default topology's remote ports: the list fetch carries its whole
// buffer on a bsg node (16416 bytes for 1024 entries), copies no more than
// the capacity, and the attributes of the base port's remote ports.
TEST_F(Ports, RemotePortListsAndAttributes)
{
    wwn_t rports[1024];
    int n = 1024;
    ASSERT_EQ(qvtl_lport_get_rports(fc0, 0, fc0->pwwn, rports, &n), QVT_STATUS_OK);
    ASSERT_EQ(n, 3);  // two targets and a remote initiator
    EXPECT_EQ(rports[0], kRport0);
    EXPECT_EQ(rports[1], wwn("50:0a:7e:51:aa:00:02:01"));
    auto sends = sent(QVT_IOCMD_LPORT_GET_RPORTS);
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].payload.size(), 16416u);

    qvt_rport_qualifier_t quals[1];
    n = 1;
    ASSERT_EQ(qvtl_lport_get_rport_qualifiers(fc1, 0, fc1->pwwn, quals, &n), QVT_STATUS_OK);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(quals[0].pwwn, kRport1);
    EXPECT_EQ(quals[0].pid, 0x000102u);  // 02 01 00 in wire order
    n = 1;
    ASSERT_EQ(qvtl_lport_get_rports(fc0, 0, fc0->pwwn, rports, &n), QVT_STATUS_OK);
    EXPECT_EQ(n, 1);

    qvt_rport_attr_t attr{};
    ASSERT_EQ(qvtl_rport_get_attr(fc0, 0, 0, kRport0, &attr), QVT_STATUS_OK);
    EXPECT_EQ(attr.state, (uint32_t)QVT_RPORT_ONLINE);
    EXPECT_EQ(attr.pid, 0x000101u);
    EXPECT_STREQ(attr.symname.symname, "QVTSIM-TGT-3-0");
    EXPECT_EQ(attr.scsi_function, (uint32_t)QVT_RPORT_TARGET);
    // The base port's WWN went to the driver in place of 0.
    auto attrs = sent(QVT_IOCMD_RPORT_GET_ATTR);
    ASSERT_EQ(attrs.size(), 1u);
    EXPECT_EQ(qvtsim::u64_at(attrs[0].payload, 8), fc0->pwwn);

    qvt_rport_qualifier_t q{kRport0, 0x000101u, 0};
    EXPECT_EQ(qvtl_rport_get_attr_by_qualifier(fc0, 0, 0, q, &attr), QVT_STATUS_OK);
    q.pid = 0x000909u;
    EXPECT_EQ(qvtl_rport_get_attr_by_qualifier(fc0, 0, 0, q, &attr), QVT_STATUS_UNKNOWN_RWWN);
    EXPECT_EQ(qvtl_rport_get_attr(fc0, 0, fc0->pwwn, kRport1, &attr), QVT_STATUS_UNKNOWN_RWWN);
    EXPECT_EQ(qvtl_rport_get_attr(fc0, 0, kRport0, kRport0, &attr), QVT_STATUS_UNKNOWN_LWWN);

    uint32_t host = 0, bus = 9, target = 9;
    ASSERT_EQ(qvtl_rport_get_scsi_address(fc0, 0, 0, wwn("50:0a:7e:51:aa:00:02:01"), &host, &bus,
                                          &target),
              QVT_STATUS_OK);
    EXPECT_EQ(host, 3u);
    EXPECT_EQ(bus, 0u);
    EXPECT_EQ(target, 1u);

    ASSERT_EQ(qvtl_rport_set_speed(fc0, 0, fc0->pwwn, kRport0, QVT_PORT_SPEED_8GBPS),
              QVT_STATUS_OK);
    ASSERT_EQ(qvtl_rport_get_attr(fc0, 0, 0, kRport0, &attr), QVT_STATUS_OK);
    EXPECT_EQ(attr.assigned_speed, (uint32_t)QVT_PORT_SPEED_8GBPS);
}

// Add and remove need the driver's device; a removed port leaves the list.
TEST_F(Ports, RemotePortAddRemove)
{
    EXPECT_EQ(qvtl_rport_remove(fc0, 0, fc0->pwwn, kRport0), QVT_STATUS_CMD_NOTSUPP);
    ASSERT_EQ(qvtl_rport_remove(fc1, 0, fc1->pwwn, kRport1), QVT_STATUS_OK);
    wwn_t rports[16];
    int n = 16;
    ASSERT_EQ(qvtl_lport_get_rports(fc1, 0, fc1->pwwn, rports, &n), QVT_STATUS_OK);
    EXPECT_EQ(n, 0);
    wwn_t added = wwn("50:0a:7e:51:dd:00:01:01");
    ASSERT_EQ(qvtl_rport_add(fc1, 0, fc1->pwwn, kRport1), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_rport_add(fc1, 0, fc1->pwwn, added), QVT_STATUS_OK);
    n = 16;
    ASSERT_EQ(qvtl_lport_get_rports(fc1, 0, fc1->pwwn, rports, &n), QVT_STATUS_OK);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(rports[0], kRport1);
    EXPECT_EQ(rports[1], added);
}

// Statistics advance with each read and start again after a reset, on every
// object of the login model.
TEST_F(Ports, StatisticsAdvanceAndReset)
{
    const qvtl_stats_t *desc = nullptr;
    qvt_lport_stats_t a{}, b{};
    ASSERT_EQ(qvtl_lport_get_stats(fc0, 0, fc0->pwwn, &desc, &a), QVT_STATUS_OK);
    EXPECT_EQ(desc, &qvtl_qvt_lport_stats);
    ASSERT_EQ(qvtl_lport_get_stats(fc0, 0, fc0->pwwn, &desc, &b), QVT_STATUS_OK);
    EXPECT_NE(memcmp(&a, &b, sizeof a), 0);
    ASSERT_EQ(qvtl_lport_reset_stats(fc0, 0, fc0->pwwn), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_lport_get_stats(fc0, 0, fc0->pwwn, &desc, &b), QVT_STATUS_OK);
    EXPECT_LT(b.words[0], a.words[0]);

    qvt_rport_stats_t r1{}, r2{};
    ASSERT_EQ(qvtl_rport_get_stats(fc0, 0, 0, kRport0, &desc, &r1), QVT_STATUS_OK);
    EXPECT_EQ(desc, &qvtl_qvt_rport_stats);
    ASSERT_EQ(qvtl_rport_reset_stats(fc0, 0, 0, kRport0), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_rport_get_stats(fc0, 0, 0, kRport0, &desc, &r2), QVT_STATUS_OK);
    EXPECT_LT(r2.words[0], r1.words[0]);

    qvt_vf_stats_t vf{};
    ASSERT_EQ(qvtl_vf_get_stats(fc0, 0, &desc, &vf), QVT_STATUS_OK);
    EXPECT_EQ(desc, &qvtl_qvt_vf_stats);
    EXPECT_NE(vf.words[0], 0u);
    EXPECT_EQ(qvtl_vf_reset_stats(fc0, 0), QVT_STATUS_OK);

    qvt_itnim_iostats_t io{};
    ASSERT_EQ(qvtl_lport_get_iostats(fc1, 0, fc1->pwwn, &desc, &io), QVT_STATUS_OK);
    EXPECT_EQ(desc, &qvtl_qvt_itnim_iostats);
    EXPECT_EQ(qvtl_lport_get_stats(fc0, 0, kRport0, &desc, &a), QVT_STATUS_UNKNOWN_LWWN);
}

// The ITN of the base port and a remote port: online, with IO throughput;
// blocking its target resets shows in the attributes, the query and the
// stored "trs-cfg"; the bsg nodes cannot carry the setting.
TEST_F(Ports, ItnAndTargetResetBlocking)
{
    qvt_itnim_attr_t attr{};
    ASSERT_EQ(qvtl_itnim_get_attr(fc1, 0, fc1->pwwn, kRport1, &attr), QVT_STATUS_OK);
    EXPECT_EQ(attr.state, (uint32_t)QVT_ITNIM_ONLINE);
    EXPECT_EQ(attr.trs_blocked, 0);
    const qvtl_stats_t *desc = nullptr;
    qvt_itnim_iostats_t io{};
    ASSERT_EQ(qvtl_itnim_get_iostats(fc1, 0, fc1->pwwn, kRport1, &desc, &io), QVT_STATUS_OK);
    EXPECT_NE(qvtl_itnim_get_iothroughput(desc, &io), 0u);
    EXPECT_EQ(qvtl_itnim_get_iothroughput(&qvtl_qvt_vf_stats, &io), 0u);
    qvt_itnim_stats_t its{};
    ASSERT_EQ(qvtl_itnim_get_itnstats(fc0, 0, fc0->pwwn, kRport0, &desc, &its), QVT_STATUS_OK);
    EXPECT_EQ(desc, &qvtl_qvt_itnim_stats);
    EXPECT_EQ(qvtl_itnim_reset_stats(fc0, 0, fc0->pwwn, kRport0), QVT_STATUS_OK);

    ASSERT_EQ(qvtl_itnim_trs_disable(fc1, 0, 0, kRport1), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_itnim_get_attr(fc1, 0, fc1->pwwn, kRport1, &attr), QVT_STATUS_OK);
    EXPECT_EQ(attr.trs_blocked, 1);
    uint16_t count = 0;
    qvt_trs_list_t list[QVT_TRS_LIST_MAX];
    ASSERT_EQ(qvtl_itnim_trs_query(fc1, &count, list), QVT_STATUS_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].lpwwn, fc1->pwwn);
    EXPECT_EQ(list[0].rpwwn, kRport1);
    EXPECT_NE(conf().find("-trs-cfg = "), std::string::npos) << conf();

    ASSERT_EQ(qvtl_itnim_trs_enable(fc1, 0, fc1->pwwn, kRport1), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_itnim_trs_query(fc1, &count, list), QVT_STATUS_OK);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(qvtl_itnim_trs_disable(fc1, 0, fc1->pwwn, kRport1), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_itnim_trs_clear(fc1), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_itnim_get_attr(fc1, 0, fc1->pwwn, kRport1, &attr), QVT_STATUS_OK);
    EXPECT_EQ(attr.trs_blocked, 0);

    EXPECT_EQ(qvtl_itnim_trs_disable(fc0, 0, fc0->pwwn, kRport0), QVT_STATUS_CMD_NOTSUPP);
    EXPECT_EQ(qvtl_itnim_trs_query(fc0, &count, list), QVT_STATUS_CMD_NOTSUPP);
}

// The virtual-fabric operations the drivers do not offer send nothing.
TEST_F(Ports, VirtualFabricOperationsAreNotSupported)
{
    uint16_t ids[4] = {7, 7, 7, 7};
    int n = 4;
    qvt_lport_cfg_t cfg{};
    qvt_vf_attr_t attr{};
    qvt_status_t results[] = {qvtl_vf_mode_enable(fc0, 1),    qvtl_vf_mode_disable(fc0),
                              qvtl_vf_add(fc0, 1, &cfg),      qvtl_vf_delete(fc0, 1),
                              qvtl_vf_list(fc0, ids, &n),     qvtl_vf_list_all(fc0, ids, &n),
                              qvtl_vf_get_attr(fc0, 1, &attr)};
    for (qvt_status_t st : results)
        EXPECT_EQ(st, QVT_STATUS_CMD_NOTSUPP);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(ids[0], 7);
    EXPECT_TRUE(sim.journal().empty());
}

}  // namespace
