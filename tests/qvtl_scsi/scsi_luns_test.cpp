// REPORT LUNS through the LUN-mask filter, its two buffer sizes, and the
// remote port LUN list built on it. Port 0's mask starts enabled with LUN 1
// of remote port 0, whose target lists LUNs 0-3.
#include <stdlib.h>

#include "scsi_fixture.h"

namespace {

class ReportLuns : public ScsiSim {
protected:
    struct Reply {
        qvt_status_t st;
        uint8_t scsi_status = 0xFF;
        std::vector<uint8_t> data;  // the whole buffer the call returned
    };
    Reply report(wwn_t rport)
    {
        Reply r;
        scsi_cdb_t cdb{};
        uint8_t sense[64];
        uint32_t snssz = sizeof sense, bufsz = 0;
        void *buf = nullptr;
        r.st = qvtl_scsi_reportluns_sized(fc0, 0, fc0->pwwn, rport, qvtsim::lun_of_number(0), &cdb,
                                          &buf, &bufsz, &r.scsi_status, sense, &snssz);
        if (buf)
            r.data.assign(static_cast<uint8_t *>(buf), static_cast<uint8_t *>(buf) + bufsz);
        free(buf);
        return r;
    }
    // The OS LUN numbers of a reply's list.
    static std::vector<unsigned> listed(const std::vector<uint8_t> &d)
    {
        std::vector<unsigned> out;
        for (size_t at = 8; at + 8 <= 8 + be32(d.data()) && at + 8 <= d.size(); at += 8)
            out.push_back((d[at] << 8) | d[at + 1]);
        return out;
    }
    void masking(bool on) const
    {
        on_function("0000:04:00.0", [&](Json::Value &fn) { fn["lunmask_enabled"] = on; });
    }
    // Allocation lengths of the REPORT LUNS commands sent.
    std::vector<uint32_t> allocations() const
    {
        std::vector<uint32_t> out;
        for (const auto &e : scsi_sent())
            out.push_back(be32(e.payload.data() + 6));
        return out;
    }
};

TEST_F(ReportLuns, FilteredToTheMaskWhileMaskingIsOn)
{
    struct Case {
        const char *name;
        bool masking;
        wwn_t rport;
        std::vector<unsigned> luns;
    } cases[] = {
        {"masked nexus", true, rport0, {0, 1}},
        {"no entry for this nexus", true, rport1, {0}},
        {"masking off", false, rport0, {0, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        masking(c.masking);
        sim.clear_journal();
        Reply r = report(c.rport);
        ASSERT_EQ(r.st, QVT_STATUS_OK);
        EXPECT_EQ(r.scsi_status, 0);
        ASSERT_EQ(r.data.size(), 816u);
        EXPECT_EQ(be32(r.data.data()), 8 * c.luns.size());
        EXPECT_EQ(listed(r.data), c.luns);
        EXPECT_EQ(allocations(), std::vector<uint32_t>{816});
        auto s = scsi_sent();
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].node, c.rport == rport0 ? "/dev/sg0" : "/dev/sg4");
    }
}

// 101 LUNs fit the first buffer; 102 and more are asked for again with the
// exact size, a claimed length past 16-bit LUN numbers with the largest.
TEST_F(ReportLuns, LongListsTakeASecondCommand)
{
    masking(false);
    struct Case {
        const char *name;
        Json::Value count, length;
        std::vector<uint32_t> allocations;
    } cases[] = {
        {"808 bytes", 101, Json::Value(), {816}},
        {"816 bytes", 102, Json::Value(), {816, 824}},
        {"2000 LUNs", 2000, Json::Value(), {816, 16008}},
        {"claims 4 GiB", 3, 0xFFFFFFF8u, {816, 8 + 8 * 65536}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        on_rport(0, [&](Json::Value &r) {
            r["report_luns_count"] = c.count;
            r["report_luns_length"] = c.length;
            if (c.length.isNull())
                r.removeMember("report_luns_length");
        });
        sim.clear_journal();
        Reply r = report(rport0);
        ASSERT_EQ(r.st, QVT_STATUS_OK);
        EXPECT_EQ(allocations(), c.allocations);
        EXPECT_EQ(r.data.size(), c.allocations.back());
    }
}

TEST_F(ReportLuns, TargetOutcomesAndShortBuffers)
{
    // BUSY and CHECK CONDITION come back as the target's status.
    for (const char *outcome : {"busy", "check_condition"}) {
        SCOPED_TRACE(outcome);
        on_rport(0, [&](Json::Value &r) { r["report_luns"] = outcome; });
        Reply r = report(rport0);
        EXPECT_EQ(r.st, QVT_STATUS_OK);
        EXPECT_EQ(r.scsi_status, outcome[0] == 'b' ? 0x08 : 0x02);
    }
    // A buffer shorter than the header is left to the device's bytes.
    on_rport(0, [&](Json::Value &r) { r.removeMember("report_luns"); });
    scsi_cdb_t cdb{};
    cdb.scsi_cdb[0] = 0xA0;
    cdb.scsi_cdb[9] = 4;
    uint8_t *tiny = static_cast<uint8_t *>(malloc(4));
    Outcome o = send(cdb, 0, 0, tiny, 4);
    EXPECT_EQ(o.st, QVT_STATUS_OK);
    EXPECT_EQ(be32(tiny), 32u);  // the target's length, unfiltered
    free(tiny);
}

class RportLuns : public ReportLuns {
protected:
    qvt_status_t get(wwn_t rport)
    {
        luns.assign(QVTL_MAX_RPORT_LUNS, lun_t{{0xEE}});
        count = 7777;
        return qvtl_fcpim_get_luns(fc0, fc0->pwwn, rport, luns.data(), &count);
    }
    std::vector<lun_t> luns;
    uint32_t count = 0;
};

TEST_F(RportLuns, ListsTheAllowedLunsUpTo1024)
{
    ASSERT_EQ(get(rport0), QVT_STATUS_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(luns[1].lun[1], 1);

    masking(false);
    on_rport(0, [&](Json::Value &r) { r["report_luns_count"] = 2000; });
    ASSERT_EQ(get(rport0), QVT_STATUS_OK);
    ASSERT_EQ(count, 1024u);
    EXPECT_EQ(qvtl_os_lun_number(luns[1023]), 1023u);

    // A target claiming more than it sends: only the buffer is read.
    on_rport(0, [&](Json::Value &r) {
        r["report_luns_count"] = 3;
        r["report_luns_length"] = 0xFFFFFFF8u;
    });
    ASSERT_EQ(get(rport0), QVT_STATUS_OK);
    EXPECT_EQ(count, 1024u);
    EXPECT_EQ(qvtl_os_lun_number(luns[2]), 2u);
    EXPECT_EQ(qvtl_os_lun_number(luns[3]), 0u);  // the zeroed rest of the buffer

    on_rport(0, [&](Json::Value &r) {
        r.removeMember("report_luns_length");
        r["report_luns"] = "empty";
    });
    ASSERT_EQ(get(rport0), QVT_STATUS_OK);
    EXPECT_EQ(count, 0u);
}

TEST_F(RportLuns, FailuresLeaveTheListUntouched)
{
    on_rport(0, [&](Json::Value &r) { r["report_luns"] = "busy"; });
    EXPECT_EQ(get(rport0), QVT_STATUS_FAILED);
    EXPECT_EQ(count, 7777u);
    EXPECT_EQ(luns[0].lun[0], 0xEE);
    EXPECT_EQ(get(wwn_of_bytes({0x50, 1, 2, 3, 4, 5, 6, 7})), QVT_STATUS_UNKNOWN_RWWN);
    EXPECT_EQ(count, 7777u);
}

}  // namespace
