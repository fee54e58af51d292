// SCSI and ELS/CT pass-through on the transport, checked on the bytes the
// simulated nodes received.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <scsi/sg.h>

#include <cstring>

#include "qvt_passthru_records.h"
#include "qvtl_discovery.h"
#include "qvtl_platform.h"
#include "qvtl_special_servers.h"
#include "qvtl_status.h"
#include "qvtsim_testing.h"
#include "sim_control.h"

using qvtsim::SimRoot;
using qvtsim::u32_at;
using qvtsim::u64_at;

namespace {

// Runs SCSI and FC pass-through records through qvtl_ioctl against a simulated tree, then reads
// the journal to see what each node was sent. SetUp activates the tree and picks two adapter
// functions, bsg and chr, whose requests take different forms. A test opens a node into the
// handle's sg_fd, issues one record and expects one journal entry, or none if the record is
// refused. The journal gathers entries until it is cleared, so loops must clear it after each
// pass.
class Passthru : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty file is enough for qvtl_pf_open to find the node; it has to be created under
        // the simulated root, hence sim.path.
        FILE *f = fopen(sim.path("/dev/sg7").c_str(), "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
        sim.activate();
        ASSERT_EQ(qvtl_adapter_scan(), 2);
        bsg = qvtl_adapter_get_ioc_by_str("0000:04:00.0");
        chr = qvtl_adapter_get_ioc_by_str("0000:04:00.1");
        ASSERT_TRUE(bsg && chr);
        // Drops anything logged during the scan, so the entry counts in the tests cover their own
        // requests alone.
        sim.clear_journal();
    }
    void TearDown() override { qvtl_adapter_free(); }

    // Opens the node, sends one FC pass-through record, and copies the record to out after the
    // call so that fields changed by the transport can be checked. The descriptor is closed here
    // whatever the status.
    qvt_status_t fcpt(qvtl_t *h, const char *node, uint8_t type, wwn_t dpwwn, qvt_ioctl_fcpt_t *out)
    {
        h->sg_fd = qvtl_pf_open(node, O_RDWR);
        // A fatal ASSERT would need a void function, so a failed open is recorded and the call
        // still goes ahead.
        EXPECT_GE(h->sg_fd, 0);
        qvtl_cmd<qvt_ioctl_fcpt_t> c;
        c.rec.qvtd_num = (uint16_t)h->instance;
        // Two different bytes make the byte order visible: the record must hold 02 at offset 4 and
        // 01 at offset 5.
        c.rec.vf_id = 0x0102;
        c.rec.lpwwn = 0x1111111111111111ull;
        c.rec.dpwwn = dpwwn;
        c.rec.tsecs = 9;
        c.rec.cos = 8;
        // Header bytes 1 to 3 are the destination port address, FFFFFA here. Requests sent through
        // the host node must repeat it at request bytes 5 to 7.
        c.rec.fchs.bytes[1] = 0xFF;
        c.rec.fchs.bytes[2] = 0xFF;
        c.rec.fchs.bytes[3] = 0xFA;
        c.rec.fchs.bytes[QVT_FCHS_TYPE_OFFSET] = type;
        c.rec.reqsz = sizeof req;
        c.rec.reqbuf_ptr = (uint64_t)(uintptr_t)req;
        // Goes in as the buffer's capacity and comes back as the response length, so a reply
        // without data turns 64 into 0.
        c.rec.rspsz = sizeof rsp;
        c.rec.rspbuf_ptr = (uint64_t)(uintptr_t)rsp;
        qvt_status_t st = qvtl_ioctl(h, QVT_IOCMD_FC_PASSTHRU, &c.args, 0, 0, 0);
        *out = c.rec;
        qvtl_pf_close(h->sg_fd);
        h->sg_fd = -1;
        return st;
    }

    SimRoot sim;
    qvtl_t *bsg = nullptr, *chr = nullptr;
    // No two bytes are equal, so any reordering in the CT preamble words shows up.
    uint8_t req[16] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                       0x09, 0x0a, 0x0b, 0x0c, 0xd,  0xe,  0xf,  0x10};
    uint8_t rsp[64];
};

TEST_F(Passthru, ScsiCommandDirectionAndRecordResults)
{
    // Direction is chosen from the opcode: the write opcodes 0x2A and 0xAA give TO_DEV, while 0x28
    // and 0x12 give TO_FROM_DEV.
    struct Case {
        uint8_t opcode;
        int direction;
    } cases[] = {{0x28, SG_DXFER_TO_FROM_DEV},
                 {0x2A, SG_DXFER_TO_DEV},
                 {0x12, SG_DXFER_TO_FROM_DEV},
                 {0xAA, SG_DXFER_TO_DEV}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opcode);
        uint8_t data[512], sense[32];
        memset(data, 0x5A, sizeof data);
        qvtl_cmd<qvt_ioctl_scsi_t> cmd;
        cmd.rec.cdb.scsi_cdb[0] = c.opcode;
        cmd.rec.iosz = sizeof data;
        cmd.rec.iobuf_ptr = (uint64_t)(uintptr_t)data;
        cmd.rec.snssz = sizeof sense;
        cmd.rec.snsbuf_pt = (uint64_t)(uintptr_t)sense;
        // Both status fields start out non-zero, so the zeros expected later prove that the
        // transport wrote them.
        cmd.rec.scsi_status = 0x77;
        cmd.rec.status = 9;
        // Has to be reopened in each pass, because a successful call closes the descriptor and
        // leaves -1 in the handle.
        bsg->sg_fd = qvtl_pf_open("/dev/sg7", O_RDWR);
        ASSERT_GE(bsg->sg_fd, 0);
        EXPECT_EQ(qvtl_ioctl(bsg, QVT_IOCMD_SCSI_PASSTHRU, &cmd.args, 0, 0, 0), QVT_STATUS_OK);
        EXPECT_EQ(bsg->sg_fd, -1);  // closed by the transport
        EXPECT_EQ(cmd.rec.status, 0u);
        EXPECT_EQ(cmd.rec.scsi_status, 0);
        auto j = sim.journal();
        sim.clear_journal();
        ASSERT_EQ(j.size(), 1u);
        EXPECT_EQ(j[0].transport, "sg");
        // The payload is the 16-byte CDB, with the opcode in its first byte.
        ASSERT_EQ(j[0].payload.size(), 16u);
        EXPECT_EQ(j[0].payload[0], c.opcode);
        EXPECT_EQ(j[0].raw["direction"].asInt(), c.direction);
        EXPECT_EQ(j[0].raw["dxfer_len"].asUInt(), sizeof data);
        // SG_IO counts its timeout in milliseconds, so this is 30 seconds.
        EXPECT_EQ(j[0].raw["timeout"].asUInt(), 30000u);
    }
    // A failing SG_IO maps through the errno table; the caller closes the node.
    ASSERT_TRUE(qvtsim::force_errno(sim.root(), QVT_IOCMD_SCSI_PASSTHRU, EIO));
    qvtl_cmd<qvt_ioctl_scsi_t> cmd;
    bsg->sg_fd = qvtl_pf_open("/dev/sg7", O_RDWR);
    EXPECT_EQ(qvtl_ioctl(bsg, QVT_IOCMD_SCSI_PASSTHRU, &cmd.args, 0, 0, 0), QVT_STATUS_EIO);
    EXPECT_GE(bsg->sg_fd, 0);
    qvtl_pf_close(bsg->sg_fd);
    bsg->sg_fd = -1;
}

// The SG_IO header's sense length has 8 bits: larger buffers offer 255.
TEST(SgIoHeader, SenseLengthIsCappedAt255)
{
    // The last three rows catch plain truncation to 8 bits, which would turn 256 into 0, 300 into
    // 44 and 0x10020 into 32.
    const struct {
        uint32_t snssz;
        unsigned offered;
    } cases[] = {{0, 0}, {32, 32}, {255, 255}, {256, 255}, {300, 255}, {0x10020, 255}};
    for (const auto &c : cases) {
        qvt_ioctl_scsi_t rec;
        memset(&rec, 0, sizeof rec);
        rec.snssz = c.snssz;
        // Left uninitialised, so the length read back has to come from the function under test.
        struct sg_io_hdr hdr;
        qvtl_construct_sg_io_v3_hdr(&hdr, &rec);
        EXPECT_EQ(hdr.mx_sb_len, c.offered) << c.snssz;
    }
}

TEST_F(Passthru, ElsAndCtRequestsOnBsgNodes)
{
    // Rows with a remote port name use an rport node and a 0x4000000x code; rows without one use
    // the host node, a 0x8000000x code and the port address.
    struct Case {
        const char *node;
        uint8_t type;
        wwn_t dpwwn;
        uint32_t msgcode;
        bool port_id;
        // Byte offset of the three CT preamble words: 4 when they directly follow the message
        // code, 8 when the port address comes between.
        size_t preamble_at;  // 0: none
    } cases[] = {
        {"/dev/bsg/rport-3:0-0", QVT_FC_TYPE_ELS, 0x2222222222222222ull, 0x40000001, false, 0},
        {"/dev/bsg/fc_host3", QVT_FC_TYPE_ELS, 0, 0x80000003, true, 0},
        {"/dev/bsg/rport-3:0-1", QVT_FC_TYPE_CT, 0x2222222222222222ull, 0x40000002, false, 4},
        {"/dev/bsg/fc_host3", QVT_FC_TYPE_CT, 0, 0x80000004, true, 8},
    };
    // The far side answers nothing, so only the request's form is judged.
    ASSERT_TRUE(qvtsim::update_state(sim.root(), [](Json::Value &s) {
        s["control"]["fcpt_reply"] = "empty";
        return true;
    }));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.msgcode);
        qvt_ioctl_fcpt_t out;
        ASSERT_EQ(fcpt(bsg, c.node, c.type, c.dpwwn, &out), QVT_STATUS_OK);
        EXPECT_EQ(out.status, 0u);
        EXPECT_EQ(out.rspsz, 0u);  // the response buffer less what did not arrive
        auto j = sim.journal();
        sim.clear_journal();
        ASSERT_EQ(j.size(), 1u);
        const auto &r = j[0].bsg_request;
        ASSERT_EQ(r.size(), 32u);
        EXPECT_EQ(j[0].node, c.node);
        EXPECT_EQ(u32_at(r, 0), c.msgcode);
        // The longest form ends at byte 20 (8 bytes, then three 4-byte words). The word after it
        // gives the length of the record, 60.
        EXPECT_EQ(u32_at(r, 20), 60u);
        if (c.port_id) {
            EXPECT_EQ(r[5], 0xFF);
            EXPECT_EQ(r[6], 0xFF);
            EXPECT_EQ(r[7], 0xFA);
        }
        if (c.preamble_at) {
            // From the top byte down, the first word takes request bytes 1, 4, 3, 2; the second
            // keeps 5 to 8 in order; the third swaps the bytes within each half, giving 10, 9, 12,
            // 11.
            EXPECT_EQ(u32_at(r, c.preamble_at), 0x01040302u);
            EXPECT_EQ(u32_at(r, c.preamble_at + 4), 0x05060708u);
            EXPECT_EQ(u32_at(r, c.preamble_at + 8), 0x0a090c0bu);
        }
        const auto &rec = j[0].payload;  // the 60-byte record
        ASSERT_EQ(rec.size(), 60u);
        EXPECT_EQ(rec[4], 0x02);  // vf_id 0x0102
        EXPECT_EQ(rec[5], 0x01);
        EXPECT_EQ(u64_at(rec, 8), 0x1111111111111111ull);
        EXPECT_EQ(u64_at(rec, 16), c.dpwwn);
        EXPECT_EQ(u32_at(rec, 24), 9u);
        EXPECT_EQ(u32_at(rec, 32), 8u);
        // The frame header starts at record offset 36, and its 24 bytes fill the record up to 60.
        EXPECT_EQ(rec[36 + QVT_FCHS_TYPE_OFFSET], c.type);
        // The outgoing data is the whole request, including the leading bytes that CT also copies
        // into the preamble.
        EXPECT_EQ(j[0].data, std::vector<uint8_t>(req, req + sizeof req));
        EXPECT_EQ(j[0].raw["din_xfer_len"].asUInt(), sizeof rsp);
    }
}

// Type 0x08 is turned down before anything reaches the node, which the empty journal proves; the
// status alone would not.
TEST_F(Passthru, FrameNeitherElsNorCtIsRefused)
{
    qvt_ioctl_fcpt_t out;
    EXPECT_EQ(fcpt(bsg, "/dev/bsg/fc_host3", 0x08, 0, &out), QVT_STATUS_FAILED);
    EXPECT_TRUE(sim.journal().empty());
}

// The character device receives the record directly under the library's request code, without the
// bsg request wrapped around it on the other adapter.
TEST_F(Passthru, CharacterDeviceGetsTheCodeUnchanged)
{
    qvt_ioctl_fcpt_t out;
    EXPECT_EQ(fcpt(chr, "/dev/qvt", QVT_FC_TYPE_ELS, 0, &out), QVT_STATUS_OK);
    auto j = sim.journal();
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0].request, QVT_IOCMD_FC_PASSTHRU);
    EXPECT_EQ(j[0].payload.size(), sizeof(qvt_ioctl_fcpt_t));
}

}  // namespace
