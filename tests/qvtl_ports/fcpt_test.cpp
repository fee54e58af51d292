// FC pass-through over the simulator's ELS/CT responder: the name-server
// symbolic name (GSPN_ID) and the link error status (RLS) of a remote port,
// on a bsg node and on a remote port's character node.
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "OpenDescriptors.h"
#include "ops_fixture.h"
#include "qvt_passthru_records.h"
#include "qvtl_fcpt.h"
#include "qvtl_lport.h"

namespace {

wwn_t wwn_bytes(std::initializer_list<uint8_t> b)
{
    uint8_t raw[8] = {0};
    std::copy(b.begin(), b.end(), raw);
    wwn_t w;
    memcpy(&w, raw, 8);
    return w;
}

class Fcpt : public OpsSim {
protected:
    void set_reply(const char *knob)
    {
        ASSERT_TRUE(qvtsim::update_state(sim.root(), [&](Json::Value &s) {
            s["control"]["fcpt_reply"] = knob;
            return true;
        }));
    }
    struct Port {
        qvtl_t *h;
        wwn_t rpwwn;
        uint32_t rpid;
        const char *node;
        const char *name;
    };
    std::vector<Port> ports() const
    {
        return {{fc0, wwn_bytes({0x50, 0x0a, 0x7e, 0x51, 0xaa, 0x00, 0x01, 0x01}), 0x000101u,
                 "/dev/bsg/rport-3:0-0", "QVTSIM-TGT-3-0"},
                {fc1, wwn_bytes({0x50, 0x0a, 0x7e, 0x51, 0xbb, 0x00, 0x01, 0x01}), 0x000102u,
                 "/dev/rport-4:0-0", "QVTSIM-TGT-4-0"}};
    }
    // The pass-through frames the responder received.
    std::vector<qvtsim::JournalEntry> frames() const { return sent(QVT_IOCMD_FC_PASSTHRU); }
};

TEST_F(Fcpt, SymbolicNameAndLinkStatusOnBothNodeKinds)
{
    for (const Port &p : ports()) {
        SCOPED_TRACE(p.node);
        qvt_rport_symname_t name{};
        ASSERT_EQ(qvtl_get_rport_symname(p.h, 0, p.rpid, p.h->pwwn, p.rpwwn, &name), QVT_STATUS_OK);
        EXPECT_STREQ(name.symname, p.name);
        auto f = frames();
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0].node, p.node);
        ASSERT_GE(f[0].data.size(), 20u);
        EXPECT_EQ(f[0].data[8], 0x01);  // GSPN_ID
        EXPECT_EQ(f[0].data[9], 0x18);
        sim.clear_journal();

        const qvtl_stats_t *desc = nullptr;
        qvt_rport_remote_link_stats_t rls{};
        ASSERT_EQ(qvtl_rport_get_remote_link_error_status(p.h, p.h->pwwn, p.rpwwn, &desc, &rls),
                  QVT_STATUS_OK);
        EXPECT_EQ(desc, &qvtl_qvt_rport_remote_link_stats);
        EXPECT_EQ(rls.lfc, 3u);
        EXPECT_EQ(rls.lsyc, 1u);
        EXPECT_EQ(rls.lsic, 4u);
        EXPECT_EQ(rls.pspec, 15u);
        EXPECT_EQ(rls.itwc, 9u);
        EXPECT_EQ(rls.icc, 26u);
        f = frames();
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0].node, p.node);
        EXPECT_EQ(f[0].raw["reply"].asString().substr(0, 8), "02000000");
        sim.clear_journal();
    }
}

// Rejects, empty and short replies, a counter from the wire, a port that is
// down: each on both node kinds.
TEST_F(Fcpt, RepliesTheCallerMustJudge)
{
    for (const Port &p : ports()) {
        SCOPED_TRACE(p.node);
        qvt_rport_symname_t name{};
        strcpy(name.symname, "kept");
        qvt_rport_remote_link_stats_t rls{};
        rls.lfc = 77;

        set_reply("reject");
        EXPECT_EQ(qvtl_get_rport_symname(p.h, 0, p.rpid, p.h->pwwn, p.rpwwn, &name),
                  QVT_STATUS_FABRIC_RJT);
        EXPECT_EQ(qvtl_rport_get_remote_link_error_status(p.h, p.h->pwwn, p.rpwwn, nullptr, &rls),
                  QVT_STATUS_FAILED);
        set_reply("empty");
        EXPECT_EQ(qvtl_get_rport_symname(p.h, 0, p.rpid, p.h->pwwn, p.rpwwn, &name), QVT_STATUS_OK);
        EXPECT_STREQ(name.symname, "kept");
        set_reply("short");
        EXPECT_EQ(qvtl_rport_get_remote_link_error_status(p.h, p.h->pwwn, p.rpwwn, nullptr, &rls),
                  QVT_STATUS_FAILED);
        EXPECT_EQ(rls.lfc, 77u);
        set_reply("normal");

        // A name-server query for an address nobody has is rejected.
        EXPECT_EQ(qvtl_get_rport_symname(p.h, 0, 0x00AB0Au, p.h->pwwn, p.rpwwn, &name),
                  QVT_STATUS_FABRIC_RJT);
        on_function(p.h->ioc_hwpath, [](Json::Value &fn) { fn["rls"][0] = 5; });
        ASSERT_EQ(qvtl_rport_get_remote_link_error_status(p.h, p.h->pwwn, p.rpwwn, nullptr, &rls),
                  QVT_STATUS_OK);
        EXPECT_EQ(rls.lfc, 5u);

        on_function(p.h->ioc_hwpath, [](Json::Value &fn) { fn["lport_p2p"] = true; });
        EXPECT_EQ(qvtl_get_rport_symname(p.h, 0, p.rpid, p.h->pwwn, p.rpwwn, &name),
                  QVT_STATUS_NO_FABRIC);
        on_function(p.h->ioc_hwpath,
                    [](Json::Value &fn) { fn["pport"]["state"] = QVT_PORT_ST_LINKDOWN; });
        sim.clear_journal();
        EXPECT_EQ(qvtl_rport_get_remote_link_error_status(p.h, p.h->pwwn, p.rpwwn, nullptr, &rls),
                  QVT_STATUS_PORT_OFFLINE);
        EXPECT_EQ(qvtl_get_rport_symname(p.h, 0, p.rpid, p.h->pwwn, p.rpwwn, &name),
                  QVT_STATUS_PORT_OFFLINE);
        EXPECT_TRUE(frames().empty());
    }
}

// Without a destination the frame leaves through the function's own node,
// addressed by the header's D_ID; a frame that is neither ELS nor CT fails
// on bsg nodes; an unknown remote port opens nothing.
TEST_F(Fcpt, HostFormAndRefusals)
{
    fchs_t fchs{};
    qvtl_gs_req_fchdr_build(fchs.bytes, 0x000103u);
    EXPECT_EQ(fchs.bytes[0], 0x02);
    EXPECT_EQ(fchs.bytes[1], 0xFF);
    EXPECT_EQ(fchs.bytes[3], 0xFC);
    EXPECT_EQ(fchs.bytes[5], 0x03);
    EXPECT_EQ(fchs.bytes[8], 0x20);
    EXPECT_EQ(fchs.bytes[9], 0x29);
    EXPECT_EQ(fchs.bytes[18], 0xFF);
    uint8_t req[20] = {0};
    qvtl_gs_req_cthdr_build(req, 0x0118);
    req[17] = 0x00;
    req[18] = 0x01;
    req[19] = 0x01;  // wire address 00 01 01: no such port on port 1
    for (qvtl_t *h : {fc0, fc1}) {
        SCOPED_TRACE(h->devpath);
        uint8_t rsp[64] = {0};
        uint32_t rspsz = sizeof rsp;
        ASSERT_EQ(qvtl_fcpt(h, 0, h->pwwn, 0, 20, QVT_FALSE, FC_CLASS_3, &fchs, req, sizeof req,
                            rsp, &rspsz),
                  QVT_STATUS_OK);
        EXPECT_EQ(rspsz, 16u);  // a reject: no port at that address through the name server
        EXPECT_EQ(rsp[8], 0x80);
        EXPECT_EQ(h->fd, -1);
        EXPECT_EQ(h->sg_fd, -1);
        auto f = frames();
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0].node, h->devpath);
        sim.clear_journal();
    }
    fchs.bytes[QVT_FCHS_TYPE_OFFSET] = 0x08;
    uint8_t rsp[8];
    uint32_t rspsz = sizeof rsp;
    EXPECT_EQ(qvtl_fcpt(fc0, 0, fc0->pwwn, 0, 20, QVT_FALSE, FC_CLASS_3, &fchs, req, sizeof req,
                        rsp, &rspsz),
              QVT_STATUS_FAILED);
    EXPECT_EQ(qvtl_fcpt(fc0, 0, fc0->pwwn, wwn_bytes({0x50, 9, 9, 9, 9, 9, 9, 9}), 20, QVT_FALSE,
                        FC_CLASS_3, &fchs, req, sizeof req, rsp, &rspsz),
              QVT_STATUS_UNKNOWN_RWWN);
}

// The response length never exceeds the room the caller gave, whatever
// length the driver reports; one within the room comes back as reported.
TEST_F(Fcpt, ReportedLengthStaysWithinTheRoom)
{
    fchs_t fchs{};
    qvtl_gs_req_fchdr_build(fchs.bytes, 0x000103u);
    uint8_t req[20] = {0};
    qvtl_gs_req_cthdr_build(req, 0x0118);
    const struct {
        uint32_t reported, room, expected;
    } sizes[] = {{0xFFFF8000u, 32, 32}, {0xFFFFFFFFu, 1, 1}, {20, 64, 20}};
    for (const auto &size : sizes) {
        ASSERT_TRUE(qvtsim::update_state(sim.root(), [&](Json::Value &s) {
            s["control"]["fcpt_rsp_len"] = size.reported;
            return true;
        }));
        for (qvtl_t *h : {fc0, fc1}) {
            SCOPED_TRACE(std::string(h->devpath) + " reports " + std::to_string(size.reported));
            uint8_t rsp[64] = {0};
            uint32_t rspsz = size.room;
            ASSERT_EQ(qvtl_fcpt(h, 0, h->pwwn, 0, 20, QVT_FALSE, FC_CLASS_3, &fchs, req, sizeof req,
                                rsp, &rspsz),
                      QVT_STATUS_OK);
            EXPECT_EQ(rspsz, size.expected);
        }
    }
}

// Pass-through calls on one handle from several threads each use their own
// node and close it. One call comes first: the simulator keeps one
// descriptor per device node it has opened, and closed node descriptors for
// the next open (at most one for each thread that had the node open at
// once), which is no leak of a call: a leak would grow with the 40 calls.
TEST_F(Fcpt, ConcurrentCallsOnOneHandle)
{
    const Port p = ports()[0];
    qvt_rport_remote_link_stats_t warm{};
    ASSERT_EQ(qvtl_rport_get_remote_link_error_status(p.h, p.h->pwwn, p.rpwwn, nullptr, &warm),
              QVT_STATUS_OK);
    int before = qvttest::open_descriptors();
    std::vector<std::thread> threads;
    std::vector<qvt_status_t> results(8, QVT_STATUS_FAILED);
    for (size_t i = 0; i < results.size(); i++)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 5; k++) {
                qvt_rport_remote_link_stats_t rls{};
                results[i] =
                    qvtl_rport_get_remote_link_error_status(p.h, p.h->pwwn, p.rpwwn, nullptr, &rls);
                if (results[i] != QVT_STATUS_OK || rls.lfc != 3)
                    return;
            }
        });
    for (std::thread &t : threads)
        t.join();
    for (qvt_status_t st : results)
        EXPECT_EQ(st, QVT_STATUS_OK);
    EXPECT_LE(qvttest::open_descriptors(), before + static_cast<int>(results.size()));
    EXPECT_EQ(p.h->sg_fd, -1);
    EXPECT_EQ(p.h->fd, -1);
}

}  // namespace
