// The general SCSI command and the builders against the simulated target:
// what goes out (CDB, direction, node) and what comes back.
#include <scsi/sg.h>

#include "scsi_fixture.h"

namespace {

scsi_cdb_t cdb_of(std::initializer_list<uint8_t> bytes)
{
    scsi_cdb_t c;
    memset(&c, 0, sizeof c);
    std::copy(bytes.begin(), bytes.end(), c.scsi_cdb);
    return c;
}

using Scsi = ScsiSim;

TEST_F(Scsi, BuildersSetTheirFieldsAndTheTargetAnswers)
{
    uint8_t buf[512 * 8];
    uint8_t st = 0xFF, sense[32];
    uint32_t snssz = sizeof sense;
    lun_t lun2 = qvtsim::lun_of_number(2);
    scsi_cdb_t cdb{};

    ASSERT_EQ(
        qvtl_scsi_inquiry(fc0, 0, fc0->pwwn, rport0, lun2, &cdb, 1, buf, 96, &st, sense, &snssz),
        QVT_STATUS_OK);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(memcmp(buf + 8, "QVTSIM  VDISK", 13), 0);
    EXPECT_EQ(cdb.scsi_cdb[0], 0x12);
    EXPECT_EQ(cdb.scsi_cdb[3], 0);
    EXPECT_EQ(cdb.scsi_cdb[4], 96);

    cdb = {};
    ASSERT_EQ(qvtl_scsi_readcapacity(fc0, 0, fc0->pwwn, rport0, lun2, &cdb, 0, buf, 8, &st, sense,
                                     &snssz),
              QVT_STATUS_OK);
    EXPECT_EQ(be32(buf), 0x600000u - 1);  // three 1 GiB steps for LUN 2
    EXPECT_EQ(be32(buf + 4), 512u);

    cdb = {};
    ASSERT_EQ(qvtl_scsi_readcapacity16(fc0, 0, fc0->pwwn, rport0, lun2, &cdb, 0, buf, 32, &st,
                                       sense, &snssz),
              QVT_STATUS_OK);
    EXPECT_EQ(cdb.scsi_cdb[1], 0x10);
    EXPECT_EQ(be32(cdb.scsi_cdb + 10), 32u);
    EXPECT_EQ(be32(buf + 4), 0x600000u - 1);

    cdb = {};
    ASSERT_EQ(qvtl_scsi_testunitready(fc0, 0, fc0->pwwn, rport0, lun2, &cdb, 0, nullptr, 0, &st,
                                      sense, &snssz),
              QVT_STATUS_OK);
    EXPECT_EQ(st, 0);

    cdb = cdb_of({0, 0, 0, 0, 0, 100});  // LBA 100
    ASSERT_EQ(qvtl_scsi_read10(fc0, 0, fc0->pwwn, rport0, lun2, &cdb, 0, buf, sizeof buf, &st,
                               sense, &snssz),
              QVT_STATUS_OK);
    EXPECT_EQ(cdb.scsi_cdb[7], 0);
    EXPECT_EQ(cdb.scsi_cdb[8], 8);
    EXPECT_STREQ(reinterpret_cast<char *>(buf), "QVTSIM LUN 2 LBA 100\n");
    EXPECT_STREQ(reinterpret_cast<char *>(buf + 512 * 7), "QVTSIM LUN 2 LBA 107\n");

    auto s = scsi_sent();
    ASSERT_EQ(s.size(), 5u);
    for (const auto &e : s) {
        EXPECT_EQ(e.node, "/dev/sg2");
        EXPECT_EQ(e.payload.size(), 16u);  // all 16 bytes go out
        EXPECT_EQ(e.raw["timeout"].asInt(), 30000);
    }
}

TEST_F(Scsi, UnknownOpcodeGivesCheckConditionWithSense)
{
    uint8_t buf[64];
    Outcome o = send(cdb_of({0x5A}), 1, 0, buf, sizeof buf);
    ASSERT_EQ(o.st, QVT_STATUS_OK);
    EXPECT_EQ(o.scsi_status, 0x02);
    EXPECT_EQ(o.sense[0], 0x70);
    EXPECT_EQ(o.sense[2], 0x05);         // ILLEGAL REQUEST
    EXPECT_EQ(o.sense[12], 0x20);        // invalid command operation code
    EXPECT_EQ(o.snssz, sizeof o.sense);  // the sense length comes back as given
}

// The direction follows the opcode, never the caller's flag; a write sent
// outside the write list fails instead of storing anything.
TEST_F(Scsi, DirectionFollowsTheOpcode)
{
    uint8_t buf[512] = {1, 2, 3};
    Outcome w = send(cdb_of({0x2A, 0, 0, 0, 0, 1, 0, 0, 1}), 1, 0, buf, sizeof buf);
    EXPECT_EQ(w.st, QVT_STATUS_OK);
    EXPECT_EQ(w.scsi_status, 0);
    Outcome r = send(cdb_of({0x28, 0, 0, 0, 0, 1, 0, 0, 1}), 1, 1, buf, sizeof buf);
    EXPECT_EQ(r.st, QVT_STATUS_OK);
    auto s = scsi_sent();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].raw["direction"].asInt(), SG_DXFER_TO_DEV);
    EXPECT_EQ(s[0].data.size(), sizeof buf);
    EXPECT_EQ(s[1].raw["direction"].asInt(), SG_DXFER_TO_FROM_DEV);
}

}  // namespace
