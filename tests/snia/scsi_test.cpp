// The FCP target mapping and the SCSI pass-through commands, against the
// simulated targets of the lab topology (LUN masking on, as the simulator
// starts: target A lists LUNs 0-3 and the mask lets 0 and 1 through).
#include <vector>

#include "snia_fixture.h"

namespace snia_test {
namespace {

using SniaScsi = SniaClient;

const HBA_WWN kTargetA = wwn(0x50, 0x0a, 0x7e, 0x51, 0xaa, 0, 1, 1);
const HBA_WWN kTargetB = wwn(0x50, 0x0a, 0x7e, 0x51, 0xaa, 0, 2, 1);
const HBA_WWN kFc1Port1 = wwn(0x20, 0, 0x0a, 0x7e, 0x51, 0, 1, 1);
const HBA_WWN kTargetOnPort1 = wwn(0x50, 0x0a, 0x7e, 0x51, 0xbb, 0, 1, 1);

// A mapping with room for `room` entries.
template <typename Mapping, typename Entry>
struct MappingBuffer {
    // The HBA API mapping structs already end in one entry, so this allocates one more than
    // `room`: room 1 gives space for two. The extra entry keeps its 0xAA fill unless the library
    // writes past the room.
    explicit MappingBuffer(HBA_UINT32 room) : bytes(sizeof(Mapping) + room * sizeof(Entry), 0xAA)
    {
        get()->NumberOfEntries = room;
    }
    // NumberOfEntries is the room on the way in and the number of mappings on the way out. The
    // pointer stays valid because the vector is not resized after construction.
    Mapping *get() { return reinterpret_cast<Mapping *>(bytes.data()); }
    std::vector<unsigned char> bytes;
};
using MappingV1 = MappingBuffer<HBA_FCPTARGETMAPPING, HBA_FCPSCSIENTRY>;
using MappingV2 = MappingBuffer<HBA_FCPTARGETMAPPINGV2, HBA_FCPSCSIENTRYV2>;

// Copies bytes, so the order in memory is the same on any host. fcp_lun(0, 1) puts LUN 1 in the
// second byte; read as a little-endian integer that is 0x100, not 1.
HBA_UINT64 fcp_lun(uint8_t b0, uint8_t b1)
{
    const uint8_t bytes[8] = {b0, b1, 0, 0, 0, 0, 0, 0};
    HBA_UINT64 lun;
    memcpy(&lun, bytes, sizeof lun);
    return lun;
}

TEST_F(SniaScsi, TargetMappingListsEachTargetsLunsWithTheirDevices)
{
    MappingV1 map(8);
    testing::internal::CaptureStdout();
    ASSERT_EQ(hba.GetFcpTargetMappingHandler(1, map.get()), HBA_STATUS_OK);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Target A: LUNs 0 and 1 (the mask hides 2 and 3); target B: LUN 0.
    ASSERT_EQ(map.get()->NumberOfEntries, 3u);
    // Target numbers follow the target, while LUNs start again in each: B's single LUN is target
    // 1, LUN 0. The initiator among the discovered ports yields no entry.
    const struct {
        HBA_WWN pwwn;
        uint32_t target, lun;
    } want[] = {{kTargetA, 0, 0}, {kTargetA, 0, 1}, {kTargetB, 1, 0}};
    for (int i = 0; i < 3; i++) {
        const HBA_FCPSCSIENTRY &e = map.get()->entry[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(memcmp(&e.FcpId.PortWWN, &want[i].pwwn, 8), 0);
        EXPECT_EQ(e.ScsiId.ScsiBusNumber, 0u);
        EXPECT_EQ(e.ScsiId.ScsiTargetNumber, want[i].target);
        EXPECT_EQ(e.ScsiId.ScsiOSLun, want[i].lun);
        EXPECT_EQ(e.FcpId.FcpLun, fcp_lun(0, (uint8_t)want[i].lun));
        EXPECT_EQ(std::string(e.ScsiId.OSDeviceName).rfind("/dev/", 0), 0u)
            << e.ScsiId.OSDeviceName;
        // Starts at the terminator, so the whole tail of the name field must be cleared, with no
        // 0xAA left.
        for (size_t k = strlen(e.ScsiId.OSDeviceName); k < sizeof e.ScsiId.OSDeviceName; k++)
            ASSERT_EQ(e.ScsiId.OSDeviceName[k], 0);
    }
    const uint8_t pid_a[4] = {0x01, 0x01, 0x00, 0x00};  // wire order, as the driver holds it
    EXPECT_EQ(memcmp(&map.get()->entry[0].FcpId.FcId, pid_a, 4), 0);
    EXPECT_EQ(map.get()->entry[2].FcpId.NodeWWN.wwn[5], 0x00);
    EXPECT_EQ(map.get()->entry[2].FcpId.NodeWWN.wwn[6], 0x02);
}

TEST_F(SniaScsi, TargetMappingTooShortForTheCallerSaysHowManyThereAre)
{
    MappingV1 map(1);
    HBA_FCPSCSIENTRY &beyond = map.get()->entry[1];  // inside the buffer's tail guard
    ASSERT_EQ(hba.GetFcpTargetMappingHandler(1, map.get()), HBA_STATUS_ERROR_MORE_DATA);
    // The count is the total available, not the one entry stored, so a caller can allocate for 3
    // and ask again.
    EXPECT_EQ(map.get()->NumberOfEntries, 3u);
    EXPECT_EQ(memcmp(&map.get()->entry[0].FcpId.PortWWN, &kTargetA, 8), 0);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(&beyond)[0], 0xAA) << "written past the room";
}

// The mapping's REPORT LUNS offers a 256-byte sense buffer, so the
// target's own sense codes are printed.
TEST_F(SniaScsi, TargetWhoseLunListFailsIsMappedWithLunZero)
{
    // An empty list, a busy target and a check condition all end in the same mapping; only the
    // printed text differs.
    const struct {
        const char *outcome, *printed;
    } cases[] = {
        {"empty", ""},
        {"busy", "Report Luns failed \n\tASC = 00 and ASCQ = 00\n"},
        {"check_condition", "Report Luns failed \n\tASC = 24 and ASCQ = 00\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.outcome);
        // Index 1 is target B. The state persists between rounds, and each round overwrites the
        // outcome of the one before.
        lib->on_function("0000:04:00.0",
                         [&](Json::Value &fn) { fn["rports"][1]["report_luns"] = c.outcome; });
        MappingV1 map(8);
        testing::internal::CaptureStdout();
        ASSERT_EQ(hba.GetFcpTargetMappingHandler(1, map.get()), HBA_STATUS_OK);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        // Still three: two LUNs of target A plus the LUN 0 entered for B.
        ASSERT_EQ(map.get()->NumberOfEntries, 3u);
        EXPECT_EQ(memcmp(&map.get()->entry[2].FcpId.PortWWN, &kTargetB, 8), 0);
        EXPECT_EQ(map.get()->entry[2].FcpId.FcpLun, 0u);
    }
}

TEST_F(SniaScsi, TargetMappingV2NamesItsPort)
{
    MappingV2 map(8);
    ASSERT_EQ(hba.GetFcpTargetMappingV2Handler(0, kFc1Port1, map.get()), HBA_STATUS_OK);
    // Without at least one entry the loop below would check nothing.
    ASSERT_GE(map.get()->NumberOfEntries, 1u);
    for (HBA_UINT32 i = 0; i < map.get()->NumberOfEntries; i++) {
        const HBA_FCPSCSIENTRYV2 &e = map.get()->entry[i];
        EXPECT_EQ(memcmp(&e.FcpId.PortWWN, &kTargetOnPort1, 8), 0);
        const HBA_LUID zero = {};
        EXPECT_EQ(memcmp(&e.LUID, &zero, sizeof zero), 0);
    }
    EXPECT_EQ(hba.GetFcpTargetMappingV2Handler(0, kUnknown, map.get()),
              HBA_STATUS_ERROR_ILLEGAL_WWN);
}

// These calls name only the adapter and the target, so the library has to find the local port that
// sees the target. When none does, the answer is the handle error although the handle itself
// exists.
TEST_F(SniaScsi, VersionOneCommandsFindTheirLocalPort)
{
    uint8_t rsp[96], sense[32];
    memset(rsp, 0, sizeof rsp);
    ASSERT_EQ(hba.ScsiInquiryHandler(1, kTargetA, fcp_lun(0, 1), 0, 0, rsp, sizeof rsp, sense,
                                     sizeof sense),
              HBA_STATUS_OK);
    EXPECT_NE(rsp[4], 0) << "standard INQUIRY data has an additional length";

    // READ CAPACITY returns the last block address in bytes 0 to 3 and the block length in bytes 4
    // to 7. The zero start makes a nonzero address proof of an answer.
    uint8_t cap[8] = {0};
    ASSERT_EQ(
        hba.ReadCapacityHandler(1, kTargetA, fcp_lun(0, 1), cap, sizeof cap, sense, sizeof sense),
        HBA_STATUS_OK);
    EXPECT_NE(memcmp(cap, "\0\0\0\0", 4), 0) << "last LBA";

    // Target B is seen by no port of adapter 2; the request never goes out.
    EXPECT_EQ(hba.ScsiInquiryHandler(2, kTargetB, 0, 0, 0, rsp, sizeof rsp, sense, sizeof sense),
              HBA_STATUS_ERROR_INVALID_HANDLE);
}

TEST_F(SniaScsi, ReportLunsIsCutAtTheCallersBuffer)
{
    uint8_t sense[32];
    uint8_t whole[64];
    memset(whole, 0xAA, sizeof whole);
    ASSERT_EQ(hba.ReportLUNsHandler(1, kTargetA, whole, sizeof whole, sense, sizeof sense),
              HBA_STATUS_OK);
    // Header (list length 16), LUN 0, LUN 1.
    const uint8_t list[] = {0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0,  0, 1, 0, 0, 0, 0, 0, 0};
    // Length 16 counts the two 8-byte LUN entries without the 8-byte header, so the reply is 24
    // bytes.
    EXPECT_EQ(memcmp(whole, list, sizeof list), 0);
    EXPECT_EQ(whole[sizeof list], 0xAA) << "more than the reply copied";

    uint8_t cut[12];
    memset(cut, 0xAA, sizeof cut);
    // The size given is 10 although the array has 12 bytes, so cut[10] serves as a guard. A cut
    // reply still returns OK; its header still says 16, which tells the caller that more exists.
    ASSERT_EQ(hba.ReportLUNsHandler(1, kTargetA, cut, 10, sense, sizeof sense), HBA_STATUS_OK);
    EXPECT_EQ(memcmp(cut, list, 10), 0);
    EXPECT_EQ(cut[10], 0xAA);
}

TEST_F(SniaScsi, VersionTwoCommandsReportTheScsiStatus)
{
    uint8_t rsp[64], sense[32];
    // Both sizes are passed by address and may be changed by a call, hence the resets before later
    // calls.
    HBA_UINT32 rsp_size = sizeof rsp, sense_size = sizeof sense;
    HBA_UINT8 status = 0xFF;
    ASSERT_EQ(hba.ScsiInquiryV2Handler(0, kFc1Port0, kTargetA, fcp_lun(0, 1), 0, 0, rsp, &rsp_size,
                                       &status, sense, &sense_size),
              HBA_STATUS_OK);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(rsp_size, sizeof rsp);

    lib->on_function("0000:04:00.0", [](Json::Value &fn) { fn["rports"][0]["not_ready"] = true; });
    testing::internal::CaptureStderr();
    sense_size = sizeof sense;
    EXPECT_EQ(hba.ScsiReadCapacityV2Handler(0, kFc1Port0, kTargetA, fcp_lun(0, 1), rsp, &rsp_size,
                                            &status, sense, &sense_size),
              HBA_STATUS_SCSI_CHECK_CONDITION);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "scsi status is 2 \n");
    EXPECT_EQ(status, 2);
    // In fixed-format sense data the key is the low four bits of byte 2; the mask drops the flag
    // bits above it.
    EXPECT_EQ(sense[2] & 0x0F, 0x02) << "NOT READY sense key";

    lib->on_function("0000:04:00.0",
                     [](Json::Value &fn) { fn["rports"][1]["report_luns"] = "busy"; });
    rsp_size = sizeof rsp;
    sense_size = sizeof sense;
    // Busy comes back with the same return code as a check condition; only the status byte, 0x08
    // against 2, tells them apart.
    EXPECT_EQ(hba.ScsiReportLUNsV2Handler(0, kFc1Port0, kTargetB, rsp, &rsp_size, &status, sense,
                                          &sense_size),
              HBA_STATUS_SCSI_CHECK_CONDITION);
    EXPECT_EQ(status, 0x08);

    EXPECT_EQ(hba.ScsiInquiryV2Handler(0, kUnknown, kTargetA, 0, 0, 0, rsp, &rsp_size, &status,
                                       sense, &sense_size),
              HBA_STATUS_ERROR_ILLEGAL_WWN);
}

// Sense buffers of any size get the sense data, those over 255 bytes too
// (the pass-through's sense length is 8 bits).
TEST_F(SniaScsi, FailedReportLunsNamesTheSenseCodes)
{
    lib->on_function("0000:04:00.0",
                     [](Json::Value &fn) { fn["rports"][1]["report_luns"] = "check_condition"; });
    // 255 is the largest length 8 bits can hold; 256 and 512 would both wrap to 0 there. The same
    // text is expected for each size.
    for (HBA_UINT32 room : {32u, 255u, 256u, 512u}) {
        SCOPED_TRACE(room);
        uint8_t rsp[64];
        std::vector<uint8_t> sense(room, 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(hba.ReportLUNsHandler(1, kTargetB, rsp, sizeof rsp, sense.data(), room),
                  HBA_STATUS_SCSI_CHECK_CONDITION);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "report lun scsi status is 2 \n\tASC = 24 and ASCQ = 00\n");
    }
}

}  // namespace
}  // namespace snia_test
