// The adapter access library's shared vocabulary: status texts, the errno
// map, the last status, the state-name tables and the made-up identifiers.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "qvt_ids.h"
#include "qvtl_state_names.h"
#include "qvtl_status.h"

namespace {

// Pins sample texts character for character, including the trailing blank that table entries carry
// and the fallback "Unknown Failure" lacks. The samples take in both ends of the table, codes 0
// and 276, and the values just past it.
TEST(StatusText, KnownCodesAndEdges)
{
    // Holds a plain integer so that rows can carry values that are not named status codes.
    struct Case {
        uint32_t value;
        const char *text;
    };
    const Case cases[] = {
        {0, "Success "},
        {1, "Operation failed "},
        {2, "Invalid params Check input parameters "},
        {27, "No Calvora Adapter Found "},
        {61, "IOC is not operational. Enable IOC and if it still fails contact support "},
        {155, "Boot image is not for the adapter(s) installed "},
        {205, "Link beacon is currently ON at a different port on the switch.\nPlease turn it OFF "
              "first.\nOnly one switch port is allowed to beacon at a time. "},
        {243, "SFP is not present.\n D-port will be enabled but it will be operational only after "
              "inserting a valid SFP. "},
        {276, "This configuration is allowed only on port 0 when trunking is enabled. "},
        // The end marker and everything above it, negative values included.
        {277, "Unknown Failure"},
        {278, "Unknown Failure"},
        {0x80000000u, "Unknown Failure"},
        {0xFFFFFFFFu, "Unknown Failure"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(qvtl_status_to_string(static_cast<qvt_status_t>(c.value)), c.text) << c.value;
    // Checking the upper bound with a signed comparison would let -1 through and index before the
    // table.
    EXPECT_STREQ(qvtl_status_to_string(static_cast<qvt_status_t>(-1)), "Unknown Failure");
    // The end marker is one above the last real code, so a new status moves both numbers and they
    // must be updated together.
    EXPECT_EQ(QVT_STATUS_MAX_VAL, 277u);
    EXPECT_EQ(QVT_STATUS_PORT0_ONLY, 276u);
}

// Properties of the whole table that callers rely on: each text ends with
// exactly one blank, only seven texts break lines, only two pairs of codes
// share a text, and none is longer than 179 characters.
TEST(StatusText, WholeTableShape)
{
    // Codes whose texts contain a line break; a caller printing one line per status has to expect
    // these.
    const std::set<uint32_t> multi_line = {180, 204, 205, 217, 222, 243, 261};
    std::map<std::string, std::set<uint32_t>> by_text;
    size_t longest = 0;
    for (uint32_t v = 0; v < QVT_STATUS_MAX_VAL; ++v) {
        const std::string t = qvtl_status_to_string(static_cast<qvt_status_t>(v));
        // Fatal, because the check of the next-to-last character below indexes at size minus 2,
        // which would wrap for a shorter text.
        ASSERT_GE(t.size(), 2u) << v;
        EXPECT_EQ(t.back(), ' ') << v;
        EXPECT_NE(t[t.size() - 2], ' ') << v;
        // Compares two truth values, so it fails both for a listed text without a break and for an
        // unlisted text with one.
        EXPECT_EQ(t.find('\n') != std::string::npos, multi_line.count(v) == 1) << v;
        longest = std::max(longest, t.size());
        by_text[t].insert(v);
    }
    // An exact match rather than a limit, so a shorter longest text also fails and the documented
    // figure stays true.
    EXPECT_EQ(longest, 179u);
    // Collects the code groups behind each repeated text. Comparing whole groups catches a new
    // duplicate, a third code joining a pair, and a pair that no longer matches.
    std::set<std::set<uint32_t>> shared;
    for (const auto &entry : by_text) {
        if (entry.second.size() > 1)
            shared.insert(entry.second);
    }
    EXPECT_EQ(shared, (std::set<std::set<uint32_t>>{{155, 169}, {235, 245}}));
}

TEST(StatusErrnoMap, MapsEveryListedErrnoAndFailsTheRest)
{
    // The last four rows fall to the default. An errno of 0 also gives FAILED, so a call that
    // failed without setting errno is not reported as success.
    const std::pair<int, int> cases[] = {
        {EINTR, QVT_STATUS_EINTR},
        {EIO, QVT_STATUS_EIO},
        {ENXIO, QVT_STATUS_ENXIO},
        {EBADF, QVT_STATUS_EBADF},
        {ENOMEM, QVT_STATUS_ENOMEM},
        {ENODEV, QVT_STATUS_NODEV},
        {EINVAL, QVT_STATUS_EINVAL},
        {ENOTTY, QVT_STATUS_ENOTTY},
        {EOPNOTSUPP, QVT_STATUS_CMD_NOTSUPP},
        {0, QVT_STATUS_FAILED},
        {ENOENT, QVT_STATUS_FAILED},
        {EACCES, QVT_STATUS_FAILED},
        {-1, QVT_STATUS_FAILED},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qvtl_get_status(c.first), c.second) << "errno " << c.first;
    // Comparing names alone would not notice a shift in the enumeration, so two numeric values are
    // fixed as well.
    EXPECT_EQ(QVT_STATUS_EINTR, 41u);
    EXPECT_EQ(QVT_STATUS_CMD_NOTSUPP, 26u);
}

// Writes the status in one thread and reads it in another. With per-thread storage the reader
// would still see OK. Each thread is joined before the next step, so this shows sharing and not
// behaviour under concurrent access.
TEST(StatusLastError, IsProcessWideAndLastWriterWins)
{
    // Relies on no earlier test in the process having left another status behind, which is also
    // why the test ends by storing OK again.
    EXPECT_EQ(qvtl_get_last_error(), QVT_STATUS_OK);
    std::thread([] { qvtl_set_last_error(QVT_STATUS_VERSION_FAIL); }).join();
    // Starts as OK, a value different from the one expected, so the match must come from the
    // reader thread.
    qvt_status_t seen = QVT_STATUS_OK;
    std::thread([&seen] { seen = qvtl_get_last_error(); }).join();
    EXPECT_EQ(seen, QVT_STATUS_VERSION_FAIL);
    EXPECT_EQ(static_cast<uint32_t>(seen), 70u);
    // A second write replaces the first; the earlier status is not kept as the first failure.
    qvtl_set_last_error(QVT_STATUS_NO_DRIVER);
    EXPECT_EQ(qvtl_get_last_error(), QVT_STATUS_NO_DRIVER);
    qvtl_set_last_error(QVT_STATUS_OK);
}

// Drives the name lookups through one function pointer type, so a new table needs just a row here.
// Codes without a row of their own must give the table's fallback text, and callers may print the
// results directly since each is a string and not null.
TEST(StateNames, LookupTable)
{
    using Lookup = const char *(*)(uint32_t);
    struct Case {
        Lookup fn;
        // Carried for the failure message, since a function pointer would print as a bare address.
        const char *fn_name;
        uint32_t value;
        const char *text;
    };
// Writes the function once and derives its printed name from the same token, so the two cannot
// drift apart.
#define C(fn, v, t)                                                                                \
    {                                                                                              \
        fn, #fn, v, t                                                                              \
    }
    // Texts are compared exactly, so blanks and case count: "1G " has a trailing blank and "16G"
    // has none, and port state 0 reads "Unknown" while the unlisted state 19 reads "unknown".
    // Several codes may share a text, as the three port states shown as "Disabled" do. Named
    // constants that expect "unknown", such as QVT_IOC_ENABLING, record that a valid state can
    // lack a name of its own.
    const Case cases[] = {
        C(qvtl_port_speed_to_string, QVT_PORT_SPEED_1GBPS, "1G "),
        C(qvtl_port_speed_to_string, QVT_PORT_SPEED_16GBPS, "16G"),
        C(qvtl_port_speed_to_string, QVT_PORT_SPEED_AUTO, "Auto"),
        C(qvtl_port_speed_to_string, QVT_PORT_SPEED_UNKNOWN, "---"),
        C(qvtl_port_speed_to_string, 3, "unknown"),
        C(qvtl_ioc_state_to_string, QVT_IOC_OPERATIONAL, "operational"),
        C(qvtl_ioc_state_to_string, QVT_IOC_FWMISMATCH, "firmware mismatch"),
        C(qvtl_ioc_state_to_string, QVT_IOC_UNINIT, "unknown"),
        C(qvtl_ioc_state_to_string, QVT_IOC_ENABLING, "unknown"),
        C(qvtl_port_linkstate_rsn_to_string, 0, "unknown"),
        C(qvtl_port_linkstate_rsn_to_string, 19, "unknown"),
        C(qvtl_port_linkstate_rsn_to_string, 39, "unknown"),
        C(qvtl_port_linkstate_rsn_to_string, 40, "unknown"),
        C(qvtl_port_linkstate_rsn_to_string, CEE_BAD_BW_RCVD,
          "Invalid BW values received [Sum of all BW shouldequal to 100]"),
        C(qvtl_port_linkstate_rsn_to_string, CEE_ISCSI_PRI_OVERLAP_FCOE_PRI,
          "iSCSI priority(s) overlap FCoE priority(s)"),
        C(qvtl_port_states_to_string, 0, "Unknown"),
        C(qvtl_port_states_to_string, QVT_PORT_ST_LINKUP, "Linkup"),
        C(qvtl_port_states_to_string, QVT_PORT_ST_DISABLED, "Disabled"),
        C(qvtl_port_states_to_string, QVT_PORT_ST_DPORT, "Disabled"),
        C(qvtl_port_states_to_string, QVT_PORT_ST_DDPORT, "Disabled"),
        C(qvtl_port_states_to_string, QVT_PORT_ST_PREBOOT_DISABLED, "Disabled#"),
        C(qvtl_port_states_to_string, 18, "Invalid"),
        C(qvtl_port_states_to_string, 19, "unknown"),
        C(qvtl_auth_rej_code_to_string, 2, "Logical err"),
        C(qvtl_auth_rej_code_to_string, 255, "Logical err"),
        C(qvtl_auth_rej_code_to_string, 254, "no password"),
        C(qvtl_auth_rej_code_exp_to_string, 254, "-"),
        C(qvtl_vport_state_to_string, QVT_FCS_VPORT_FDISC_SEND, "fdisc*"),
        C(qvtl_vport_state_to_string, QVT_FCS_VPORT_FDISC_RSP_WAIT, "fdisc*"),
        C(qvtl_vport_state_to_string, QVT_FCS_VPORT_CLEANUP, "unknown"),
        C(qvtl_vport_state_to_string, QVT_FCS_VPORT_CREATED, "offline"),
        C(qvtl_flash_status_to_string, 5, "badcksum"),
        C(qvtl_flash_part_type_to_string, 0, "null"),
        C(qvtl_flash_part_type_to_string, QVT_FLASH_PART_ASICBK, "asicbk"),
        C(qvtl_faa_source_to_string, QVT_FAA_BLADE_SYSTEM, "Blade System"),
        C(qvtl_faa_state_to_string, QVT_FAA_DISABLED, "Disabled"),
        C(qvtl_port_type_to_string, QVT_PORT_TYPE_VPORT, "VP"),
        C(qvtl_port_topology_to_string, QVT_PORT_TOPOLOGY_P2P, "P2P"),
        C(qvtl_port_topology_to_string, QVT_PORT_TOPOLOGY_P2P_OLD_VER, "unknown"),
        C(qvtl_rport_state_to_string, QVT_RPORT_LOGORCV, "logorecv"),
        C(qvtl_rport_state_to_string, QVT_RPORT_FC4_OFF_PLOGI, "unknown"),
        C(qvtl_itnim_state_to_string, QVT_ITNIM_HCB_OFFLINE, "offline callback"),
        C(qvtl_auth_status_to_string, QVT_AUTH_STATUS_UNKNOWN, "unknown"),
        C(qvtl_auth_status_to_string, QVT_AUTH_STATUS_NONE, "no_auth"),
        C(qvtl_auth_algo_to_string, QVT_AUTH_ALGO_SM, "SHA1,MD5"),
        C(qvtl_auth_group_to_string, QVT_AUTH_GROUP_ALL, "DH-ALL(1,2,3,4)"),
        C(qvtl_log_severity_to_string, QVT_LOG_INVALID, "invalid"),
        C(qvtl_log_severity_to_string, QVT_LOG_NONE, "unknown"),
        C(qvtl_qos_state_to_string, QVT_QOS_OFFLINE, "Offline"),
        C(qvtl_qos_priority_to_string, QVT_QOS_MED, "Medium"),
        C(qvtl_ethport_cee_state_to_string, QVT_ETHPORT_CEE_LINKUP, "Linkup"),
        C(qvtl_trunk_state_to_string, QVT_TRUNK_ONLINE, "Linkup"),
        C(qvtl_trunk_link_state_to_string, QVT_TRUNK_LINK_STATE_DN_MODE_MIS, "MisMode"),
        C(qvtl_trunk_link_fctl_to_string, QVT_TRUNK_LINK_FCTL_VC_QOS, "QoS VC"),
        C(qvtl_cee_status_to_string, CEE_UP, "DCB Linkup"),
        C(qvtl_cee_status_to_string, CEE_PHY_DOWN, "Linkdown"),
        C(qvtl_vmq_state_to_string, RZN_VMQ_STATE_STOP_DMA, "StopDma"),
        C(qvtl_mode_to_string, QVT_MODE_HBA, "FC"),
        C(qvtl_lport_role_to_string, 5, "IM IP"),
        C(qvtl_lport_role_to_string, 3, "unknown"),
        C(qvtl_bbcr_state_to_string, QVT_BBCR_ONLINE, "Online"),
        C(qvtl_bbcr_err_reason_to_string, QVT_BBCR_ERR_REASON_NON_ZQMT_SW,
          "Connected to non ZQMT switch"),
        C(qvtl_fec_state_to_string, QVT_FEC_OFFLINE_NOT_16G, "Offline (link speed is not 16 Gig)"),
        C(qvtl_diag_dport_test_status_to_string, DPORT_TEST_ST_RESPONDER, "Check switch result"),
        C(qvtl_diag_dport_test_opmode_to_string, QVT_DPORT_OPMODE_MANU, "Manual"),
        // -1 is every table's terminator code and must never find a row.
        C(qvtl_port_speed_to_string, 0xFFFFFFFFu, "unknown"),
        C(qvtl_port_linkstate_rsn_to_string, 0xFFFFFFFFu, "unknown"),
        C(qvtl_diag_dport_test_opmode_to_string, 0xFFFFFFFFu, "unknown"),
    };
#undef C
    // Non-fatal checks let one run report every row that differs, each with its function and
    // value.
    for (const Case &c : cases)
        EXPECT_STREQ(c.fn(c.value), c.text) << c.fn_name << "(" << c.value << ")";
}

// Covers lookups indexed directly by id, where the bounds check matters most. Module ids are tried
// at 8 and 9, event ids at 25 and 26, and media codes at 5 and 6, so a limit that is off by one
// fails on one side or the other.
TEST(StateNames, PortLogAndMediaNames)
{
    EXPECT_STREQ(qvt_plog_mid_strings(0), "Invalid");
    EXPECT_STREQ(qvt_plog_mid_strings(3), "HAL");
    EXPECT_STREQ(qvt_plog_mid_strings(8), "Max");
    EXPECT_STREQ(qvt_plog_eid_strings(7), "Tx_Ack1");
    EXPECT_STREQ(qvt_plog_eid_strings(24), "trkscn");
    EXPECT_STREQ(qvt_plog_eid_strings(25), "");
    // Out-of-range ids name the invalid entry rather than reading past the array.
    EXPECT_STREQ(qvt_plog_mid_strings(9), "Invalid");
    // A negative id needs its own check when the parameter is signed, since it passes a test
    // against the upper bound.
    EXPECT_STREQ(qvt_plog_mid_strings(-1), "Invalid");
    EXPECT_STREQ(qvt_plog_eid_strings(26), "Invalid");

    // The position in this array is the media code, so the order must not change.
    const char *media[] = {"--", "cu", "lw", "sw", "el", "us"};
    for (uint32_t m = 0; m < 6; ++m)
        EXPECT_STREQ(qvtl_get_sfp_media(m), media[m]) << m;
    // Past the end the lookup gives the same text as code 0, so callers cannot tell an unknown
    // medium from code 0 by the text.
    EXPECT_STREQ(qvtl_get_sfp_media(6), "--");
    EXPECT_STREQ(qvtl_get_sfp_media(0xFFFFFFFFu), "--");
}

// The checksum is the byte that brings the sum of the data back to zero modulo 256, so a receiver
// can verify data and checksum together by adding them up.
TEST(StateNames, ChecksumMakesTheSumZero)
{
    const uint8_t three[] = {0x01, 0x02, 0x03};
    // The sum is 6, and 0x100 - 6 = 0xFA.
    EXPECT_EQ(qvtl_checksum_u8(three, 3), 0xFAu);
    // With length 0 no byte is counted, so the result is 0 even though the array has content.
    EXPECT_EQ(qvtl_checksum_u8(three, 0), 0u);
    const uint8_t wraps[] = {0xFF, 0xFF, 0x02};  // sum 0x200: already zero mod 256
    EXPECT_EQ(qvtl_checksum_u8(wraps, 3), 0u);
    // 0x80 is its own complement: 0x100 - 0x80 = 0x80. The unsigned expected value also shows that
    // the result is not sign-extended.
    const uint8_t high[] = {0x80};
    EXPECT_EQ(qvtl_checksum_u8(high, 1), 0x80u);
}

// Cross-checks the identifier tables against each other: device ids against their groups, card
// sets against the model table, and a status text against the card set it describes. An id added
// in one place and forgotten in another should fail here.
TEST(Identifiers, GroupsSetsAndModelsAgree)
{
    const uint16_t ids[] = {QVT_PCI_DEVICE_ID_A1, QVT_PCI_DEVICE_ID_A2, QVT_PCI_DEVICE_ID_B1,
                            QVT_PCI_DEVICE_ID_B2, QVT_PCI_DEVICE_ID_C1, QVT_PCI_DEVICE_ID_C2};
    // A set drops repeats, so a size of 6 means that no two device ids are equal.
    EXPECT_EQ(std::set<uint16_t>(std::begin(ids), std::end(ids)).size(), 6u);
    for (uint16_t id : ids) {
        // The three results add up as 0 or 1 each, so a sum of 1 rejects both an id in no group
        // and an id in two.
        EXPECT_EQ(qvt_devid_in_group_a(id) + qvt_devid_in_group_b(id) + qvt_devid_in_group_c(id), 1)
            << id;
    }
    // The netlink vendor id packs a type into its top byte, 1 for a PCI vendor, and the PCI vendor
    // id into its low bits.
    EXPECT_EQ(QVT_NL_VENDOR_ID >> 56, 1u);
    EXPECT_EQ(QVT_NL_VENDOR_ID & 0xFFFF, QVT_PCI_VENDOR_ID);

    // Speed classes: two 4G, three 8G, eight 10G, three 16G, one 16G-for-FC.
    std::map<std::pair<int, int>, int> classes;
    std::set<uint32_t> types;
    // Iterates by reference because the lookup below is compared by address; a copy of the row
    // would never match.
    for (const qvt_card_model_t &m : QVT_CARD_MODELS) {
        // Indexing creates a missing class with count 0, so each model adds one to the pair of its
        // FC speed and its other speed.
        ++classes[{m.speed_fc_gbps, m.speed_other_gbps}];
        // insert reports false for a card type already seen, which catches duplicate rows.
        EXPECT_TRUE(types.insert(m.card_type).second) << m.card_type;
        // At most 15 characters, so the name and its terminator fit in 16 bytes.
        EXPECT_LT(std::strlen(m.model), 16u) << m.card_type;
        // The lookup must return this very row and not merely an equal one, so callers get a
        // pointer into the table.
        EXPECT_EQ(qvt_card_model_find(m.card_type), &m);
    }
    // Compares the whole map, so an unexpected speed pair fails as well as a wrong count. The
    // counts add up to 17 models.
    EXPECT_EQ(classes, (std::map<std::pair<int, int>, int>{
                           {{4, 4}, 2}, {{8, 8}, 3}, {{10, 10}, 8}, {{16, 16}, 3}, {{16, 10}, 1}}));
    // A card type outside the table gives null, so callers have to check before using the result.
    EXPECT_EQ(qvt_card_model_find(1234), nullptr);

    // The three card sets are kept apart from the model table, so each member is looked up to make
    // sure it names a known model.
    for (uint32_t t : QVT_CARD_TYPES_PORT_RESTRICTED)
        EXPECT_NE(qvt_card_model_find(t), nullptr) << t;
    for (uint32_t t : QVT_CARD_TYPES_VPD_REFRESH)
        EXPECT_NE(qvt_card_model_find(t), nullptr) << t;
    for (uint32_t t : QVT_CARD_TYPES_WITH_UUID)
        EXPECT_NE(qvt_card_model_find(t), nullptr) << t;
    EXPECT_TRUE(qvt_id_in_set(QVT_CARD_TYPES_VPD_REFRESH, QVT_CARD_TYPE_TRELMO));
    // One accepted and one rejected id show that the boot set distinguishes between devices; a
    // lookup that always said yes would fail on the second.
    EXPECT_TRUE(qvt_id_in_set(QVT_BOOT_ACCEPTED_DEVICE_IDS, QVT_PCI_DEVICE_ID_A1));
    EXPECT_FALSE(qvt_id_in_set(QVT_BOOT_ACCEPTED_DEVICE_IDS, QVT_PCI_DEVICE_ID_B1));

    // The refusal text names the two port-restricted models.
    const std::string port1 = qvtl_status_to_string(QVT_STATUS_BOOT_UPDATE_PORT1);
    // Searches for the card type in decimal, so changing the restricted set means changing the
    // status text too.
    for (uint32_t t : QVT_CARD_TYPES_PORT_RESTRICTED)
        EXPECT_NE(port1.find(std::to_string(t)), std::string::npos) << t;

    // The LUN-mask query has a driver number of its own, not the clear's.
    EXPECT_NE(QVT_FCPIM_LUNMASK_QUERY_DRV_NUM, 116u);
}

}  // namespace
