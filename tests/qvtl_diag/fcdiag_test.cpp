// Fabric diagnostics over the simulated fabric: FC ping, trace route, ECHO
// and the switch port's link beacon, and the reading of trace-route replies.
#include <string.h>

#include <string>
#include <vector>

#include "ops_fixture.h"
#include "qvt_ids.h"
#include "qvt_passthru_records.h"
#include "qvtl_fcdiag.h"
#include "qvtl_port.h"

namespace {

// Most significant byte first, the order the name has in a frame, so the tests can compare these
// bytes directly with the request data.
const uint8_t kTarget0[8] = {0x50, 0x0a, 0x7e, 0x51, 0xaa, 0x00, 0x01, 0x01};  // fc0's remote port

// Copies the bytes as they stand, without shifting, so the name keeps frame order in memory on any
// host; its numeric value then depends on the host and is not compared here.
wwn_t wwn_of(const uint8_t b[8])
{
    wwn_t w;
    memcpy(&w, b, 8);
    return w;
}

// Joins the bytes by shifts, so p needs no alignment and the host's byte order does not matter: 00
// 02 00 08 gives 0x00020008. The casts come before the shifts to keep a high first byte out of the
// sign bit of an int.
uint32_t be32(const uint8_t *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// The reverse of be32: the shift falls from 24 to 0 as i rises, so 1000 (0x3E8) is stored as 00 00
// 03 E8.
void put_be32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (24 - 8 * i));
}

class FcDiag : public OpsSim {
protected:
    void SetUp() override
    {
        OpsSim::SetUp();
        rpwwn = wwn_of(kTarget0);
    }
    // Changes the simulated function behind fc0 alone; the beacon test runs on fc1 and has to edit
    // that function's entry itself.
    void set_fn(const char *key, const Json::Value &v)
    {
        on_function(fc0->ioc_hwpath, [&](Json::Value &fn) { fn[key] = v; });
    }
    // This knob belongs to the whole simulation, not to one function, and stays in force until it
    // is set again. The ASSERT leaves this helper only: when it fails, the test is marked failed
    // but its body runs on.
    void set_control(const char *knob)
    {
        ASSERT_TRUE(qvtsim::update_state(sim.root(), [&](Json::Value &s) {
            s["control"]["fcpt_reply"] = knob;
            return true;
        }));
    }
    // The journal keeps growing until it is cleared, so a test clears it before it counts the
    // frames of a later step. In an entry, data holds the request bytes and payload the driver's
    // command structure.
    std::vector<qvtsim::JournalEntry> frames() const { return sent(QVT_IOCMD_FC_PASSTHRU); }

    wwn_t rpwwn = 0;
    // Shared by the queries of a test and not cleared between them, so its content means something
    // only up to the length the latest successful call gave back.
    uint8_t rsp[1024];
};

// Ping and trace route: the request as the fabric configuration server
// reads it, then each kind of reply; the reply is read only as far as it
// reaches.
TEST_F(FcDiag, PingAndTraceRouteReplies)
{
    // In and out: the room in the buffer going in, the length of the reply coming out. It has to
    // be set again before the next call, which would otherwise be offered just the 20 bytes of
    // this reply.
    uint32_t rspsz = sizeof rsp;
    ASSERT_EQ(qvtl_fcdiag_fcping(fc0, 0, fc0->pwwn, rpwwn, rsp, &rspsz), QVT_STATUS_OK);
    EXPECT_EQ(rspsz, 20u);
    auto f = frames();
    ASSERT_EQ(f.size(), 1u);
    // 16 bytes of CT header, 4 of revision, 4 of tag and length, 8 of port name and 4 of token
    // make 36.
    ASSERT_EQ(f[0].data.size(), 36u);
    const uint8_t *req = f[0].data.data();
    EXPECT_EQ(req[4], 0xFA);
    EXPECT_EQ(req[5], 0x01);
    // Bytes 8 and 9 are the command code, 0x0401 for a ping; the trace route below differs in the
    // low byte.
    EXPECT_EQ(req[8], 0x04);
    EXPECT_EQ(req[9], 0x01);
    EXPECT_EQ(be32(req + 16), 1u);           // revision
    EXPECT_EQ(be32(req + 20), 0x00020008u);  // port name, 8 bytes
    EXPECT_EQ(memcmp(req + 24, kTarget0, 8), 0);
    EXPECT_EQ(be32(req + 32), QVT_FCPING_TOKEN);
    sim.clear_journal();

    rspsz = sizeof rsp;
    ASSERT_EQ(qvtl_fcdiag_fctraceroute(fc0, 0, fc0->pwwn, rpwwn, rsp, &rspsz), QVT_STATUS_OK);
    f = frames();
    ASSERT_EQ(f.size(), 1u);
    // The name starts at 36, 12 bytes later than in the ping, with the token right behind it at
    // 44; the hop limit at 64 is the last word, which makes 68.
    ASSERT_EQ(f[0].data.size(), 68u);
    EXPECT_EQ(f[0].data[9], 0x00);
    EXPECT_EQ(memcmp(f[0].data.data() + 36, kTarget0, 8), 0);
    EXPECT_EQ(be32(f[0].data.data() + 44), QVT_FCPING_TOKEN);
    EXPECT_EQ(be32(f[0].data.data() + 64), 20u);  // hop limit
    ASSERT_EQ(qvtl_fcdiag_ftrace_path_count(rsp, rspsz), 2u);
    fcgs_ftrace_path_info_t hop{};
    ASSERT_TRUE(qvtl_fcdiag_ftrace_path_entry(rsp, rspsz, 1, &hop));
    EXPECT_EQ(hop.domain_id, 2u);
    EXPECT_EQ(hop.egress_phys_port_num, 2u);

    typedef qvt_status_t (*Query)(qvtl_t *, uint16_t, wwn_t, wwn_t, void *, uint32_t *);
    // fn_value picks what the fabric answers, control how much of the answer arrives. The empty
    // and short rows keep "accept", so the missing bytes alone must cause the error.
    struct {
        const char *what;
        Query query;
        const char *fn_knob;
        const char *fn_value;
        const char *control;
        qvt_status_t want;
    } cases[] = {
        {"ping, wrong token", qvtl_fcdiag_fcping, "fcping_reply", "bad_token", "normal",
         QVT_STATUS_EPROTOCOL},
        {"ping, CT reject", qvtl_fcdiag_fcping, "fcping_reply", "reject", "normal",
         QVT_STATUS_FABRIC_RJT},
        {"ping, empty reply", qvtl_fcdiag_fcping, "fcping_reply", "accept", "empty",
         QVT_STATUS_EPROTOCOL},
        {"ping, accept cut short", qvtl_fcdiag_fcping, "fcping_reply", "accept", "short",
         QVT_STATUS_EPROTOCOL},
        {"trace, wrong token", qvtl_fcdiag_fctraceroute, "fctrace_reply", "bad_token", "normal",
         QVT_STATUS_EPROTOCOL},
        {"trace, CT reject", qvtl_fcdiag_fctraceroute, "fctrace_reply", "reject", "normal",
         QVT_STATUS_FABRIC_RJT},
        {"trace, empty reply", qvtl_fcdiag_fctraceroute, "fctrace_reply", "accept", "empty",
         QVT_STATUS_EPROTOCOL},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        set_fn(c.fn_knob, c.fn_value);
        set_control(c.control);
        rspsz = sizeof rsp;
        EXPECT_EQ(c.query(fc0, 0, fc0->pwwn, rpwwn, rsp, &rspsz), c.want);
        // Puts the answer back, so that a reject or bad token set here cannot shape a later
        // exchange.
        set_fn(c.fn_knob, "accept");
    }
    set_control("normal");

    // A port that is down sends nothing.
    on_function(fc0->ioc_hwpath,
                [](Json::Value &fn) { fn["pport"]["state"] = QVT_PORT_ST_LINKDOWN; });
    // The cases above have sent frames; without this the check for an empty journal would fail
    // even though the offline port sent nothing.
    sim.clear_journal();
    rspsz = sizeof rsp;
    EXPECT_EQ(qvtl_fcdiag_fcping(fc0, 0, fc0->pwwn, rpwwn, rsp, &rspsz), QVT_STATUS_PORT_OFFLINE);
    EXPECT_TRUE(frames().empty());
}

// The path of the topology comes back entry by entry.
TEST_F(FcDiag, TraceRoutePathOfTheTopology)
{
    // The domains are neither rising nor falling, so entries returned sorted or in reverse would
    // not match.
    Json::Value path(Json::arrayValue);
    for (unsigned d : {7u, 3u, 9u})
        path.append(d);
    set_fn("fabric_path", path);
    uint32_t rspsz = sizeof rsp;
    ASSERT_EQ(qvtl_fcdiag_fctraceroute(fc0, 0, fc0->pwwn, rpwwn, rsp, &rspsz), QVT_STATUS_OK);
    // A fixed part of 48 bytes, then 36 for each hop: 156 for three.
    EXPECT_EQ(rspsz, 48u + 3 * 36);
    ASSERT_EQ(qvtl_fcdiag_ftrace_path_count(rsp, rspsz), 3u);
    for (uint32_t i = 0; i < 3; i++) {
        fcgs_ftrace_path_info_t hop{};
        ASSERT_TRUE(qvtl_fcdiag_ftrace_path_entry(rsp, rspsz, i, &hop));
        EXPECT_EQ(hop.domain_id, path[i].asUInt());
        // The last byte of the name in frame order; the simulator ends a switch's name with its
        // domain number. Reading it as a byte avoids the host's byte order.
        EXPECT_EQ(((const uint8_t *)&hop.switch_name)[7], path[i].asUInt());
    }
    // An empty path is still a good reply: the query returns OK with a count of 0, so success does
    // not promise a first entry.
    set_fn("fabric_path", Json::Value(Json::arrayValue));
    rspsz = sizeof rsp;
    ASSERT_EQ(qvtl_fcdiag_fctraceroute(fc0, 0, fc0->pwwn, rpwwn, rsp, &rspsz), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_fcdiag_ftrace_path_count(rsp, rspsz), 0u);
}

// Path entries are read only as far as the reply reaches.
TEST(FcDiagReply, PathEntriesWithinTheReply)
{
    // The count wanted is the smaller of the claimed number and the whole entries that fit, (len -
    // 48) / 36. With 155 bytes, 107 / 36 gives 2 and the 35 spare bytes are dropped; with 1024,
    // 976 / 36 gives 27.
    struct {
        const char *what;
        uint32_t claimed;
        uint32_t len;
        uint32_t want;
    } cases[] = {
        {"three entries", 3, 48 + 3 * 36, 3},
        {"none", 0, 48, 0},
        {"claimed beyond the reply", 5, 48 + 2 * 36 + 35, 2},
        {"claimed beyond any buffer", 1000, 1024, 27},
        {"under the fixed part", 3, 47, 0},
        {"empty", 3, 0, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        // At least 48 bytes are allocated so that the count can be written even for the rows with
        // 47 and 0; the functions under test are told c.len, not the vector's size.
        std::vector<uint8_t> rsp(c.len > 48 ? c.len : 48, 0);
        put_be32(rsp.data() + QVTL_FTRACE_RSP_NUM_ENTRIES_OFFSET, c.claimed);
        EXPECT_EQ(qvtl_fcdiag_ftrace_path_count(rsp.data(), c.len), c.want);
        fcgs_ftrace_path_info_t hop{};
        // A marker: c.want is the first index past the readable entries, and asking for it must
        // fail and leave the caller's structure alone.
        hop.domain_id = 77;
        EXPECT_FALSE(qvtl_fcdiag_ftrace_path_entry(rsp.data(), c.len, c.want, &hop));
        EXPECT_EQ(hop.domain_id, 77u);
    }
}

// ECHO: its size bounds, its payload, and each kind of answer.
TEST_F(FcDiag, Echo)
{
    for (uint32_t bad : {3u, 129u}) {
        uint32_t rspsz = bad;
        EXPECT_EQ(qvtl_fcdiag_fcecho(fc0, 0, fc0->pwwn, rpwwn, rsp, &rspsz), QVT_STATUS_EINVAL);
    }
    EXPECT_TRUE(frames().empty());

    uint32_t rspsz = 8;
    ASSERT_EQ(qvtl_fcdiag_fcecho(fc0, 0, fc0->pwwn, rpwwn, rsp, &rspsz), QVT_STATUS_OK);
    auto f = frames();
    ASSERT_EQ(f.size(), 1u);
    // The size passed in also sets the length of the request: the ECHO command word, then 0xA5 up
    // to 8 bytes. In the reply 0x02 is the accept code, and the last byte shows that the fill came
    // back to its end.
    EXPECT_EQ(f[0].data, (std::vector<uint8_t>{0x10, 0, 0, 0, 0xA5, 0xA5, 0xA5, 0xA5}));
    EXPECT_EQ(rspsz, 8u);
    EXPECT_EQ(rsp[0], 0x02);
    EXPECT_EQ(rsp[7], 0xA5);

    // A remote port that does not answer times out in the driver; an empty
    // reply is no echo either. The reply length is what arrived (the
    // buffer's 4 bytes at most), untouched when the exchange failed.
    struct {
        const char *reply, *control;
        qvt_status_t want;
        uint32_t rspsz;
    } cases[] = {
        {"accept", "", QVT_STATUS_OK, 4},
        {"reject", "", QVT_STATUS_FCPT_LS_RJT, 4},
        {"none", "", QVT_STATUS_ETIMER, 4},
        {"accept", "empty", QVT_STATUS_FAILED, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.reply) + " " + c.control);
        set_fn("echo_reply", c.reply);
        set_control(c.control);
        rspsz = 4;
        EXPECT_EQ(qvtl_fcdiag_fcecho(fc0, 0, fc0->pwwn, rpwwn, rsp, &rspsz), c.want);
        EXPECT_EQ(rspsz, c.rspsz);
    }
}

// The switch port's link beacon: the frame to the fabric controller, the
// state the driver records on an accept, refusals, and the switch's rejects.
TEST_F(FcDiag, SwitchPortBeacon)
{
    link_e2e_beacon_param_t param{2, 3, 0x0102};
    // One byte short of the 12 the request and its reply take, so the size is refused even though
    // the beacon could be turned on.
    uint32_t rspsz = 11;
    EXPECT_EQ(qvtl_fcdiag_beacon_swport(fc1, QVT_TRUE, param, rsp, &rspsz), QVT_STATUS_EINVAL);
    rspsz = 12;
    EXPECT_EQ(qvtl_fcdiag_beacon_swport(fc1, QVT_FALSE, param, rsp, &rspsz),
              QVT_STATUS_LBEACON_OFF);
    EXPECT_TRUE(frames().empty());

    rspsz = 12;
    ASSERT_EQ(qvtl_fcdiag_beacon_swport(fc1, QVT_TRUE, param, rsp, &rspsz), QVT_STATUS_OK);
    auto f = frames();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].node, fc1->devpath);
    ASSERT_EQ(f[0].payload.size(), sizeof(qvt_ioctl_fcpt_t));
    // The frame header travels inside the driver's command, not in the request data. Byte 0 marks
    // an extended link service request, bytes 1 to 3 are the destination address, and byte 8 is
    // the frame type.
    const uint8_t *fchs = f[0].payload.data() + offsetof(qvt_ioctl_fcpt_t, fchs);
    EXPECT_EQ(fchs[0], 0x22);
    EXPECT_EQ(fchs[1] << 16 | fchs[2] << 8 | fchs[3], 0xFFFFFD);
    EXPECT_EQ(fchs[8], 0x01);
    // Byte 7 is 1 for on and 2 for off. The parameters follow as 2, 3 and 0x0102 high byte first;
    // the off request further down is passed the same parameters but sends zeros in their place.
    EXPECT_EQ(f[0].data, (std::vector<uint8_t>{0x81, 0, 0, 0, 0, 0, 0, 1, 2, 3, 1, 2}));
    qvt_port_attr_t attr;
    ASSERT_EQ(qvtl_port_get_attr(fc1, &attr), QVT_STATUS_OK);
    EXPECT_TRUE(attr.link_e2e_beacon);
    rspsz = 12;
    EXPECT_EQ(qvtl_fcdiag_beacon_swport(fc1, QVT_TRUE, param, rsp, &rspsz), QVT_STATUS_LBEACON_ON);
    // Drops the first "on" frame, so that the count below covers the "off" request alone.
    sim.clear_journal();
    rspsz = 12;
    ASSERT_EQ(qvtl_fcdiag_beacon_swport(fc1, QVT_FALSE, param, rsp, &rspsz), QVT_STATUS_OK);
    f = frames();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].data, (std::vector<uint8_t>{0x81, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0}));
    ASSERT_EQ(qvtl_port_get_attr(fc1, &attr), QVT_STATUS_OK);
    EXPECT_FALSE(attr.link_e2e_beacon);

    // The rows ask for "on" while the beacon is off, and all of them must fail. A row that
    // succeeded would leave it on, and the next would get QVT_STATUS_LBEACON_ON instead of the
    // switch's answer.
    struct {
        const char *reply;
        const char *control;
        qvt_status_t want;
    } cases[] = {
        {"single", "normal", QVT_STATUS_SINGLE_BEACON_ALLOWED},
        {"unsupported", "normal", QVT_STATUS_BEACON_NOT_SUPP_BY_SWITCH},
        {"reject", "normal", QVT_STATUS_FCPT_LS_RJT},
        {"accept", "empty", QVT_STATUS_FAILED},
        {"single", "short", QVT_STATUS_FCPT_LS_RJT},  // a reject without its codes
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.reply);
        on_function(fc1->ioc_hwpath, [&](Json::Value &fn) { fn["swbeacon_reply"] = c.reply; });
        set_control(c.control);
        rspsz = 12;
        EXPECT_EQ(qvtl_fcdiag_beacon_swport(fc1, QVT_TRUE, param, rsp, &rspsz), c.want);
    }
    set_control("normal");
    ASSERT_EQ(qvtl_port_get_attr(fc1, &attr), QVT_STATUS_OK);
    EXPECT_FALSE(attr.link_e2e_beacon);
}

}  // namespace
