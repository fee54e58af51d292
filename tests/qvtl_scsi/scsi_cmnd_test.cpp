// The general SCSI command and the builders against the simulated target:
// what goes out (CDB, direction, node) and what comes back.
#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/stat.h>

#include "qvtl_platform.h"
#include "scsi_fixture.h"

namespace {

// Sends SCSI commands through the library to simulated LUNs, then judges both the returned status,
// data and sense and the simulator's journal of what reached the device nodes. Tests build a CDB
// with `cdb_of`, which zeroes the bytes not listed, and pass it to a builder or to the fixture's
// `send`. Library status and SCSI status are separate results: a command can be carried
// successfully and still end in CHECK CONDITION. Journal checks count entries, so a command added
// to a test changes the expected sizes and indexes.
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
    // The INQUIRY allocation length is big-endian in bytes 3 and 4, so 96 leaves byte 3 zero.
    EXPECT_EQ(cdb.scsi_cdb[4], 96);

    // Starts from zero so that nothing of the previous command carries over; the READ(10) below
    // relies on a builder keeping bytes the caller has set.
    cdb = {};
    ASSERT_EQ(qvtl_scsi_readcapacity(fc0, 0, fc0->pwwn, rport0, lun2, &cdb, 0, buf, 8, &st, sense,
                                     &snssz),
              QVT_STATUS_OK);
    // The target returns the last block address, not the count: 3 GiB / 512 is 0x600000 blocks,
    // numbered from 0.
    EXPECT_EQ(be32(buf), 0x600000u - 1);  // three 1 GiB steps for LUN 2
    EXPECT_EQ(be32(buf + 4), 512u);

    cdb = {};
    ASSERT_EQ(qvtl_scsi_readcapacity16(fc0, 0, fc0->pwwn, rport0, lun2, &cdb, 0, buf, 32, &st,
                                       sense, &snssz),
              QVT_STATUS_OK);
    EXPECT_EQ(cdb.scsi_cdb[1], 0x10);
    EXPECT_EQ(be32(cdb.scsi_cdb + 10), 32u);
    // The 16-byte form returns an 8-byte address, whose low half starts at byte 4.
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
    // The transfer length is derived from the buffer size: 4096 / 512 gives 8 blocks, in bytes 7
    // and 8.
    EXPECT_EQ(cdb.scsi_cdb[7], 0);
    EXPECT_EQ(cdb.scsi_cdb[8], 8);
    EXPECT_STREQ(reinterpret_cast<char *>(buf), "QVTSIM LUN 2 LBA 100\n");
    // The eighth block holds LBA 100 + 7, which shows that the whole range was read.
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
    // The target did answer, so the library reports success and the rejection shows only in the
    // SCSI status and sense.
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
    // WRITE(10) of one block at LBA 1 with the write flag 0; the READ(10) after it passes 1, so
    // each flag contradicts its opcode.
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

namespace {

// Host and driver errors fail the call itself, while a LUN that is not ready gives a successful
// call with CHECK CONDITION and sense key 2.
TEST_F(Scsi, HostAndDriverStatusAndNotReady)
{
    uint8_t buf[512];
    struct Case {
        const char *knob;
        Json::Value value;
        qvt_status_t st;
        uint8_t scsi_status, sense_key;
    } cases[] = {
        {"scsi_host_status", 7, QVT_STATUS_FAILED, 0, 0},
        {"scsi_driver_status", 8, QVT_STATUS_FAILED, 0, 0},
        {"not_ready", true, QVT_STATUS_OK, 0x02, 0x02},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.knob);
        on_rport(0, [&](Json::Value &r) { r["lun_options"]["1"][c.knob] = c.value; });
        Outcome o = send(cdb_of({0x00}), 1, 0, buf, sizeof buf);
        EXPECT_EQ(o.st, c.st);
        // `Outcome` starts this field at 0xFF, so an expected 0 proves that the call wrote it even
        // when it failed.
        EXPECT_EQ(o.scsi_status, c.scsi_status);
        EXPECT_EQ(o.sense[2], c.sense_key);
        // Another LUN of the same target is not affected.
        EXPECT_EQ(send(cdb_of({0x00}), 2, 0, buf, sizeof buf).st, QVT_STATUS_OK);
        // Clears the knob, since it stays in the simulator's state and would otherwise affect the
        // next case.
        on_rport(0, [&](Json::Value &r) { r.removeMember("lun_options"); });
    }
}

// Writing "1" to a device's delete file removes it and its generic node;
// "- - -" to its host's scan file lays it out again. Both are journalled.
TEST_F(Scsi, DeleteAndScanFiles)
{
    auto write_to = [](const char *path, const char *text) {
        int fd = qvtl_pf_open(path, O_WRONLY);
        EXPECT_GE(fd, 0) << path;
        ssize_t n = qvtl_pf_write(fd, text, strlen(text));
        qvtl_pf_close(fd);
        return n;
    };
    struct stat st;
    EXPECT_EQ(write_to("/sys/class/scsi_device/3:0:0:1/device/delete", "1\n"), 2);
    // `stat` bypasses the library, so `sim.path` must map the device path into the simulator's
    // tree.
    EXPECT_NE(stat(sim.path("/sys/class/scsi_device/3:0:0:1").c_str(), &st), 0);
    EXPECT_NE(stat(sim.path("/dev/sg1").c_str(), &st), 0);
    EXPECT_EQ(stat(sim.path("/dev/sg2").c_str(), &st), 0);
    uint8_t buf[64];
    // LUN 1 was reached through sg1, so with that node gone the command cannot be delivered.
    EXPECT_EQ(send(cdb_of({0x00}), 1, 0, buf, sizeof buf).st, QVT_STATUS_FAILED);

    EXPECT_EQ(write_to("/sys/class/scsi_host/host3/scan", "bogus"), -1);
    EXPECT_EQ(write_to("/sys/class/scsi_host/host3/scan", "- - -\n"), 6);
    EXPECT_EQ(stat(sim.path("/dev/sg1").c_str(), &st), 0);
    EXPECT_EQ(send(cdb_of({0x00}), 1, 0, buf, sizeof buf).st, QVT_STATUS_OK);

    std::vector<std::string> files;
    // The SCSI commands sent above are journalled too; keeping only sysfs entries leaves the three
    // writes in order, including the refused one.
    for (const auto &e : sim.journal())
        if (e.transport == "sysfs")
            files.push_back(e.node + " " + std::string(e.payload.begin(), e.payload.end()) +
                            (e.err ? " refused" : ""));
    EXPECT_EQ(files, (std::vector<std::string>{
                         "/sys/class/scsi_device/3:0:0:1/device/delete 1\n",
                         "/sys/class/scsi_host/host3/scan bogus refused",
                         "/sys/class/scsi_host/host3/scan - - -\n",
                     }));
}

}  // namespace
