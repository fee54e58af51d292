// LUN masking over the simulator and its operating-system side: an added
// entry makes the system scan the remote port's SCSI host, a deleted or
// cleared one removes the LUN's SCSI device while masking is on (never LUN
// 0). The sysfs files are made here; what the library wrote into them, or
// what the simulator journalled of a write it served, shows the effect.
#include <filesystem>
#include <fstream>

#include "ops_fixture.h"
#include "qvtl_fcpim.h"

namespace {

namespace fs = std::filesystem;

wwn_t wwn_text(const char *text)
{
    unsigned b[8];
    sscanf(text, "%x:%x:%x:%x:%x:%x:%x:%x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7]);
    uint8_t raw[8];
    for (int i = 0; i < 8; i++)
        raw[i] = (uint8_t)b[i];
    wwn_t w;
    memcpy(&w, raw, 8);
    return w;
}

lun_t lun_number(unsigned n)
{
    lun_t l{};
    l.lun[0] = (uint8_t)(n >> 8);
    l.lun[1] = (uint8_t)n;
    return l;
}

// Port 0 (SCSI host 3): remote port 0 (target 0) has LUNs 0-3, remote port
// 1 (target 1) LUNs 0 and 5; the mask starts enabled with LUN 1 of target 0.
const wwn_t kRport0 = wwn_text("50:0a:7e:51:aa:00:01:01");
const wwn_t kRport1 = wwn_text("50:0a:7e:51:aa:00:02:01");

class LunMask : public OpsSim {
protected:
    void SetUp() override
    {
        OpsSim::SetUp();
        reset_files();
    }
    // Empty delete files of the devices the tests look at, and no journal.
    void reset_files() const
    {
        for (const char *addr : {"3:0:0:1", "3:0:1:0", "3:0:1:5", "3:0:0:5"})
            make_file(delete_path(addr));
        sim.clear_journal();
    }
    static std::string delete_path(const std::string &addr)
    {
        return "/sys/class/scsi_device/" + addr + "/device/delete";
    }
    void make_file(const std::string &platform_path) const
    {
        fs::create_directories(fs::path(sim.path(platform_path)).parent_path());
        std::ofstream(sim.path(platform_path), std::ios::trunc).flush();
    }
    // Whether `text` went into the file: it holds it, or the simulator
    // served the write and journalled it.
    bool written(const std::string &platform_path, const std::string &text) const
    {
        if (sim.read(platform_path) == text)
            return true;
        for (const auto &e : sim.journal())
            if (e.node == platform_path && std::string(e.payload.begin(), e.payload.end()) == text)
                return true;
        return false;
    }
    bool removed(const std::string &addr) const { return written(delete_path(addr), "1\n"); }
    qvt_lunmask_cfg_t mask() const
    {
        qvt_ioctl_fcpim_lunmask_query_t q;
        EXPECT_EQ(qvtl_fcpim_lunmask_query(fc0, &q), QVT_STATUS_OK);
        return q.lun_mask;
    }
    size_t entries_in_use() const
    {
        qvt_lunmask_cfg_t m = mask();
        size_t n = 0;
        for (const qvt_lun_mask_t &e : m.lun_list)
            n += e.state == 1;
        return n;
    }
    void add(wwn_t rpwwn, unsigned lun)
    {
        wwn_t lp = 0;
        ASSERT_EQ(qvtl_fcpim_lunmask_add(fc0, 0, &lp, rpwwn, lun_number(lun)), QVT_STATUS_OK);
    }
};

TEST_F(LunMask, AddWithBasePortFillsItsWwnAndScansTheHost)
{
    ASSERT_EQ(sim.read("/sys/class/scsi_host/host3/scan"), "");
    wwn_t lp = 0;
    ASSERT_EQ(qvtl_fcpim_lunmask_add(fc0, 0, &lp, kRport1, lun_number(5)), QVT_STATUS_OK);
    EXPECT_EQ(lp, fc0->pwwn);
    EXPECT_TRUE(written("/sys/class/scsi_host/host3/scan", "- - -\n"));
    auto cmds = sent(QVT_IOCMD_FCPIM_LUNMASK_ADD);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(qvtsim::u64_at(cmds[0].payload, 8), 0u);  // the base port asked for as 0

    qvt_lunmask_cfg_t m = mask();
    EXPECT_EQ(m.status, 1);
    const qvt_lun_mask_t &e = m.lun_list[1];
    EXPECT_EQ(e.state, 1);
    EXPECT_EQ((wwn_t)e.lp_wwn, fc0->pwwn);
    EXPECT_EQ((wwn_t)e.rp_wwn, kRport1);
    EXPECT_EQ(e.lun.lun[1], 5);

    // The same entry again: the driver's refusal comes back.
    lp = 0;
    EXPECT_EQ(qvtl_fcpim_lunmask_add(fc0, 0, &lp, kRport1, lun_number(5)), QVT_STATUS_ENTRY_EXISTS);
    EXPECT_EQ(entries_in_use(), 2u);
}

TEST_F(LunMask, DeleteRemovesOnlyThatLunWhileMaskingIsOn)
{
    struct Case {
        const char *name;
        bool masking;
        unsigned lun;
        bool removes;
    } cases[] = {
        {"LUN 5, masking on", true, 5, true},
        {"LUN 5, masking off", false, 5, false},
        {"LUN 0, masking on", true, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.masking ? qvtl_fcpim_lunmask_enable(fc0) : qvtl_fcpim_lunmask_disable(fc0),
                  QVT_STATUS_OK);
        add(kRport1, c.lun);
        reset_files();
        wwn_t lp = 0;
        ASSERT_EQ(qvtl_fcpim_lunmask_delete(fc0, 0, &lp, kRport1, lun_number(c.lun)),
                  QVT_STATUS_OK);
        EXPECT_EQ(lp, fc0->pwwn);
        EXPECT_EQ(removed("3:0:1:" + std::to_string(c.lun)), c.removes);
        for (const char *other : {"3:0:0:1", "3:0:0:5", c.lun ? "3:0:1:0" : "3:0:1:5"})
            EXPECT_FALSE(removed(other)) << other;
        EXPECT_EQ(entries_in_use(), 1u);  // the starting entry stays
    }
}

TEST_F(LunMask, ClearRemovesTheDevicesOfItsEntriesOnlyWhileMaskingIsOn)
{
    add(kRport1, 5);
    ASSERT_EQ(qvtl_fcpim_lunmask_disable(fc0), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_fcpim_lunmask_clear(fc0), QVT_STATUS_OK);
    EXPECT_EQ(entries_in_use(), 0u);
    for (const char *addr : {"3:0:0:1", "3:0:1:5", "3:0:1:0", "3:0:0:5"})
        EXPECT_FALSE(removed(addr)) << addr;

    add(kRport1, 5);
    add(kRport1, 0);
    ASSERT_EQ(qvtl_fcpim_lunmask_enable(fc0), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_fcpim_lunmask_clear(fc0), QVT_STATUS_OK);
    EXPECT_EQ(entries_in_use(), 0u);
    EXPECT_TRUE(removed("3:0:1:5"));
    for (const char *addr : {"3:0:0:1", "3:0:1:0", "3:0:0:5"})
        EXPECT_FALSE(removed(addr)) << addr;
}

TEST_F(LunMask, EnableAndDisableOnlySwitch)
{
    ASSERT_EQ(qvtl_fcpim_lunmask_disable(fc0), QVT_STATUS_OK);
    EXPECT_EQ(mask().status, 0);
    ASSERT_EQ(qvtl_fcpim_lunmask_enable(fc0), QVT_STATUS_OK);
    EXPECT_EQ(mask().status, 1);
    EXPECT_EQ(entries_in_use(), 1u);
    EXPECT_EQ(sim.read("/sys/class/scsi_host/host3/scan"), "");
    for (const char *addr : {"3:0:0:1", "3:0:1:0", "3:0:1:5", "3:0:0:5"})
        EXPECT_FALSE(removed(addr)) << addr;
}

}  // namespace
