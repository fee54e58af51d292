// The statistics descriptor tables and the walker that turns a raw record
// into the console's {"id", "name", "value"} array.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AgtLibStats.h"
#include "qvtl_stats_nvpair.h"

namespace {

// Large enough for every shipped record (the largest spans 12272 bytes).
constexpr size_t kRecordBytes = 16384;

// One expected walk: the table, the filter passed to the walker and what must come out. A table
// with unions appears again for each filter, so only the entries with a null filter stand for
// distinct tables.
struct TableCase {
    const char *name;  // exported table name
    const qvtl_stats_t *table;
    const char *struct_name;
    // Differs from the element count when rows nest other tables: qvt_port_stats_t has 2 rows but
    // yields 41 + 42 = 83 elements.
    int rows;  // rows of the table itself
    const char *filter;
    unsigned counters;  // elements the walk yields
    // These are the ids at the two ends of the walk, not the lowest and highest. qvt_ioc_stats_t
    // starts at 1201 and ends at 1006, because its nested tables come out in row order.
    int first_id;       // of the first and last element, in walk order
    int last_id;
};

// A table that nests itself, as no shipped table does.
extern const qvtl_stats_t kSelfNesting;
// The rows point at the table and the table points at the rows, so the table has to be declared
// before either is defined. The nested row sits at offset 0, which means that descending never
// moves towards the end of the record.
const qvtl_stats_desc_t kSelfNestingRows[] = {
    {QVTL_STRUCT, QVTL_UINT32, "counter", 0, 7, nullptr},
    {QVTL_STRUCT, QVTL_STRUCT, "again", 0, 0, &kSelfNesting},
};
const qvtl_stats_t kSelfNesting = {2, "self_nesting_t", kSelfNestingRows};

// Stringizing the table argument records the exported symbol's name next to its address, which
// lets GlobalInvariants compare that name with the struct_name stored in the table.
#define CASE(tbl, sname, rows, filter, counters, first, last)                                      \
    TableCase                                                                                      \
    {                                                                                              \
#tbl, &tbl, sname, rows, filter, counters, first, last                                     \
    }

// Every table unfiltered (each exactly once), then the unions under each filter callers pass.
const TableCase kCases[] = {
    CASE(qvtl_qvt_ioc_drv_stats, "qvt_ioc_drv_stats_t", 11, nullptr, 11, 1201, 1211),
    CASE(qvtl_qvt_ioc_stats, "qvt_ioc_stats_t", 2, nullptr, 17, 1201, 1006),
    CASE(qvtl_qvt_port_fc_stats, "qvt_port_fc_stats_t", 41, nullptr, 41, 1401, 1439),
    CASE(qvtl_qvt_port_eth_stats, "qvt_port_eth_stats_t", 42, nullptr, 42, 1601, 1642),
    CASE(qvtl_qvt_port_stats, "qvt_port_stats_t", 2, nullptr, 83, 1401, 1642),
    CASE(qvtl_qvt_vf_stats, "qvt_vf_stats_t", 11, nullptr, 11, 4001, 4011),
    CASE(qvtl_auth_proto_stats, "auth_proto_stats_t", 6, nullptr, 6, 4201, 4206),
    CASE(qvtl_qvt_auth_stats, "qvt_auth_stats_t", 4, nullptr, 14, 4401, 4206),
    CASE(qvtl_qvt_lport_stats, "qvt_lport_stats_t", 62, nullptr, 62, 4601, 4652),
    CASE(qvtl_qvt_vport_stats, "qvt_vport_stats_t", 20, nullptr, 81, 4601, 4820),
    CASE(qvtl_qvt_rport_hal_stats, "qvt_rport_hal_stats_t", 37, nullptr, 37, 5001, 5037),
    CASE(qvtl_qvt_rport_stats, "qvt_rport_stats_t", 29, nullptr, 65, 5201, 5037),
    CASE(qvtl_qvt_rport_remote_link_stats, "qvt_rport_remote_link_stats_t", 6, nullptr, 6, 5401,
         5406),
    CASE(qvtl_qvt_itnim_stats, "qvt_itnim_stats_t", 11, nullptr, 11, 5601, 5611),
    CASE(qvtl_qvt_iprp_stats, "qvt_iprp_stats_t", 7, nullptr, 7, 5801, 5807),
    CASE(qvtl_qvt_ipfc_stats, "qvt_ipfc_stats_t", 10, nullptr, 10, 6001, 6010),
    CASE(qvtl_qvt_qos_stats, "qvt_qos_stats_t", 9, nullptr, 9, 9601, 9609),
    CASE(qvtl_qvt_fcoe_stats, "qvt_fcoe_stats_t", 45, nullptr, 45, 9801, 9845),
    CASE(qvtl_qvt_fcport_stats, "qvt_fcport_stats_t", 2, nullptr, 54, 9601, 9845),
    CASE(qvtl_qvt_fcpim_del_itn_stats, "qvt_fcpim_del_itn_stats_t", 8, nullptr, 8, 10001, 10008),
    CASE(qvtl_qvt_itnim_iostats, "qvt_itnim_iostats_t", 68, nullptr, 68, 10201, 10268),
    CASE(qvtl_qvt_cee_stats, "qvt_cee_stats_t", 18, nullptr, 18, 1801, 1818),
    CASE(qvtl_rznd_ethport_stats, "rznd_ethport_stats_t", 52, nullptr, 52, 2001, 2052),
    CASE(qvtl_rzn_stats_txf, "rzn_stats_txf_t", 12, nullptr, 12, 2201, 2212),
    CASE(qvtl_rzn_stats_rxf, "rzn_stats_rxf_t", 10, nullptr, 10, 2401, 2410),
    CASE(qvtl_rzn_stats_fc_tx, "rzn_stats_fc_tx_t", 12, nullptr, 12, 2601, 2612),
    CASE(qvtl_rzn_stats_fc_rx, "rzn_stats_fc_rx_t", 9, nullptr, 9, 2801, 2809),
    CASE(qvtl_cna_stats_rad, "cna_stats_rad_t", 13, nullptr, 13, 3001, 3013),
    CASE(qvtl_cna_stats_bpc_tx, "cna_stats_bpc_tx_t", 24, nullptr, 24, 0, 0),
    CASE(qvtl_cna_stats_bpc_rx, "cna_stats_bpc_rx_t", 24, nullptr, 24, 0, 0),
    CASE(qvtl_cna_stats_mac_tx, "cna_stats_mac_tx_t", 20, nullptr, 20, 3601, 3620),
    CASE(qvtl_cna_stats_mac_rx, "cna_stats_mac_rx_t", 24, nullptr, 24, 3801, 3824),
    CASE(qvtl_rzn_stats, "rzn_stats_t", 135, nullptr, 1534, 3801, 2212),
    CASE(qvtl_qvt_ethport_stats, "qvt_ethport_stats_t", 3, nullptr, 74, 2201, 2052),
    CASE(qvtl_qvt_phy_stats, "qvt_phy_stats_t", 8, nullptr, 8, 10601, 10608),
    CASE(qvtl_qvt_vnic_stats_bpc, "qvt_vnic_stats_bpc_t", 48, nullptr, 48, 0, 0),
    CASE(qvtl_qvt_vnic_stats_rad, "qvt_vnic_stats_rad_t", 13, nullptr, 13, 10801, 10813),
    CASE(qvtl_qvt_vnic_stats_txq, "qvt_vnic_stats_txq_t", 19, nullptr, 19, 11001, 11019),
    CASE(qvtl_qvt_vnic_stats_txf, "qvt_vnic_stats_txf_t", 14, nullptr, 14, 11201, 11214),
    CASE(qvtl_qvt_vnic_stats_rxq, "qvt_vnic_stats_rxq_t", 14, nullptr, 14, 11401, 11414),
    CASE(qvtl_qvt_vnic_stats_rxp, "qvt_vnic_stats_rxp_t", 6, nullptr, 32, 11601, 11414),
    CASE(qvtl_qvt_vnic_stats_rxf, "qvt_vnic_stats_rxf_t", 12, nullptr, 12, 11801, 11812),
    CASE(qvtl_qvt_vnic_drvstats, "qvt_vnic_drvstats_t", 3, nullptr, 3, 11900, 11902),
    CASE(qvtl_qvt_vnic_stats, "qvt_vnic_stats_t", 56, nullptr, 1049, 12001, 11902),
    CASE(qvtl_qvt_fw_ioc_stats, "qvt_fw_ioc_stats_t", 6, nullptr, 6, 1001, 1006),
    CASE(qvtl_qvt_fw_ioim_stats, "qvt_fw_ioim_stats_t", 54, nullptr, 54, 6401, 6452),
    CASE(qvtl_qvt_fw_tio_stats, "qvt_fw_tio_stats_t", 36, nullptr, 36, 6201, 6236),
    CASE(qvtl_qvt_fw_io_stats, "qvt_fw_io_stats_t", 2, nullptr, 90, 6401, 6236),
    CASE(qvtl_qvt_fw_port_fpg_stats, "qvt_fw_port_fpg_stats_t", 26, nullptr, 26, 6601, 6626),
    CASE(qvtl_qvt_fw_lpsm_stats, "qvt_fw_lpsm_stats_t", 27, nullptr, 27, 6701, 6727),
    CASE(qvtl_qvt_fw_port_lksm_stats, "qvt_fw_port_lksm_stats_t", 18, nullptr, 18, 6801, 6818),
    CASE(qvtl_qvt_fw_port_snsm_stats, "qvt_fw_port_snsm_stats_t", 12, nullptr, 12, 7001, 7012),
    CASE(qvtl_qvt_fw_port_physm_stats, "qvt_fw_port_physm_stats_t", 5, nullptr, 5, 7201, 7205),
    CASE(qvtl_qvt_fw_fip_stats, "qvt_fw_fip_stats_t", 18, nullptr, 18, 7401, 7418),
    CASE(qvtl_qvt_fw_lps_stats, "qvt_fw_lps_stats_t", 1, nullptr, 1, 7601, 7601),
    CASE(qvtl_qvt_fw_fcoe_stats, "qvt_fw_fcoe_stats_t", 6, nullptr, 6, 7801, 7806),
    CASE(qvtl_qvt_fw_fcoe_port_stats, "qvt_fw_fcoe_port_stats_t", 2, nullptr, 24, 7801, 7418),
    CASE(qvtl_qvt_fw_fc_uport_stats, "qvt_fw_fc_uport_stats_t", 3, nullptr, 57, 7001, 6727),
    CASE(qvtl_qvt_fw_fc_port_stats, "qvt_fw_fc_port_stats_t", 2, nullptr, 81, 7001, 7418),
    CASE(qvtl_qvt_fw_port_stats, "qvt_fw_port_stats_t", 3, nullptr, 112, 6601, 7418),
    CASE(qvtl_qvt_fw_fcxchg_stats, "qvt_fw_fcxchg_stats_t", 2, nullptr, 2, 8001, 8002),
    CASE(qvtl_qvt_fw_trunk_stats, "qvt_fw_trunk_stats_t", 7, nullptr, 7, 8401, 8407),
    CASE(qvtl_qvt_fw_aport_stats, "qvt_fw_aport_stats_t", 11, nullptr, 11, 8601, 8611),
    CASE(qvtl_qvt_fw_iocfc_stats, "qvt_fw_iocfc_stats_t", 5, nullptr, 5, 8801, 8805),
    CASE(qvtl_qvt_fw_eth_sndrcv_stats, "qvt_fw_eth_sndrcv_stats_t", 1, nullptr, 1, 9001, 9001),
    CASE(qvtl_qvt_fw_rds_stats, "qvt_fw_rds_stats_t", 1, nullptr, 1, 9101, 9101),
    CASE(qvtl_qvt_fw_mac_mod_stats, "qvt_fw_mac_mod_stats_t", 9, nullptr, 9, 9201, 9209),
    CASE(qvtl_qvt_fw_ct_mod_stats, "qvt_fw_ct_mod_stats_t", 5, nullptr, 5, 9401, 9405),
    CASE(qvtl_qvt_fw_stats, "qvt_fw_stats_t", 12, nullptr, 250, 1001, 9101),
    CASE(qvtl_qvt_port_stats, "qvt_port_stats_t", 2, "fc_stats", 41, 1401, 1439),
    CASE(qvtl_qvt_port_stats, "qvt_port_stats_t", 2, "eth_stats", 42, 1601, 1642),
    CASE(qvtl_qvt_fcport_stats, "qvt_fcport_stats_t", 2, "qos", 9, 9601, 9609),
    CASE(qvtl_qvt_fcport_stats, "qvt_fcport_stats_t", 2, "fcoe_stats", 45, 9801, 9845),
    CASE(qvtl_qvt_fw_port_stats, "qvt_fw_port_stats_t", 3, "fc_uport", 88, 6601, 6727),
    CASE(qvtl_qvt_fw_port_stats, "qvt_fw_port_stats_t", 3, "fcoe_port", 55, 6601, 7418),
    CASE(qvtl_qvt_fw_stats, "qvt_fw_stats_t", 12, "fc_uport", 226, 1001, 9101),
    CASE(qvtl_qvt_fw_stats, "qvt_fw_stats_t", 12, "fcoe_port", 193, 1001, 9101),
};

// Runs the form of the walker that takes an explicit byte count, with base offset 0. The output
// starts as a null value, so a walk that yields nothing returns null and not an empty array.
Json::Value walk(const qvtl_stats_t *table, const void *record, size_t size,
                 const char *filter = nullptr)
{
    Json::Value out;
    getStatsInJsonFormat(table, record, size, 0, filter, out);
    return out;
}

// Picks the unfiltered entries, one for each table. The pointers refer to elements of the static
// kCases array and stay valid after the return.
std::vector<const TableCase *> all_tables()
{
    std::vector<const TableCase *> tables;
    for (const TableCase &c : kCases)
        if (c.filter == nullptr)
            tables.push_back(&c);
    return tables;
}

TEST(StatsTables, CountsAndEdgeElementsPerTable)
{
    // A record of zeros is enough, since only counts and ids are compared. It also shows that
    // counters with value zero are still emitted.
    const std::vector<unsigned char> record(kRecordBytes, 0);
    for (const TableCase &c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " filter " + (c.filter ? c.filter : "(none)"));
        EXPECT_STREQ(c.table->struct_name, c.struct_name);
        EXPECT_EQ(c.table->count, c.rows);
        // A filter drops the other members of a union, even one nested further down. For
        // qvt_fw_port_stats_t, 31 counters lie outside the union, fc_uport adds 57 and fcoe_port
        // adds 24: 112 unfiltered, 88 or 55 filtered. One level up, qvt_fw_stats_t goes from 250
        // to 226 (250 - 24) or 193 (250 - 57).
        const Json::Value out = walk(c.table, record.data(), record.size(), c.filter);
        // Fatal on a mismatch, because the two lines after it index the first and last elements by
        // the expected count.
        ASSERT_EQ(out.size(), c.counters);
        EXPECT_EQ(out[0]["id"].asInt(), c.first_id);
        EXPECT_EQ(out[c.counters - 1]["id"].asInt(), c.last_id);
    }
}

TEST(StatsTables, GlobalInvariants)
{
    const std::vector<const TableCase *> tables = all_tables();
    // A new table needs an unfiltered entry in kCases, and then this count, the distinct count and
    // the totals at the end of the test must change with it.
    ASSERT_EQ(tables.size(), 69u);

    // A set of addresses, so a table listed twice without a filter shows up as fewer than 69
    // entries even when the vector has the right length.
    std::set<const qvtl_stats_t *> distinct;
    // Indexing a missing key gives 0, so the check on QVTL_UINT16 below works although no row ever
    // adds that key.
    std::map<int, int> per_type;
    int rows = 0;
    for (const TableCase *c : tables) {
        const qvtl_stats_t &t = *c->table;
        SCOPED_TRACE(c->name);
        distinct.insert(&t);
        // The exported name is "qvtl_" + the record name without its "_t".
        const std::string sname = t.struct_name;
        // Guards the substr calls that follow: a name shorter than two characters would make the
        // unsigned subtraction wrap.
        ASSERT_GT(sname.size(), 2u);
        EXPECT_EQ(sname.substr(sname.size() - 2), "_t");
        EXPECT_EQ(std::string(c->name), "qvtl_" + sname.substr(0, sname.size() - 2));

        for (int i = 0; i < t.count; ++i) {
            const qvtl_stats_desc_t &row = t.desc[i];
            SCOPED_TRACE(row.desc);
            ++rows;
            ++per_type[row.type];
            // The text must end inside its fixed-size field. This is fatal because strlen on the
            // next line would otherwise run on into the fields behind it.
            ASSERT_NE(memchr(row.desc, '\0', sizeof row.desc), nullptr);
            EXPECT_GT(strlen(row.desc), 0u);
            // The members of a union all begin where the union begins, so their offset must be 0.
            // A row has no parent kind other than union or struct.
            if (row.parent_type == QVTL_UNION)
                EXPECT_EQ(row.offset, 0u);
            else
                EXPECT_EQ(row.parent_type, QVTL_STRUCT);
            // A nesting row must name the table to descend into and carries no id of its own. The
            // reverse does not hold: counters in the bpc tables also have id 0, so an id of 0 does
            // not mark a nesting row.
            if (row.type == QVTL_STRUCT || row.type == QVTL_UNION) {
                EXPECT_NE(row.qvtl_stats, nullptr);
                EXPECT_EQ(row.id, 0);
            } else {
                // A counter row with a table pointer would be ambiguous, so the pointer must be
                // null here.
                EXPECT_EQ(row.qvtl_stats, nullptr);
            }
        }
    }
    EXPECT_EQ(distinct.size(), 69u);
    // The per-type counts below add up to this total, 571 + 459 + 225 + 1 = 1256, which leaves no
    // room for a row of any other type.
    EXPECT_EQ(rows, 1256);
    EXPECT_EQ(per_type[QVTL_UINT16], 0);
    EXPECT_EQ(per_type[QVTL_UINT32], 571);
    EXPECT_EQ(per_type[QVTL_UINT64], 459);
    EXPECT_EQ(per_type[QVTL_STRUCT], 225);
    EXPECT_EQ(per_type[QVTL_UNION], 1);
}

TEST(StatsTables, IdsKeptAsShipped)
{
    const std::vector<unsigned char> record(kRecordBytes, 0);
    // Collects the ids in walk order. For a table without nested rows, element i is row i, which
    // is why the indices below can be used on the descriptor array as well.
    const auto ids = [&](const qvtl_stats_t &t) {
        std::vector<int> v;
        for (const Json::Value &e : walk(&t, record.data(), record.size()))
            v.push_back(e["id"].asInt());
        return v;
    };
    // Firmware loop state machine: two rows each carry 6709 and 6724; 6704 and 6710 are absent.
    const std::vector<int> lpsm = ids(qvtl_qvt_fw_lpsm_stats);
    // Counting up from 6701, row 3 would be 6704 and row 9 would be 6710. They carry 6724 and 6709
    // instead, so 27 rows cover only 25 different ids and an id alone does not identify a counter
    // here.
    EXPECT_EQ(lpsm[3], 6724);
    EXPECT_EQ(lpsm[8], 6709);
    EXPECT_EQ(lpsm[9], 6709);
    EXPECT_EQ(lpsm[23], 6724);
    EXPECT_EQ(std::count(lpsm.begin(), lpsm.end(), 6704), 0);
    EXPECT_EQ(std::count(lpsm.begin(), lpsm.end(), 6710), 0);
    EXPECT_STREQ(qvtl_qvt_fw_lpsm_stats_desc[8].desc, "LPSM prev alpa unavailable");
    EXPECT_STREQ(qvtl_qvt_fw_lpsm_stats_desc[9].desc, "LPSM alpa not available");

    const std::vector<int> ioim = ids(qvtl_qvt_fw_ioim_stats);
    // Two rows with the highest ids sit in the middle of the sequence. The ids after them lag by
    // two: element 18 is 6401 + 16 = 6417, and the last element, 53, is 6401 + 51 = 6452.
    EXPECT_EQ(ioim[16], 6453);
    EXPECT_EQ(ioim[17], 6454);
    EXPECT_EQ(ioim[18], 6417);
    EXPECT_EQ(ioim[53], 6452);

    // Logical port: rows 31-40 carry 4653-4662, rows 41-62 carry 4631-4652.
    const std::vector<int> lport = ids(qvtl_qvt_lport_stats);
    EXPECT_EQ(lport[29], 4630);
    EXPECT_EQ(lport[30], 4653);
    EXPECT_EQ(lport[39], 4662);
    EXPECT_EQ(lport[40], 4631);

    // Virtual port: the whole logical-port table first, then its own 4802-4820.
    const std::vector<int> vport = ids(qvtl_qvt_vport_stats);
    // The comparison covers the 62 logical-port ids and relies on the virtual-port walk being at
    // least that long; it yields 62 + 19 = 81. Element 62 is therefore the first one of its own.
    EXPECT_TRUE(std::equal(lport.begin(), lport.end(), vport.begin()));
    EXPECT_EQ(vport[62], 4802);

    // Misspelled texts stay as shipped.
    EXPECT_STREQ(qvtl_cna_stats_mac_tx_desc[8].desc, "tx_muliple_collision");
}

TEST(StatsTables, StridedRowsLandWhereTheRecordPutsThem)
{
    EXPECT_STREQ(qvtl_rzn_stats_desc[7].desc, "rxf_stats[0]");
    EXPECT_EQ(qvtl_rzn_stats_desc[7].offset, 1008u);
    EXPECT_STREQ(qvtl_rzn_stats_desc[70].desc, "rxf_stats[63]");
    // The 64 rxf entries of 80 bytes end at 1008 + 5120 = 6128, exactly where the txf entries
    // start. Those take 96 bytes each and end at 6128 + 6144 = 12272, the span of the largest
    // record.
    EXPECT_EQ(qvtl_rzn_stats_desc[70].offset, 1008u + 80 * 63);
    EXPECT_STREQ(qvtl_rzn_stats_desc[134].desc, "txf_stats[63]");
    EXPECT_EQ(qvtl_rzn_stats_desc[134].offset, 6128u + 96 * 63);
    EXPECT_EQ(qvtl_rzn_stats_desc[134].qvtl_stats, &qvtl_rzn_stats_txf);

    EXPECT_STREQ(qvtl_qvt_vnic_stats_desc[53].desc, "rxp_stats[14]");
    // Sixteen steps of 256 bytes from 4272 reach 8368, the offset checked for drv_stats, so a
    // wrong stride would make the two disagree.
    EXPECT_EQ(qvtl_qvt_vnic_stats_desc[53].offset, 4272u + 256 * 14);
    EXPECT_STREQ(qvtl_qvt_vnic_stats_desc[55].desc, "drv_stats");
    EXPECT_EQ(qvtl_qvt_vnic_stats_desc[55].offset, 8368u);
}

TEST(StatsWalker, ElementsCarryIdNameAndDecimalText)
{
    // Each slot gets a different value, so an element read from the wrong offset shows: slot 3
    // must print 3 * 1000 + 7 = 3007.
    uint32_t record[11];
    for (uint32_t i = 0; i < 11; ++i)
        record[i] = i * 1000 + 7;
    // With all 32 bits set, a conversion through a signed type would print -1 instead of
    // 4294967295.
    record[10] = UINT32_MAX;
    Json::Value out;
    // This form takes no byte count. It gets the array itself and bounds the walk by the size of
    // its type, here 11 * 4 = 44 bytes.
    getStatsInJsonFormat(&qvtl_qvt_ioc_drv_stats, record, 0, nullptr, out);
    ASSERT_EQ(out.size(), 11u);
    // Comparing whole Json values checks the type along with the content: the id must be a number
    // and the value a text.
    EXPECT_EQ(out[0]["id"], Json::Value(1201));
    EXPECT_EQ(out[0]["name"], Json::Value("Mailbox interrupts"));
    EXPECT_EQ(out[0]["value"], Json::Value("7"));
    EXPECT_EQ(out[3]["value"], Json::Value("3007"));
    EXPECT_EQ(out[10]["name"], Json::Value("Enable replies"));
    EXPECT_EQ(out[10]["value"], Json::Value("4294967295"));
}

TEST(StatsWalker, SixtyFourBitCountersPrintInFull)
{
    uint64_t record[42] = {};
    // The three values each catch a different loss: the maximum needs all 64 bits, 2^63 would turn
    // negative if signed, and 2^32 would print as 0 if cut to 32 bits.
    record[0] = UINT64_MAX;
    record[1] = 1ULL << 63;
    record[2] = 4294967296ULL;
    Json::Value out;
    getStatsInJsonFormat(&qvtl_qvt_port_stats, record, 0, "fc_stats", out);
    ASSERT_EQ(out.size(), 41u);
    EXPECT_EQ(out[0]["value"].asString(), "18446744073709551615");
    EXPECT_EQ(out[1]["value"].asString(), "9223372036854775808");
    EXPECT_EQ(out[2]["value"].asString(), "4294967296");
}

TEST(StatsWalker, UnionMembersShareTheSameBytes)
{
    uint64_t record[42] = {};
    record[0] = 11;
    // Slot 40 is the last of the 41 FC counters. The Ethernet elements follow from index 41, so
    // the same bytes appear again at 41 + 40 = 81.
    record[40] = 22;
    Json::Value out;
    getStatsInJsonFormat(&qvtl_qvt_port_stats, record, 0, nullptr, out);
    ASSERT_EQ(out.size(), 83u);
    EXPECT_EQ(out[0]["value"].asString(), "11");   // FC, seconds since reset
    EXPECT_EQ(out[41]["value"].asString(), "11");  // Ethernet, the same first counter
    EXPECT_EQ(out[40]["value"].asString(), "22");
    EXPECT_EQ(out[81]["value"].asString(), "22");
}

TEST(StatsWalker, NothingToWalkLeavesOutputUntouched)
{
    const uint32_t record[4] = {1, 2, 3, 4};
    // The row pointer is valid and only the count is zero, so the count alone has to stop the
    // walk.
    const qvtl_stats_t empty = {0, "empty_t", qvtl_qvt_vf_stats_desc};

    Json::Value out;
    getStatsInJsonFormat(nullptr, record, sizeof record, 0, nullptr, out);
    getStatsInJsonFormat(&qvtl_qvt_vf_stats, nullptr, sizeof record, 0, nullptr, out);
    getStatsInJsonFormat(&empty, record, sizeof record, 0, nullptr, out);
    getStatsInJsonFormat(&qvtl_qvt_ioc_stats, record, 0, 0, nullptr, out);
    // The four calls had no table, no record, no rows and no bytes, in that order. The output must
    // stay null and not become an empty array.
    EXPECT_TRUE(out.isNull());

    // An output that already holds elements keeps them and gets the new ones after them.
    Json::Value arr(Json::arrayValue);
    arr.append("kept");
    getStatsInJsonFormat(&qvtl_qvt_vf_stats, record, sizeof record, 0, nullptr, arr);
    // The 16-byte record holds four of the table's eleven counters, which makes five elements with
    // the one already there.
    ASSERT_EQ(arr.size(), 5u);
    EXPECT_EQ(arr[0].asString(), "kept");
    EXPECT_EQ(arr[4]["value"].asString(), "4");

    // An object is not an array to append to: left as it was.
    Json::Value obj(Json::objectValue);
    obj["status"] = 0;
    getStatsInJsonFormat(&qvtl_qvt_vf_stats, record, sizeof record, 0, nullptr, obj);
    EXPECT_EQ(obj.size(), 1u);
}

// The record size bounds every read, whatever the table claims. Run under
// AddressSanitizer, an out-of-bounds read of the heap record fails the test.
TEST(StatsWalker, NeverReadsPastTheRecord)
{
    // Laid out for a 12-byte record. The first three rows end at bytes 4, 12 and 12 and fit; an
    // 8-byte read at offset 8 would end at 16 and must be skipped. The wrapping row guards the
    // addition itself: UINTPTR_MAX - 2 plus a nested offset of 4 comes to 1, which would look
    // valid if only the sum were checked. A row of unknown type yields nothing.
    static const qvtl_stats_desc_t rows[] = {
        {QVTL_STRUCT, QVTL_UINT32, "in", 0, 1, nullptr},
        {QVTL_STRUCT, QVTL_UINT64, "in, unaligned", 4, 2, nullptr},
        {QVTL_STRUCT, QVTL_UINT16, "16 bits, last two bytes", 10, 8, nullptr},
        {QVTL_STRUCT, QVTL_UINT32, "just past", 12, 3, nullptr},
        {QVTL_STRUCT, QVTL_UINT64, "straddles the end", 8, 4, nullptr},
        {QVTL_STRUCT, QVTL_UINT32, "far past", 1u << 20, 5, nullptr},
        {QVTL_STRUCT, QVTL_STRUCT, "offset wraps", UINTPTR_MAX - 2, 0, &qvtl_qvt_vf_stats},
        {QVTL_STRUCT, QVTL_STRUCT, "nested past", 8, 0, &qvtl_qvt_vf_stats},
        {QVTL_STRUCT, static_cast<qvtl_field_type>(5), "unknown type", 0, 6, nullptr},
    };
    static const qvtl_stats_t table = {static_cast<int32_t>(sizeof rows / sizeof rows[0]),
                                       "bounded_t", rows};

    const size_t size = 12;
    // Allocated at exactly 12 bytes, so that AddressSanitizer notices a read just behind it.
    // Filled with 0xff, each counter prints the maximum of its width, which shows how many bytes
    // were read.
    std::unique_ptr<unsigned char[]> record(new unsigned char[size]);
    memset(record.get(), 0xff, size);

    Json::Value out;
    getStatsInJsonFormat(&table, record.get(), size, 0, nullptr, out);
    ASSERT_EQ(out.size(), 4u);  // the three rows inside, then the nested counter at offset 8
    EXPECT_EQ(out[0]["id"].asInt(), 1);
    EXPECT_EQ(out[1]["value"].asString(), "18446744073709551615");
    EXPECT_EQ(out[2]["value"].asString(), "65535");
    // Nested at offset 8, the table's first counter takes bytes 8 to 11 and fits. The next one
    // would start at 12 and is dropped, so a nested table can be cut short without being rejected
    // as a whole.
    EXPECT_EQ(out[3]["id"].asInt(), 4001);

    // A base offset beyond the record reads nothing.
    Json::Value none;
    // The base is 13 for a size of 12. Computing the bytes left as size minus base would wrap to a
    // huge unsigned number and let the reads through.
    getStatsInJsonFormat(&table, record.get(), size, size + 1, nullptr, none);
    EXPECT_TRUE(none.isNull());

    // A shipped table over a short record yields only the counters inside it.
    Json::Value vnic;
    getStatsInJsonFormat(&qvtl_qvt_vnic_stats, record.get(), size, 0, nullptr, vnic);
    // The same table yields 1049 elements over a full record; in 12 bytes only its first counter
    // fits.
    ASSERT_EQ(vnic.size(), 1u);
    EXPECT_EQ(vnic[0]["id"].asInt(), 12001);
}

TEST(StatsWalker, TableThatReachesItselfStops)
{
    const uint32_t record = 9;
    Json::Value out;
    // The record size cannot end this walk, since each level reads the same four bytes at offset
    // 0. The walker has to limit its depth by itself.
    getStatsInJsonFormat(&kSelfNesting, &record, sizeof record, 0, nullptr, out);
    // The bounds leave the exact depth open: at least one nested level must be followed, and the
    // walk must stop before 64 elements.
    EXPECT_GT(out.size(), 1u);
    EXPECT_LT(out.size(), 64u);
}

TEST(StatsWalker, TypedRecordBoundsTheWalkBySize)
{
    // Two 64-bit counters make 16 bytes, far less than the 41 counters of the FC table. The walk
    // must stop after the second one, although the caller passes no size.
    struct {
        uint64_t fc[2];
    } small = {{5, 6}};
    Json::Value out;
    getStatsInJsonFormat(&qvtl_qvt_port_stats, small, 0, "fc_stats", out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1]["value"].asString(), "6");
}

}  // namespace
