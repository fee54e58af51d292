// The Ethernet and CNA functions of the agent library: the conversions and
// texts, the vNIC statistics rows, and the entry points over the simulator's
// default topology with the commands they send.
#include <cstddef>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AgtLibEthPort.h"
#include "AgtLibPortCee.h"
#include "AgtLibVnicStats.h"
#include "CnaAdapter.h"
#include "CnaEthPort.h"
#include "SimFixture.h"
#include "qvt_ethboot_records.h"
#include "qvt_ioc_records.h"
#include "qvt_pcifn_records.h"
#include "qvtl_cee.h"
#include "qvtl_debug.h"
#include "qvtl_state_names.h"
#include "qvtl_status.h"
#include "sim_control.h"

namespace {

// Ethernet functions of the converged adapter (adapter 2) of the default
// topology: port 0 and port 1; port 0's FCoE function.
const char *const kEth0 = "0A:7E:51:00:02:20";
const char *const kEth1 = "0A:7E:51:00:02:21";
// This MAC belongs to no Ethernet function, yet the CEE counters and the list of a port's Ethernet
// functions are also reached through it.
const char *const kFcoe0 = "0A:7E:51:00:02:10";

TEST(CeeTexts, PfcStateOfAGroup)
{
    // pgid[p] is the group of priority p, and bit p of pfc says whether that priority has flow
    // control. A group is Enabled when all its priorities have the bit, Disabled when none has,
    // and Error when they differ. In the last two rows 0x06 covers priorities 1 and 2, which are
    // the whole of group 1 and no part of group 0.
    struct Case {
        uint8_t pgid[8];
        uint8_t pfc;
        int group;
        const char *text;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0x08, 0, "Error"},     // one of eight
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0x08, 1, "Disabled"},  // a group without priorities
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0xFF, 0, "Enabled"},
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0x00, 0, "Disabled"},
        {{0, 1, 1, 0, 0, 0, 0, 0}, 0x06, 1, "Enabled"},  // both of group 1
        {{0, 1, 1, 0, 0, 0, 0, 0}, 0x06, 0, "Disabled"},
    };
    for (const Case &c : cases) {
        qvt_cee_dcbx_cfg_t cfg{};
        memcpy(cfg.pgid, c.pgid, sizeof cfg.pgid);
        cfg.pfc_primap = c.pfc;
        char text[12];
        cna_getPfcEnabledStr(&cfg, c.group, text, sizeof text);
        EXPECT_STREQ(c.text, text) << int(c.pfc) << " group " << c.group;
    }
    // A short buffer gets a cut, terminated text.
    qvt_cee_dcbx_cfg_t cfg{};
    // Room for three characters and the terminator, so "Disabled" becomes "Dis".
    char small[4];
    cna_getPfcEnabledStr(&cfg, 0, small, sizeof small);
    EXPECT_STREQ("Dis", small);
}

TEST(CeeTexts, CapabilityBitsAndLists)
{
    // The lookup takes exactly one bit. 0x0014 is BRIDGE and ROUTER together and so has no name
    // here; splitting a mask into its bits is left to convertLldpConf below.
    struct Case {
        uint16_t bit;
        const char *text;
    } cases[] = {{0x0001, "OTHER"},   {0x0002, "REPEATER"},    {0x0004, "BRIDGE"},
                 {0x0008, "WAP"},     {0x0010, "ROUTER"},      {0x0020, "PHONE"},
                 {0x0040, "DOCSIS"},  {0x0080, "END STATION"}, {0x0100, "C-VLAN"},
                 {0x0200, "S-VLAN"},  {0x0400, "TPMR"},        {0x0800, "UNKNOWN"},
                 {0x8000, "UNKNOWN"}, {0x0000, "UNKNOWN"},     {0x0014, "UNKNOWN"}};
    for (const Case &c : cases)
        EXPECT_STREQ(c.text, lldp_cap_string(c.bit)) << c.bit;

    qvt_cee_lldp_cfg_t lldp{};
    lldp.chassis_id.len = 1;
    // Each set bit adds its name in ascending order: 0x0014 is 0x0004 + 0x0010. A bit without a
    // name still adds UNKNOWN, whereas an empty mask reads "--".
    for (const auto &c :
         {std::make_pair(0x0014, "BRIDGE, ROUTER"), std::make_pair(0x0800, "UNKNOWN"),
          std::make_pair(0x0000, "--"), std::make_pair(0x8001, "OTHER, UNKNOWN")}) {
        lldp.enabled_system_cap = uint16_t(c.first);
        cnaLldpInfo_t info{};
        convertLldpConf(&lldp, &info, true, true);
        EXPECT_STREQ(c.second, info.sysCap);
    }
}

// The partner's texts are data: a value filling all 128 bytes without a NUL
// is copied whole and terminated, a '%' stays as it is, and nothing sent
// reads "--".
TEST(CeeTexts, PartnerTextsAreCopiedBounded)
{
    qvt_cee_lldp_cfg_t lldp{};
    // No NUL is left in the field, so only the length can end the copy; the destination needs a
    // 129th byte for the terminator.
    memset(lldp.sys_name.value, 'n', sizeof lldp.sys_name.value);
    lldp.sys_name.len = 128;
    // Had the text been used as a printf format, these specifiers would be expanded or would write
    // to memory. It has to come out character for character.
    const char desc[] = "%s%n%x";
    memcpy(lldp.sys_desc.value, desc, sizeof desc);
    lldp.sys_desc.len = sizeof desc - 1;
    // The bytes are there but the length stays 0, which shows that the length decides and not the
    // content.
    memset(lldp.port_desc.value, 'p', 10);  // a length of 0 says it was not sent
    cnaLldpInfo_t info{};
    convertLldpConf(&lldp, &info, true, false);
    EXPECT_EQ(std::string(128, 'n'), info.sysName);
    EXPECT_STREQ(desc, info.sysDescr);
    EXPECT_STREQ("--", info.portDescr);
    EXPECT_STREQ("--", info.portId);
    EXPECT_STREQ("", info.chassisName);

    // With the third argument false all six texts read "--", even those whose source has a value.
    cnaLldpInfo_t none{};
    convertLldpConf(&lldp, &none, false, false);
    for (const char *t :
         {none.sysName, none.sysDescr, none.chassisName, none.portId, none.portDescr, none.sysCap})
        EXPECT_STREQ("--", t);
    convertLldpConf(nullptr, &none, true, true);  // nothing happens
    EXPECT_EQ(-1, cna_getCeePriorityInfo(nullptr, nullptr));
}

// Units are 100 Mbps. Below 10 units the text is in Mbps, from 10 on in Gbps with a decimal only
// when needed: 25 gives 2.5 Gbps and 30 gives 3 Gbps. A negative count means no value.
TEST(EthTexts, BandwidthTextsAndRange)
{
    struct Case {
        int units;
        const char *text;
    } cases[] = {{-1, "--"},      {0, "0 Mbps"},    {5, "500 Mbps"},
                 {9, "900 Mbps"}, {10, "1 Gbps"},   {25, "2.5 Gbps"},
                 {30, "3 Gbps"},  {100, "10 Gbps"}, {101, "10.1 Gbps"}};
    for (const Case &c : cases)
        EXPECT_EQ(c.text, cnaBandwidthText(c.units)) << c.units;

    // The argument is in Mbps, and it is the count of 100 Mbps units that must fit 16 bits.
    // 6553599 / 100 = 65535 still fits. Division truncates toward zero, so -99 gives 0 and fits as
    // well.
    for (int fits : {-99, -1, 0, 150, 6553599})
        EXPECT_TRUE(cnaBandwidthFits(fits)) << fits;
    // 6553600 gives 65536 units and -100 gives -1, the first values outside on either side. The
    // smallest int is written as a subtraction because 2147483648 is not an int literal.
    for (int cut : {-100, -2147483647 - 1, 6553600, 2147483647})
        EXPECT_FALSE(cnaBandwidthFits(cut)) << cut;
}

TEST(EthTexts, PciFunctionTypeTexts)
{
    // Case does not matter. A text that begins with "nic" is accepted with a suffix, as in
    // "Nic-2", while the other names must match in full: "eth0" and "fcx" are refused.
    struct Case {
        const char *type;
        int cls;  // 0: no class
    } cases[] = {{"nic", 512},   {"NIC", 512},      {"Nic-2", 512}, {"eth", 512},
                 {"ETH", 512},   {"Ethernet", 512}, {"fc", 3076},   {"FC", 3076},
                 {"fcoe", 3076}, {"HBA", 3076},     {"vhba", 3076}, {"", 0},
                 {"ni", 0},      {"eth0", 0},       {"fcx", 0},     {"iscsi", 0}};
    for (const Case &c : cases) {
        // 7 is neither of the two classes, so a refused type that still wrote to the output would
        // be noticed.
        qvi_pcifn_class_t cls = qvi_pcifn_class_t(7);
        EXPECT_EQ(c.cls != 0, cnaPciFnClassOfType(c.type, cls)) << c.type;
        EXPECT_EQ(c.cls != 0 ? c.cls : 7, int(cls)) << c.type;
    }
    qvi_pcifn_class_t cls = QVI_PCIFN_CLASS_FC;
    // The embedded NUL would end a C string comparison after "eth" and let the text pass. All six
    // characters have to count.
    EXPECT_FALSE(cnaPciFnClassOfType(std::string("eth\0fc", 6), cls));
}

// A record whose every word is its own index + 1000, with the counts set.
std::unique_ptr<vnicStats> numberedStats()
{
    // Numbering every word makes a row's value tell which field it was read from. The count fields
    // get numbers too, so a test must overwrite the counts it depends on before it builds rows.
    std::unique_ptr<vnicStats> s(new vnicStats());
    uint64_t *words = reinterpret_cast<uint64_t *>(s.get());
    for (size_t i = 0; i < sizeof(vnicStats) / 8; ++i)
        words[i] = 1000 + i;
    return s;
}

uint64_t wordOf(const vnicStats &s, const uint64_t &field)
{
    // The index of a field in 64-bit words, taken from its address. The field must be a reference
    // into s itself; a copy would give a meaningless distance. In a numbered record the field's
    // value is 1000 plus this index.
    return (reinterpret_cast<const uint8_t *>(&field) - reinterpret_cast<const uint8_t *>(&s)) / 8;
}

Json::Value rowsOf(const vnicStats &s)
{
    Json::Value rows;
    cnaAppendVnicRows(s, rows);
    return rows;
}

// The row named `name`, or null.
Json::Value rowNamed(const Json::Value &rows, const std::string &name)
{
    // Names are compared exactly, including a trailing space as in "HW consumer index ". For a
    // missing row the null value reads as an empty text, so a comparison fails instead of
    // crashing.
    for (const Json::Value &r : rows)
        if (r["name"].asString() == name)
            return r;
    return Json::Value();
}

// 23 fixed rows; 12 per transmit function and 17 per queue; 10 per receive
// function, 2 per path and 13 per path queue.
constexpr unsigned kFixedRows = 21;

TEST(VnicRows, FunctionsQueuesAndPathsByTheirCounts)
{
    auto s = numberedStats();
    s->num_txf = 2;
    // The functions have different queue counts so that a queue's index within its function
    // differs from its index in the record.
    s->txf_stats[0].num_txq = 2;
    s->txf_stats[1].num_txq = 1;
    s->num_rxf = 1;
    s->rxf_stats[0].num_rxp = 2;
    s->rxp_stats[0].num_rxq = 2;
    s->rxp_stats[1].num_rxq = 2;
    const Json::Value rows = rowsOf(*s);
    // The sum is 21 + 24 + 51 + 10 + 56 = 162 rows.
    ASSERT_EQ(kFixedRows + 2 * 12 + 3 * 17 + 10 + 2 * (2 + 2 * 13), rows.size());
    EXPECT_EQ("Link toggle count", rows[0]["name"].asString());
    EXPECT_EQ("BPC stats - Tx Pause", rows[2]["name"].asString());
    // Eight words share one row: words 2 to 9 of the record, joined by commas.
    EXPECT_EQ("1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009", rows[2]["value"].asString());
    EXPECT_EQ("RAD Stats - mcast vlan", rows[16]["name"].asString());
    for (const Json::Value &r : rows)
        EXPECT_EQ(0, r["id"].asInt());

    // Labels restart per function; function 1's queue 0 is txq_stats[2].
    const Json::Value q = rowNamed(rows, "Tx Function 1 - Tx Queue 0 - Tx stops");
    // Transmit queue records lie one after another across the functions. Function 0 owns records 0
    // and 1, so function 1 begins at record 2 although its label says Queue 0.
    EXPECT_EQ(std::to_string(1000 + wordOf(*s, s->txq_stats[2].tx_stop)), q["value"].asString());
    EXPECT_TRUE(rowNamed(rows, "Tx Function 1 - Tx Queue 1 - Tx stops").isNull());
    EXPECT_EQ(
        std::to_string(1000 + wordOf(*s, s->txq_stats[1].hw_cons_idx)),
        rowNamed(rows, "Tx Function 0 - Tx Queue 1 - HW consumer index ")["value"].asString());
    EXPECT_EQ(std::to_string(1000 + wordOf(*s, s->txf_stats[1].ucast)),
              rowNamed(rows, "Tx Function 1 - ucast packets")["value"].asString());
    // Path 1's queue 1 is its own second queue record.
    EXPECT_EQ(std::to_string(1000 + wordOf(*s, s->rxp_stats[1].rxq_stats[1].cons_idx)),
              rowNamed(rows, "Rx Function 0 - Rx Path 1 - Rx Queue 1 - consumer index")["value"]
                  .asString());
    // The row named "tcq hw index" is read from cq_hw_idx, which belongs to the path and not to
    // one of its queues.
    EXPECT_EQ(std::to_string(1000 + wordOf(*s, s->rxp_stats[1].cq_hw_idx)),
              rowNamed(rows, "Rx Function 0 - Rx Path 1 - tcq hw index")["value"].asString());
    EXPECT_EQ("Rx Function 0 - Rx Path 1 - Rx Queue 1 - consumer index",
              rows[rows.size() - 1]["name"].asString());
}

// Counts past the record's room stop the rows where the room ends; a
// negative count (low 32 bits) reads 0. The sanitized build shows that
// nothing past the record is read.
TEST(VnicRows, CountsBeyondTheRoomAndNegative)
{
    // The counts are 64-bit fields of which the low 32 bits are read as a signed number:
    // 0x100000001 is 1, and 0x80000000 is negative and so 0. The record has room for 8 transmit
    // functions, 8 transmit queues in all, 16 receive functions, 16 paths in all and 2 queues per
    // path. In the last row two functions ask for 9 paths each, and 16 of the 18 get rows: 2 * 10
    // + 16 * 2 = 52.
    struct Case {
        const char *what;
        uint64_t txf, txq, rxf, rxp, rxq;
        unsigned rows;
    } cases[] = {
        {"all over", 100, 100, 100, 100, 100, 8 * 12 + 8 * 17 + 16 * 10 + 16 * (2 + 2 * 13)},
        {"negative", 0xFFFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0},
        {"negative queues", 1, 0xFFFFFFFFu, 1, 0xFFFFFFFEu, 0, 12 + 10},
        {"high word ignored", 0x100000001ull, 0, 0, 0, 0, 12},
        {"paths without queues", 0, 0, 2, 9, 0xFFFFFFFFu, 2 * 10 + 16 * 2},
    };
    for (const Case &c : cases) {
        auto s = numberedStats();
        s->num_txf = c.txf;
        // Every function record gets the count, not just those within num_txf, so a walk that goes
        // too far meets large counts there as well.
        for (vnicStatsTxf &f : s->txf_stats)
            f.num_txq = c.txq;
        s->num_rxf = c.rxf;
        for (vnicStatsRxf &f : s->rxf_stats)
            f.num_rxp = c.rxp;
        for (vnicStatsRxp &p : s->rxp_stats)
            p.num_rxq = c.rxq;
        EXPECT_EQ(kFixedRows + c.rows, rowsOf(*s).size()) << c.what;

        // The graph has its six rows whatever the counts are, because each row is a sum over
        // functions and not a row per function.
        Json::Value graph;
        cnaAppendVnicGraphRows(*s, graph);
        ASSERT_EQ(6u, graph.size());
    }
    // The graph sums only the functions the record holds.
    auto s = numberedStats();
    // 100 functions are claimed, so the expected sum below runs over the array itself. The receive
    // count is negative, which leaves its sums at 0.
    s->num_txf = 100;
    s->num_rxf = 0xFFFFFFFFu;
    Json::Value graph;
    cnaAppendVnicGraphRows(*s, graph);
    uint64_t sum = 0;
    for (const vnicStatsTxf &f : s->txf_stats)
        sum += f.ucast;
    EXPECT_EQ(std::to_string(sum), graph[0]["value"].asString());
    EXPECT_EQ("0", graph[3]["value"].asString());
}

TEST(VnicRows, GraphRowsInTheirOrder)
{
    auto s = numberedStats();
    s->num_txf = 2;
    s->num_rxf = 1;
    // UINT64_MAX + 2 wraps to 1, the value expected for "Txf errors".
    s->txf_stats[0].errors = UINT64_MAX;  // the sums wrap
    s->txf_stats[1].errors = 2;
    Json::Value graph;
    cnaAppendVnicGraphRows(*s, graph);
    // The rows are compared by position, and their ids are not in ascending order. A change of
    // order fails here even if every value is right.
    const struct {
        int id;
        const char *name;
        uint64_t value;
    } rows[] = {
        {12006, "Txf ucast packets", s->txf_stats[0].ucast + s->txf_stats[1].ucast},
        {12005, "Txf ucast octets", s->txf_stats[0].ucast_octets + s->txf_stats[1].ucast_octets},
        {12007, "Txf errors", 1},
        {12009, "Rxf ucast packets", s->rxf_stats[0].ucast},
        {12008, "Rxf ucast octets", s->rxf_stats[0].ucast_octets},
        {12010, "Rxf frame drops", s->rxf_stats[0].frame_drops},
    };
    // The loop indexes six rows, so another size has to stop the test first.
    ASSERT_EQ(6u, graph.size());
    for (Json::ArrayIndex i = 0; i < 6; ++i) {
        EXPECT_EQ(rows[i].id, graph[i]["id"].asInt());
        EXPECT_EQ(rows[i].name, graph[i]["name"].asString());
        EXPECT_EQ(std::to_string(rows[i].value), graph[i]["value"].asString());
    }
}

// Row names are made on first use and then shared: threads that reach the
// same names at once all get them whole, and the rows outlive no name.
TEST(VnicRows, NamesAlikeFromThreadsAtOnce)
{
    auto s = numberedStats();
    // Counts above the room make each thread walk all 8 transmit and 16 receive functions and so
    // ask for as many names as possible.
    s->num_txf = s->num_rxf = 100;
    for (vnicStatsTxf &f : s->txf_stats)
        f.num_txq = 100;
    // One path per function spreads the 16 path records over all 16 receive functions. With more,
    // the first functions would use them up and the later ones would have no path names.
    for (vnicStatsRxf &f : s->rxf_stats)
        f.num_rxp = 1;
    for (vnicStatsRxp &p : s->rxp_stats)
        p.num_rxq = 2;
    std::vector<Json::Value> rows(6);
    std::vector<std::thread> threads;
    // Each thread writes only its own element, and the vector got its full size beforehand, so the
    // references stay valid. The statistics record is shared but only read.
    for (Json::Value &r : rows)
        threads.emplace_back([&s, &r] { cnaAppendVnicRows(*s, r); });
    for (std::thread &t : threads)
        t.join();
    // The comparison runs after the joins, so it also reads the names once the threads that built
    // the rows have ended.
    for (const Json::Value &r : rows)
        EXPECT_EQ(rows[0], r);
    EXPECT_EQ("Rx Function 15 - Rx Path 0 - Rx Queue 1 - consumer index",
              rows[0][rows[0].size() - 1]["name"].asString());
    EXPECT_EQ(kFixedRows + 8 * 12 + 8 * 17 + 16 * 10 + 16 * (2 + 2 * 13), rows[0].size());
}

// The entry points over the default topology, with the commands they send.
class EthernetEntry : public AgentSim {
protected:
    void SetUp() override
    {
        // The topology file is looked up beside the lab topology: everything up to the last slash
        // is kept and the file name replaced.
        std::string lab = QVT_LAB_TOPOLOGY;
        std::ifstream in(lab.substr(0, lab.rfind('/') + 1) + "default.json");
        Json::Value topology;
        in >> topology;
        start(topology);
        // Tests count commands exactly, so the journal must hold nothing from the start-up.
        root->clear_journal();
    }
    // The commands of `code` in the journal.
    std::vector<qvtsim::JournalEntry> sent(uint32_t code) const
    {
        // The entries are collected in journal order over all nodes. A test that checks several
        // calls has to clear the journal between them, or the earlier commands are counted again.
        std::vector<qvtsim::JournalEntry> out;
        for (const qvtsim::JournalEntry &e : root->journal())
            if (e.code == code)
                out.push_back(e);
        return out;
    }
    static Json::Value macRequest(const char *mac) { return request("mac", mac); }
    // An error reply must consist of the "error" member alone. The size check catches a reply that
    // carries a status or data next to it.
    static void expectError(const Json::Value &v, int code, const std::string &message)
    {
        EXPECT_EQ(code, v["error"]["code"].asInt()) << v;
        EXPECT_EQ(message, v["error"]["message"].asString()) << v;
        EXPECT_EQ(1u, v.size()) << v;
    }
};

// A vNIC of port 1 is created through port 0's first function (the FCoE
// function of port 0), naming port 1, with the bandwidths in 100 Mbps.
TEST_F(EthernetEntry, CreateSendsUnitsThroughPortZero)
{
    Json::Value req = macRequest(kEth1);
    // 150 Mbps is no whole number of units and is cut to 1; 1000 Mbps makes 10.
    req["minBandwidth"] = 150;
    req["maxBandwidth"] = 1000;
    Json::Value v = createvNIC(req);
    EXPECT_EQ(0, v["status"].asInt()) << v;
    auto cmds = sent(QVT_IOCMD_PCIFN_CREATE);
    ASSERT_EQ(1u, cmds.size());
    EXPECT_EQ(1u, qvtsim::u16_at(cmds[0].payload, 8));    // bw_min
    EXPECT_EQ(10u, qvtsim::u16_at(cmds[0].payload, 10));  // bw_max
    // The command goes out through a function of port 0, so the payload is the one place that
    // names port 1 as the target.
    EXPECT_EQ(1u, cmds[0].payload[12]);                   // port
    EXPECT_EQ(unsigned(QVI_PCIFN_CLASS_ETH), qvtsim::u32_at(cmds[0].payload, 16));
    EXPECT_NE(std::string::npos, cmds[0].node.find("fc_host")) << cmds[0].node;

    // Bandwidths that 16 bits would cut are refused before any command.
    root->clear_journal();
    // These come to 65536 and -1 units. Cut to 16 bits they would be sent as 0 and 65535, which
    // are valid but quite different limits.
    for (int cut : {6553600, -100}) {
        req["maxBandwidth"] = cut;
        expectError(createvNIC(req), 50, "Bad Value.");
    }
    EXPECT_TRUE(sent(QVT_IOCMD_PCIFN_CREATE).empty());

    // A lower-case MAC passes the check and names nothing.
    req = macRequest("0a:7e:51:00:02:21");
    // The format check accepts both cases, but the lookup compares the text as it is. The reason
    // in the brackets stays empty because no command was tried.
    expectError(createvNIC(req), 2703, "Unable to create vNIC.[]");
    expectError(createvNIC(macRequest("0A:7E:51:00:02")), 56, "Invalid MAC format.");
}

TEST_F(EthernetEntry, DeleteStopsAtTheFirstFailure)
{
    Json::Value req = macRequest(kEth0);
    // The first entry is well formed but names a function that does not exist; the second cannot
    // be parsed. The message holds only the first one's status, which shows that the second was
    // never looked at.
    req["pciFunctionIndices"].append("2/0/15");
    req["pciFunctionIndices"].append("bad");
    expectError(deletevNICs(req), 2704,
                std::string("Unable to delete vNICs.[") +
                    qvtl_status_to_string(QVT_STATUS_INV_PCIFN) + "]");
    // The bad entry stops the list with its own line.
    req["pciFunctionIndices"] = Json::Value(Json::arrayValue);
    // In the opposite order the parse error comes first, and no status text for 2/0/15 follows it.
    req["pciFunctionIndices"].append("bad");
    req["pciFunctionIndices"].append("2/0/15");
    expectError(deletevNICs(req), 2704, "Unable to delete vNICs.Invalid picFN from GUI error: bad");
    // This covers both lists: a function that does not exist is refused before a delete command is
    // sent.
    EXPECT_TRUE(sent(QVT_IOCMD_PCIFN_DELETE).empty());

    req["pciFunctionIndices"] = Json::Value(Json::arrayValue);
    // An empty list is a success with nothing to do.
    EXPECT_EQ(0, deletevNICs(req)["status"].asInt());
    req["pciFunctionIndices"].append(7);  // not a text
    expectError(deletevNICs(req), 50, "Bad Value.");
}

TEST_F(EthernetEntry, ModifyChecksEveryElement)
{
    // The rows go from the form of an element to its values. "2/0/02" is refused because a leading
    // zero is not accepted. A null message stands for the text with the library's status string,
    // which is put together in the loop.
    struct Case {
        const char *vnics;
        int code;
        const char *message;
    } cases[] = {
        {"[5]", 55, "Not a JSON Object format."},
        {R"([{"minBandwidth": 100}])", 50, "Bad Value."},
        {R"([{"pcifnNumber": null}])", 50, "Bad Value."},
        {R"([{"pcifnNumber": "2/0/02"}])", 2705,
         "Unable to modify vNIC or vHBA properties.Invalid picFN from GUI error: 2/0/02"},
        {R"([{"pcifnNumber": "2/0/15", "maxBandwidth": 1000}])", 2705, nullptr},
        // A cut bandwidth anywhere stops the list before the first change.
        {R"([{"pcifnNumber": "2/0/2", "maxBandwidth": 1000},
             {"pcifnNumber": "2/0/2", "maxBandwidth": 6553600}])",
         50, "Bad Value."},
    };
    for (const Case &c : cases) {
        Json::Value req = macRequest(kEth0);
        req["vNICs"] = qvttest::parseJson(c.vnics);
        const std::string message =
            c.message ? c.message
                      : std::string("Unable to modify vNIC or vHBA properties.[2/0/15: ") +
                            qvtl_status_to_string(QVT_STATUS_INV_PCIFN) + "]";
        expectError(modifyvNIC(req), c.code, message);
    }
    // One check for all rows. For the last row it matters most: its first element is valid, so the
    // whole list must have been checked before anything was changed.
    EXPECT_TRUE(sent(QVT_IOCMD_PCIFN_SET_BW).empty());
}

TEST_F(EthernetEntry, PciFunctionTypeSendsTheClassOrRefuses)
{
    struct Case {
        const char *type;
        int cls;  // 0: refused with 50
    } cases[] = {{"NIC", 512},   {"nic-part", 512}, {"eth", 512}, {"Ethernet", 512}, {"fc", 3076},
                 {"FCoE", 3076}, {"vhba", 3076},    {"", 0},      {"iscsi", 0}};
    for (const Case &c : cases) {
        // Without this the commands of earlier rows would be counted too, and the check for
        // exactly one would fail from the second accepted type on.
        root->clear_journal();
        Json::Value req = qvttest::object({{"indexStr", kEth0}, {"pciFnNumber", "2/0/2"}});
        req["type"] = c.type;
        Json::Value v = setPciFnType(req);
        auto cmds = sent(QVT_IOCMD_PCIFN_CFG_TYPE);
        // A refused type must stop before the command, not merely report the error afterwards.
        if (c.cls == 0) {
            expectError(v, 50, "Bad Value.");
            EXPECT_TRUE(cmds.empty()) << c.type;
            continue;
        }
        EXPECT_EQ(0, v["status"].asInt()) << c.type << v;
        ASSERT_EQ(1u, cmds.size()) << c.type;
        // The class is the 32-bit word at payload offset 16, and the function number the 16-bit
        // word at 6, here 2 from "2/0/2".
        EXPECT_EQ(unsigned(c.cls), qvtsim::u32_at(cmds[0].payload, 16)) << c.type;
        EXPECT_EQ(2u, qvtsim::u16_at(cmds[0].payload, 6)) << c.type;
    }
    Json::Value req = qvttest::object(
        {{"indexStr", "20:00:0A:7E:51:99:99:99"}, {"pciFnNumber", "2/0/2"}, {"type", "nic"}});
    expectError(setPciFnType(req), 2705,
                "Unable to modify vNIC or vHBA properties.[20:00:0A:7E:51:99:99:99: Port "
                "20:00:0A:7E:51:99:99:99 not found]");
    // The port in the request is still the unknown one, yet the reply complains about the number:
    // the number is parsed before the port is looked up.
    req["pciFnNumber"] = "1/0";
    expectError(setPciFnType(req), 2705,
                "Unable to modify vNIC or vHBA properties.Invalid PCI Function Number: 1/0");
    // The bad number is also still there, so the type is checked even earlier.
    req["type"] = 3;
    expectError(setPciFnType(req), 50, "Bad Value.");
}

TEST_F(EthernetEntry, PciFunctionStatusList)
{
    Json::Value req;
    // The first entry is valid and is carried out; the second names an adapter that is not there.
    // Unlike the bandwidths in modifyvNIC, an entry that cannot be found does not hold back those
    // before it.
    req["pciFunctions"] = qvttest::parseJson(
        R"([{"pciFunction": "2/0/2", "pciFunctionEnable": false},
            {"pciFunction": "9/0/2", "pciFunctionEnable": true}])");
    expectError(setPciFnStatus(req), 2705,
                "Unable to modify vNIC or vHBA properties.[9/0/2: PCI Function not found]");
    EXPECT_EQ(1u, sent(QVT_IOCMD_PCIFN_DISABLE).size());
    EXPECT_TRUE(sent(QVT_IOCMD_PCIFN_ENABLE).empty());
    // The text "true" is not taken for a boolean, and an element that is no object gets the same
    // code.
    for (const char *bad : {R"([{"pciFunction": "2/0/2", "pciFunctionEnable": "true"}])", "[7]"})
        expectError(setPciFnStatus(request("pciFunctions", qvttest::parseJson(bad))), 50,
                    "Bad Value.");
    expectError(setPciFnStatus(request("pciFunctions", Json::Value(Json::objectValue))), 54,
                "Not a JSON array format.");
    EXPECT_EQ(
        0,
        setPciFnStatus(request("pciFunctions", Json::Value(Json::arrayValue)))["status"].asInt());
}

// Port 1's network boot is already on: the enable step's 173 is no failure
// and the VLAN is still sent.
TEST_F(EthernetEntry, SetEthPortPxeAlreadyOnAndFailingLogLevel)
{
    // propArray chooses which members of ethPort are applied. The log level is present here but
    // not named, so no log level command may be sent.
    Json::Value req = macRequest(kEth1);
    req["ethPort"] = qvttest::parseJson(R"({"pxeData": {"pxeBootEnabled": true, "vlanId": 5},
                                            "ethLogLevel": 2})");
    req["propArray"] = qvttest::parseJson(R"(["pxeData"])");
    EXPECT_EQ(0, setEthPort(req)["status"].asInt());
    auto cfg = sent(QVT_IOCMD_ETHBOOT_CFG);
    ASSERT_EQ(1u, cfg.size());
    // The boot record starts 8 bytes into the payload, so the VLAN lies at 8 plus its offset in
    // the record.
    EXPECT_EQ(5u, qvtsim::u16_at(cfg[0].payload, 8 + offsetof(qvt_ethboot_cfg_t, vlan)));
    EXPECT_TRUE(sent(QVT_IOCMD_LOG_SET_LEVEL).empty());
    Json::Value eth = getEthPortByEthMac(macRequest(kEth1));
    EXPECT_EQ(qvttest::parseJson(R"({"pxeBootEnabled": true, "vlanId": 5})"),
              eth["ethData"]["pxeData"]);

    // A failing log level is listed; the PXE step after it still runs.
    ASSERT_TRUE(qvtsim::force_status(root->root(), QVT_IOCMD_LOG_SET_LEVEL, 13));
    root->clear_journal();
    // The number in the list is neither applied nor reported: the message below names the log
    // level alone.
    req["propArray"] = qvttest::parseJson(R"(["ethLogLevel", "pxeData", 4])");
    req["ethPort"]["pxeData"]["vlanId"] = 6;
    expectError(setEthPort(req), 2202,
                std::string("EthPort set failed.[ethLogLevel:") +
                    qvtl_status_to_string(qvt_status_t(13)) + "]");
    EXPECT_EQ(1u, sent(QVT_IOCMD_ETHBOOT_CFG).size());

    // VLAN ids that 16 bits would cut, and an "ethPort" that is no object.
    root->clear_journal();
    // As 16-bit values these would be sent as 0 and 65535. The log level is still named and would
    // be tried first, so the empty journal below shows that the VLAN is checked before any step
    // runs.
    for (int vlan : {65536, -1}) {
        req["ethPort"]["pxeData"]["vlanId"] = vlan;
        expectError(setEthPort(req), 50, "Bad Value.");
    }
    req["ethPort"] = Json::Value(Json::arrayValue);
    expectError(setEthPort(req), 55, "Not a JSON Object format.");
    EXPECT_TRUE(root->journal().empty());
    // Names only, or absent members: nothing applied.
    req["ethPort"] = Json::Value(Json::objectValue);
    EXPECT_EQ(0, setEthPort(req)["status"].asInt());
    // This request has no ethPort at all and an unknown MAC. The reply is about the missing
    // object, so the form is checked before the port is searched.
    expectError(setEthPort(macRequest("0A:7E:51:00:99:99")), 55, "Not a JSON Object format.");
    req["mac"] = "0A:7E:51:00:99:99";
    expectError(setEthPort(req), 2202, "EthPort set failed.[]");
}

// The default layout's counts reach the rows: two transmit functions with 2
// and 1 queues, one receive function with two paths of two queues.
TEST_F(EthernetEntry, VnicStatisticsOfTheDefaultLayout)
{
    const Json::Value rows = getDynamicvNICStatistics(macRequest(kEth0));
    ASSERT_TRUE(rows.isArray()) << rows;
    const Json::Value link = rowNamed(rows, "Link toggle count");
    ASSERT_FALSE(link.isNull());
    // The simulator numbers the words of its record upward from some start. The link toggle count
    // is word 0, so its value gives that start and the test need not know it.
    const uint64_t base = std::stoull(link["value"].asString());
    // Only the field addresses of this record are used, to work out word indexes; its values are
    // never read.
    vnicStats layout{};
    const Json::Value q = rowNamed(rows, "Tx Function 1 - Tx Queue 0 - Tx stops");
    EXPECT_EQ(std::to_string(base + wordOf(layout, layout.txq_stats[2].tx_stop)),
              q["value"].asString());
    EXPECT_TRUE(rowNamed(rows, "Tx Function 2 - ucast packets").isNull());
    EXPECT_FALSE(rowNamed(rows, "Rx Function 0 - Rx Path 1 - Rx Queue 1 - Rx lro").isNull());
    EXPECT_TRUE(rowNamed(rows, "Rx Function 1 - ucast packets").isNull());
    // The rows from the vNIC record carry id 0. Counting only those keeps rows with other ids out
    // of the sum, which again is 162.
    unsigned vnicRows = 0;
    for (const Json::Value &r : rows)
        vnicRows += r["id"].asInt() == 0;
    EXPECT_EQ(kFixedRows + 2 * 12 + 3 * 17 + 10 + 2 * (2 + 2 * 13), vnicRows);

    const Json::Value graph = getDynamicvNICStatisticsForGraph(macRequest(kEth0));
    ASSERT_EQ(6u, graph.size()) << graph;
    for (const Json::Value &r : graph)
        EXPECT_NE("0", r["value"].asString());

    // A failed IOC read fails the list alone; the graph still answers.
    ASSERT_TRUE(qvtsim::force_status(root->root(), QVT_IOCMD_IOC_GET_STATS, 13));
    expectError(getDynamicvNICStatistics(macRequest(kEth0)), 2701,
                "Unable to fetch vNIC Statistics.");
    EXPECT_EQ(6u, getDynamicvNICStatisticsForGraph(macRequest(kEth0)).size());
    // A failed vNIC read: zeros, no function rows.
    ASSERT_TRUE(qvtsim::clear_forced(root->root()));
    ASSERT_TRUE(qvtsim::force_status(root->root(), QVT_IOCMD_VNIC_GET_STATS, 13));
    const Json::Value zeros = getDynamicvNICStatistics(macRequest(kEth0));
    EXPECT_TRUE(rowNamed(zeros, "Tx Function 0 - ucast packets").isNull());
    // The fixed rows remain after a failed vNIC read, with zeros for values. Zero counts also
    // leave out every function row.
    EXPECT_EQ("0, 0, 0, 0, 0, 0, 0, 0",
              rowNamed(zeros, "BPC stats - Rx Pause")["value"].asString());

    expectError(resetvNICStatistics(macRequest("0A:7E:51:00:99:99")), 2702,
                "Unable to reset vNIC Statistics.[]");
    // The vNIC read is still forced to fail here, so the reset must not depend on it.
    EXPECT_EQ(0, resetvNICStatistics(macRequest(kEth0))["status"].asInt());
}

TEST_F(EthernetEntry, CountersOfUnknownAndKnownPorts)
{
    // Well formed but unknown, so each call gets past the format check and fails at the lookup,
    // each with its own code and message.
    const char *unknown = "0A:7E:51:00:99:99";
    expectError(getDynamicLldpStatistics(macRequest(unknown)), 1101, "Port not found.");
    expectError(resetLldpStatistics(macRequest(unknown)), 2100, "Reset LLDP Statistics failed.");
    expectError(getDynamicEthernetPortStatistics(macRequest(unknown)), 2206,
                "Unable to fetch Ethernet Port Statistics.");
    expectError(resetEthernetPortStatistics(macRequest(unknown)), 2207,
                "Unable to reset Ethernet Port Statistics.[]");
    expectError(getDynamicIOCEthernetStatistics(macRequest(unknown)), 2204,
                "Unable to fetch IocEthernet Statistics.");
    expectError(resetIOCEthernetStatistics(macRequest(unknown)), 2205,
                "Unable to reset IocEthernet Statistics.");
    // A null request has no "mac" member and so already fails the format check.
    expectError(getLldp(Json::Value()), 56, "Invalid MAC format.");
    expectError(getCee(macRequest(unknown)), 1101, "Port not found.");

    // The entry points share one signature, so a list of function pointers can run the same checks
    // over all three.
    for (auto read : {getDynamicLldpStatistics, getDynamicEthernetPortStatistics,
                      getDynamicIOCEthernetStatistics}) {
        Json::Value rows = read(macRequest(kEth0));
        ASSERT_TRUE(rows.isArray()) << rows;
        EXPECT_GT(rows.size(), 0u);
    }
    // The CEE counters through the port's FCoE function's MAC too.
    EXPECT_EQ(18u, getDynamicLldpStatistics(macRequest(kFcoe0)).size());
    // The resets are tried on the port the reads have just shown to answer, so a failure here lies
    // in the reset itself.
    for (auto reset :
         {resetLldpStatistics, resetEthernetPortStatistics, resetIOCEthernetStatistics})
        EXPECT_EQ(0, reset(macRequest(kEth0))["status"].asInt());
}

// The CEE record as the switch and the port state make it: the simulated
// keys of port 0's FCoE function, through which the CEE data is read.
TEST_F(EthernetEntry, CeeStatesAndPartnerConfigurations)
{
    // Overwrites the named members of one simulated function, found by its PCI address. Members
    // that are not named keep their values, so the calls in this test build on each other and
    // their order matters.
    auto setFcoeKeys = [&](const std::string &keys) {
        const Json::Value values = qvttest::parseJson(keys);
        ASSERT_TRUE(qvtsim::update_state(root->root(), [&](Json::Value &s) {
            for (Json::Value &fn : s["functions"])
                if (fn["pci"].asString() == "0000:05:00.0")
                    for (const std::string &k : values.getMemberNames())
                        fn[k] = values[k];
            return true;
        }));
    };
    // The masks are worked out bit by bit. iscsi_primap 17 is bits 0 and 4, hence the list [0, 4].
    // pfc_primap 12 is priorities 2 and 3, exactly the members of group 1, which is therefore
    // Enabled and group 0 Disabled. The capability mask 20 is 0x0014, BRIDGE and ROUTER. The
    // system description has 140 characters, 12 more than the field holds.
    setFcoeKeys(R"({"dcbx_version": 2, "lls_fcoe": 2, "iscsi_primap": 17, "pfc_primap": 12,
                    "pgid": [0, 0, 1, 1, 0, 0, 0, 0], "pg_percentage": [60, 40],
                    "enabled_system_cap": 20, "lldp_port_desc": "%s%n",
                    "lldp_sys_desc": {"text": ")" +
                std::string(140, 'd') + R"("}})");
    Json::Value cee = getCee(macRequest(kEth0));
    EXPECT_EQ("Active", cee["status"].asString()) << cee;
    EXPECT_EQ("DCB", cee["DCBCXPversion"].asString());
    EXPECT_EQ("Up", cee["FCoELLStatus"].asString());
    EXPECT_EQ(3, cee["networkPriority"].asInt());
    EXPECT_FALSE(cee.isMember("errorReason"));
    const Json::Value &oper = cee["operationalCeeData"];
    EXPECT_EQ(qvttest::parseJson("[0, 4]"), oper["ceeIscsiPriorityList"]);
    // The iSCSI priorities are part of the operational data only; the other three lists are the
    // same on both sides.
    EXPECT_FALSE(cee["remoteCeeData"].isMember("ceeIscsiPriorityList"));
    EXPECT_EQ(qvttest::parseJson(R"({"pgID": 1, "percentBandwidth": 40,
                                     "pfcStatusString": "Enabled"})"),
              oper["ceePriorityGroupList"][1]);
    EXPECT_EQ("Disabled", oper["ceePriorityGroupList"][0]["pfcStatusString"].asString());
    EXPECT_EQ(1, oper["ceePriorityList"][3]["ceePriorityGroupID"].asInt());
    for (const char *key : {"ceePriorityGroupList", "ceePriorityList", "ceeFcoePriorityList"})
        EXPECT_EQ(oper[key], cee["remoteCeeData"][key]) << key;
    const Json::Value lldp = getLldp(macRequest(kEth0));
    ASSERT_EQ(1u, lldp.size()) << lldp;
    EXPECT_EQ("BRIDGE, ROUTER", lldp[0]["sysCapabilities"].asString());
    EXPECT_EQ("%s%n", lldp[0]["description"].asString());
    // 128 of the 140 characters remain.
    EXPECT_EQ(std::string(128, 'd'), lldp[0]["sysDescription"].asString());

    // lls_fcoe 7 has no text of its own and reads "Unknown". An empty fcoe_primap leaves no
    // priority to report, so networkPriority is absent instead of 0, which would be a valid
    // priority.
    setFcoeKeys(R"({"cee_status": 3, "error_reason": 1, "lls_fcoe": 7, "fcoe_primap": 0,
                    "dcbx_version": 1})");
    cee = getCee(macRequest(kEth0));
    EXPECT_EQ("Inactive", cee["status"].asString()) << cee;
    EXPECT_EQ(3, cee["ceeStatus"].asInt());
    EXPECT_EQ("Unknown", cee["FCoELLStatus"].asString());
    EXPECT_EQ("PreDCB", cee["DCBCXPversion"].asString());
    EXPECT_FALSE(cee.isMember("networkPriority"));
    // The operational data is left out while the link is inactive, but the partner's data is still
    // there.
    EXPECT_FALSE(cee.isMember("operationalCeeData"));
    EXPECT_TRUE(cee["remoteCeeData"]["ceeFcoePriorityList"].isNull());
    EXPECT_EQ(qvtl_port_linkstate_rsn_to_string(1), cee["errorReason"].asString());

    setFcoeKeys(R"({"cee_status": 2})");  // loopback
    cee = getCee(macRequest(kEth0));
    // lls_fcoe and dcbx_version still have their values from the step before, so the empty texts
    // come from the CEE status alone.
    EXPECT_EQ("", cee["FCoELLStatus"].asString()) << cee;
    EXPECT_EQ("", cee["DCBCXPversion"].asString());

    // A partner without chassis id: every LLDP text "--", no error.
    setFcoeKeys(R"({"lldp_chassis_id": {"subtype": 7, "text": ""}})");
    const Json::Value quiet = getLldp(macRequest(kEth0));
    EXPECT_EQ("--", quiet[0]["sysName"].asString()) << quiet;
    EXPECT_EQ("--", quiet[0]["chassisID"].asString());

    // Both calls read this one record. The same failed command is reported by each with its own
    // code.
    ASSERT_TRUE(qvtsim::force_status(root->root(), QVT_IOCMD_CEE_GET_ATTR, 13));
    expectError(getCee(macRequest(kEth0)), 2209, "Unable to fetch CEE information.");
    expectError(getLldp(macRequest(kEth0)), 2208, "Unable to fetch LLDP information.");
}

TEST_F(EthernetEntry, AllEthernetFunctionsOfAPort)
{
    // Asked through the FCoE function's MAC, the port lists its Ethernet function and not the
    // function that was named.
    const Json::Value all = getAllEthPortByEthMac(macRequest(kFcoe0));
    ASSERT_TRUE(all.isArray()) << all;
    ASSERT_EQ(1u, all.size());
    EXPECT_EQ(kEth0, all[0]["ethData"]["macAddress"].asString());
    // For an unknown MAC the list call answers null without an error object, unlike the single
    // call below; a caller has to check for both.
    EXPECT_TRUE(getAllEthPortByEthMac(macRequest("0A:7E:51:00:99:99")).isNull());
    expectError(getEthPortByEthMac(macRequest("0A:7E:51:00:99:99")), 2203,
                "Unable to fetch EthPort info.");
}

}  // namespace
