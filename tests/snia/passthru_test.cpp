// ELS and CT pass-through: the frames the library builds and the answers of
// the simulated fabric and remote ports.
#include "snia_fixture.h"

namespace snia_test {
namespace {

// Sends ELS and CT requests through the handler table and checks both ends of the exchange: the
// frame that reached the driver, read back from the simulator's journal, and the reply, length and
// status the caller gets. A frame check needs exactly one pass-through in the journal, so tests
// clear it before the first send and last_frame clears it after each look. The later tests change
// the simulated state, such as a port's address, a forced status or a reported length, to reach
// the refusals and limits.
const HBA_WWN kTargetA = wwn(0x50, 0x0a, 0x7e, 0x51, 0xaa, 0, 1, 1);
const HBA_WWN kTargetB = wwn(0x50, 0x0a, 0x7e, 0x51, 0xaa, 0, 2, 1);
const uint32_t kFcPassthru = 0xC060BA02;

class SniaPassthru : public SniaClient {
protected:
    // The frame header and request of the only pass-through since the
    // journal was cleared (the header sits where the transport's record
    // keeps it).
    void last_frame(std::vector<uint8_t> *header, std::vector<uint8_t> *request)
    {
        // Other driver commands land in the same journal, so only the pass-through entries are
        // kept.
        std::vector<qvtsim::JournalEntry> frames;
        for (const auto &e : lib->sim().journal())
            if (e.code == kFcPassthru)
                frames.push_back(e);
        // A failed ASSERT leaves only this helper. Callers wrap it in ASSERT_NO_FATAL_FAILURE, or
        // they would go on to index empty vectors.
        ASSERT_EQ(frames.size(), 1u);
        size_t at = frames[0].transport == "bsg" ? 36 : 40;
        // A Fibre Channel frame header is 24 bytes, and all of it must lie inside the payload
        // before the copy below.
        ASSERT_GE(frames[0].payload.size(), at + 24);
        header->assign(frames[0].payload.begin() + at, frames[0].payload.begin() + at + 24);
        *request = frames[0].data;
        lib->sim().clear_journal();
    }
    // The local port's address bytes as the driver holds them.
    std::vector<uint8_t> local_address(const HBA_WWN &port)
    {
        HBA_PORTATTRIBUTES p;
        EXPECT_EQ(hba.GetPortAttributesByWWNHandler(0, port, &p), HBA_STATUS_OK);
        // The address is read as bytes in memory order, the order a frame carries it, so no byte
        // swapping is involved. The fourth byte is not part of the address.
        const uint8_t *b = reinterpret_cast<const uint8_t *>(&p.PortFcId);
        return {b[0], b[1], b[2]};
    }
    void set_reply(const char *knob)
    {
        ASSERT_TRUE(qvtsim::update_state(lib->sim().root(), [&](Json::Value &s) {
            s["control"]["fcpt_reply"] = knob;
            return true;
        }));
    }
};

using Bytes = std::vector<uint8_t>;

Bytes slice(const Bytes &b, size_t from, size_t n)
{
    // A range past the end gives an empty result, so a short frame fails the comparison instead of
    // being read out of bounds: 4 bytes from offset 8 of a 10-byte vector yields nothing.
    return from + n <= b.size() ? Bytes(b.begin() + from, b.begin() + from + n) : Bytes{};
}

TEST_F(SniaPassthru, ElsFramesAndAnswers)
{
    const Bytes s_id = local_address(kFc1Port0);
    // With an all-zero address, a header whose source was never filled in would pass the checks
    // below.
    ASSERT_NE(s_id, Bytes({0, 0, 0}));
    uint8_t rsp[64];
    HBA_UINT32 len;
    Bytes h, req;
    // Checks what the ELS frames share. Byte 0 is 0x22 for an ELS request, bytes 1 to 3 hold the
    // destination, 5 to 7 the source, and byte 8 the type, 0x01 for ELS. The last two of bytes 16
    // to 19 are the responder's exchange id, FF FF while unassigned.
    auto common = [&](uint8_t command, const Bytes &d_id) {
        EXPECT_EQ(h[0], 0x22);
        EXPECT_EQ(slice(h, 1, 3), d_id);
        EXPECT_EQ(slice(h, 5, 3), s_id);
        EXPECT_EQ(slice(h, 8, 4), Bytes({0x01, 0x29, 0x00, 0x00}));
        EXPECT_EQ(slice(h, 16, 4), Bytes({0x00, 0x00, 0xFF, 0xFF}));
        ASSERT_EQ(req.size(), 8u);
        EXPECT_EQ(req[0], command);
    };
    lib->sim().clear_journal();

    // The length carries the buffer's room in and the reply's size out, so it is set again before
    // each call.
    len = sizeof rsp;
    ASSERT_EQ(hba.SendSRLHandler(1, kFc1Port0, kTargetA, 1, rsp, &len), HBA_STATUS_OK);
    ASSERT_NO_FATAL_FAILURE(last_frame(&h, &req));
    // SRL goes to the domain controller of the target's domain and not to the target: address 01
    // 01 00 lies in domain 01, which gives FF FC 01.
    common(0x7B, {0xFF, 0xFC, 0x01});
    EXPECT_EQ(len, 4u);
    // 0x02 is the ELS accept code.
    EXPECT_EQ(rsp[0], 0x02);

    len = sizeof rsp;
    ASSERT_EQ(hba.SendRLSHandler(1, kFc1Port0, kTargetA, rsp, &len), HBA_STATUS_OK);
    ASSERT_NO_FATAL_FAILURE(last_frame(&h, &req));
    common(0x0F, {0x01, 0x01, 0x00});
    // The accept is a 4-byte code word followed by six 4-byte error counters, 28 bytes in all.
    EXPECT_EQ(len, 28u);
    EXPECT_EQ(rsp[0], 0x02);

    len = sizeof rsp;
    ASSERT_EQ(hba.SendLIRRHandler(1, kFc1Port0, kTargetB, 3, 9, rsp, &len), HBA_STATUS_OK);
    ASSERT_NO_FATAL_FAILURE(last_frame(&h, &req));
    common(0x7A, {0x01, 0x02, 0x00});
    // The function and type arguments travel in bytes 4 and 5 of the request.
    EXPECT_EQ(slice(req, 4, 2), Bytes({3, 9}));
    EXPECT_EQ(rsp[0], 0x02);

    // Both RNID forms go to the same address; version 1 asks for format 0xDF.
    len = sizeof rsp;
    // This form takes no local port name, so the library has to find a port of the adapter that
    // sees the target.
    ASSERT_EQ(hba.SendRNIDHandler(1, kTargetA, NODE_WWN, rsp, &len), HBA_STATUS_OK);
    ASSERT_NO_FATAL_FAILURE(last_frame(&h, &req));
    common(0x78, {0x01, 0x01, 0x00});
    EXPECT_EQ(req[4], 0xDF);
    // The port name follows the 4-byte accept word and the 4-byte identification header.
    EXPECT_EQ(memcmp(rsp + 8, &kTargetA, 8), 0) << "the accept names the port";
    len = sizeof rsp;
    ASSERT_EQ(hba.SendRNIDV2Handler(1, kFc1Port0, kTargetA, 0x010100, 0x10, rsp, &len),
              HBA_STATUS_OK);
    ASSERT_NO_FATAL_FAILURE(last_frame(&h, &req));
    common(0x78, {0x01, 0x01, 0x00});
    EXPECT_EQ(req[4], 0x10);
    EXPECT_GE(len, 16u);
}

TEST_F(SniaPassthru, RnidV2ReadsThePortNameOnlyFromAWholeAccept)
{
    uint8_t rsp[64];
    HBA_UINT32 len = sizeof rsp;
    set_reply("short");  // 12 of the 24 bytes: no port name
    testing::internal::CaptureStderr();
    // The port name fills bytes 8 to 15 of the accept, so a 12-byte reply ends halfway through it.
    // Address 1 has the name compared, and the call must then fail instead of matching against
    // bytes that never came.
    EXPECT_EQ(hba.SendRNIDV2Handler(1, kFc1Port0, kTargetA, 1, 0xDF, rsp, &len), HBA_STATUS_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "destWWN doesn't match the one in ACC\n");
    // The length is reported even though the call failed.
    EXPECT_EQ(len, 12u);
    len = sizeof rsp;
    EXPECT_EQ(hba.SendRNIDV2Handler(1, kFc1Port0, kTargetA, 0, 0xDF, rsp, &len), HBA_STATUS_OK)
        << "without an address any reply is taken";
}

TEST_F(SniaPassthru, CtFramesGoToTheManagementServer)
{
    // GSPN_ID for the address 01 01 00.
    uint8_t ct[20] = {0x01, 0, 0, 0, 0xFC, 0x02, 0, 0, 0x01, 0x18, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0};
    const Bytes s_id = local_address(kFc1Port0);
    uint8_t rsp[300];
    Bytes h, req;
    lib->sim().clear_journal();
    ASSERT_EQ(hba.SendCTPassThruHandler(1, ct, sizeof ct, rsp, sizeof rsp), HBA_STATUS_OK);
    ASSERT_NO_FATAL_FAILURE(last_frame(&h, &req));
    EXPECT_EQ(h[0], 0x02);
    // FF FF FA is the management server's address, used here even for a name server query.
    EXPECT_EQ(slice(h, 1, 3), Bytes({0xFF, 0xFF, 0xFA}));
    EXPECT_EQ(slice(h, 5, 3), s_id);
    // Type 0x20 marks a CT frame.
    EXPECT_EQ(h[8], 0x20);
    EXPECT_EQ(req, Bytes(ct, ct + sizeof ct));
    // Bytes 8 and 9 of a CT reply hold the response code, and 0x8002 means accepted.
    EXPECT_EQ(slice(Bytes(rsp, rsp + 10), 8, 2), Bytes({0x80, 0x02}));

    HBA_UINT32 len = sizeof rsp;
    // Clearing the buffer keeps the first call's accept code from satisfying the check on the
    // second.
    memset(rsp, 0, sizeof rsp);
    ASSERT_EQ(hba.SendCTPassThruV2Handler(1, kFc1Port0, ct, sizeof ct, rsp, &len), HBA_STATUS_OK);
    ASSERT_NO_FATAL_FAILURE(last_frame(&h, &req));
    EXPECT_EQ(slice(h, 1, 3), Bytes({0xFF, 0xFF, 0xFA}));
    EXPECT_EQ(rsp[8], 0x80);
    EXPECT_GT(len, 16u);
    EXPECT_LT(len, sizeof rsp) << "the reply's length comes back";
}

TEST_F(SniaPassthru, Statuses)
{
    uint8_t rsp[64];
    uint8_t ct[16] = {};
    HBA_UINT32 len = sizeof rsp;
    // No FC function with the local WWN: 5; the version-1 forms: 3.
    EXPECT_EQ(hba.SendSRLHandler(1, kUnknown, kTargetA, 1, rsp, &len),
              HBA_STATUS_ERROR_ILLEGAL_WWN);
    EXPECT_EQ(hba.SendRLSHandler(1, kUnknown, kTargetA, rsp, &len), HBA_STATUS_ERROR_ILLEGAL_WWN);
    EXPECT_EQ(hba.SendLIRRHandler(1, kUnknown, kTargetA, 0, 0, rsp, &len),
              HBA_STATUS_ERROR_ILLEGAL_WWN);
    EXPECT_EQ(hba.SendRNIDV2Handler(1, kUnknown, kTargetA, 0, 0, rsp, &len),
              HBA_STATUS_ERROR_ILLEGAL_WWN);
    EXPECT_EQ(hba.SendCTPassThruV2Handler(1, kUnknown, ct, sizeof ct, rsp, &len),
              HBA_STATUS_ERROR_ILLEGAL_WWN);
    EXPECT_EQ(hba.SendRNIDHandler(1, kUnknown, PORT_WWN, rsp, &len),
              HBA_STATUS_ERROR_INVALID_HANDLE);
    EXPECT_EQ(hba.SendRNIDHandler(2, kTargetA, PORT_WWN, rsp, &len),
              HBA_STATUS_ERROR_INVALID_HANDLE)
        << "no port of adapter 2 sees that target";
    // Adapter 4 has an Ethernet-only port 0, so there is no FC port to send from.
    EXPECT_EQ(hba.SendCTPassThruHandler(4, ct, sizeof ct, rsp, sizeof rsp),
              HBA_STATUS_ERROR_INVALID_HANDLE);

    // A remote port without address: 35; the local port offline: 34,
    // before any frame.
    lib->on_function("0000:04:00.0", [](Json::Value &fn) { fn["rports"][1]["pid"] = "0x0"; });
    EXPECT_EQ(hba.SendRLSHandler(1, kFc1Port0, kTargetB, rsp, &len), 35u);
    // The offline state comes last because it stops sends before the remote port is looked at,
    // which would hide status 35.
    lib->on_function("0000:04:00.0", [](Json::Value &fn) { fn["pport"]["state"] = 4; });
    lib->sim().clear_journal();
    EXPECT_EQ(hba.SendSRLHandler(1, kFc1Port0, kTargetA, 1, rsp, &len), 34u);
    EXPECT_EQ(hba.SendCTPassThruV2Handler(1, kFc1Port0, ct, sizeof ct, rsp, &len), 34u);
    // The refused calls may still have sent other commands; only a pass-through would mean that a
    // frame went out.
    for (const auto &e : lib->sim().journal())
        EXPECT_NE(e.code, kFcPassthru);
}

// A driver that reports more response bytes than the caller's buffer holds
// never makes a function report more than that room; a length within the
// room comes back as reported. Each function on a function reached through
// a bsg node and on one reached through the FC driver's device.
TEST_F(SniaPassthru, ReportedLengthNeverExceedsTheRoom)
{
    const HBA_WWN kFc1Port1 = wwn(0x20, 0, 0x0a, 0x7e, 0x51, 0, 1, 1);
    const HBA_WWN kTargetC = wwn(0x50, 0x0a, 0x7e, 0x51, 0xbb, 0, 1, 1);
    const struct {
        const char *node;
        HBA_WWN port, target;
    } paths[] = {{"bsg", kFc1Port0, kTargetA}, {"chr", kFc1Port1, kTargetC}};
    uint8_t ct[20] = {0x01, 0, 0, 0, 0xFC, 0x02, 0, 0, 0x01, 0x18, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0};
    for (const auto &p : paths) {
        // The calls are wrapped to one shape so that each runs with each path and size. The
        // version-1 CT call is absent because it takes its room by value and returns no length.
        const std::function<HBA_STATUS(void *, HBA_UINT32 *)> calls[] = {
            [&](void *r, HBA_UINT32 *n) {
                return hba.SendSRLHandler(1, p.port, p.target, 1, r, n);
            },
            [&](void *r, HBA_UINT32 *n) { return hba.SendRLSHandler(1, p.port, p.target, r, n); },
            [&](void *r, HBA_UINT32 *n) {
                return hba.SendLIRRHandler(1, p.port, p.target, 1, 2, r, n);
            },
            [&](void *r, HBA_UINT32 *n) {
                return hba.SendRNIDHandler(1, p.target, PORT_WWN, r, n);
            },
            [&](void *r, HBA_UINT32 *n) {
                // Address 0 leaves out the port name comparison, so the length alone is under
                // test.
                return hba.SendRNIDV2Handler(1, p.port, p.target, 0, 0xDF, r, n);
            },
            [&](void *r, HBA_UINT32 *n) {
                return hba.SendCTPassThruV2Handler(1, p.port, ct, sizeof ct, r, n);
            },
        };
        // 0xFFFF8000 is negative when read as a signed 32-bit number, so a signed minimum with 32
        // would let it through. 33 is one byte over the room, and 20 fits in 64 and must come back
        // unchanged.
        const struct {
            uint32_t reported, room, expected;
        } sizes[] = {{0xFFFF8000u, 32, 32}, {33, 32, 32}, {20, 64, 20}};
        for (const auto &size : sizes) {
            ASSERT_TRUE(qvtsim::update_state(lib->sim().root(), [&](Json::Value &s) {
                s["control"]["fcpt_rsp_len"] = size.reported;
                return true;
            }));
            for (size_t i = 0; i < sizeof calls / sizeof calls[0]; i++) {
                SCOPED_TRACE(std::string(p.node) + " function " + std::to_string(i) + " reports " +
                             std::to_string(size.reported));
                // The buffer is larger than the 32 bytes of room claimed in the first two cases.
                uint8_t rsp[64];
                HBA_UINT32 len = size.room;
                EXPECT_EQ(calls[i](rsp, &len), HBA_STATUS_OK);
                EXPECT_EQ(len, size.expected);
            }
        }
    }
}

TEST_F(SniaPassthru, FailedExchangePrintsItsStatus)
{
    // The forced status stays in place for both calls below.
    ASSERT_TRUE(qvtsim::force_status(lib->sim().root(), kFcPassthru, 1));
    uint8_t rsp[64];
    uint8_t ct[16] = {};
    HBA_UINT32 len = sizeof rsp;
    testing::internal::CaptureStderr();
    EXPECT_EQ(hba.SendRLSHandler(1, kFc1Port0, kTargetA, rsp, &len), HBA_STATUS_ERROR);
    EXPECT_EQ(hba.SendCTPassThruV2Handler(1, kFc1Port0, ct, sizeof ct, rsp, &len),
              HBA_STATUS_ERROR);
    // The ELS and CT paths word the failure differently. The exact comparison also fixes the
    // order, the space before each newline, and that nothing else is printed.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "status is 1 \nqvtl_fcpt status is 1 \n");
}

}  // namespace
}  // namespace snia_test
