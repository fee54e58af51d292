// Adapter updates from a boot-code package over the simulator's default
// topology: adapter 1 is the dual-port FC HBA (card type 7162, device id B1),
// adapter 2 the converged adapter (7102).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BootPackageFixture.h"
#include "TempRoot.h"
#include "qvt_flash_records.h"
#include "qvt_ids.h"
#include "qvtl_bootupdt.h"
#include "qvtl_discovery.h"
#include "qvtl_flash.h"
#include "qvtl_optrom.h"
#include "qvtl_port_ioc.h"
#include "qvtsim_testing.h"

namespace {

// Runs complete updates against simulated adapters and judges them by what reached the flash.
// Setup scans the adapters, stores a package on disk and then empties the simulator's journal, so
// that it starts with the test's own commands. Each test calls the update for one port or, with
// null, for all adapters, then checks the status together with the per-adapter results, the
// journalled writes or the partitions read back.
std::string romText()
{
    std::vector<uint8_t> rom = qvttest::optionRom();
    return std::string(rom.begin(), rom.end());
}

const std::vector<qvttest::TarEntry> kImages = {
    {"fw.bin", std::string(1001, 'F')}, {"rom.bin", romText()},     {"rom2.bin", romText()},
    {"bootovl.bin", "BOOTOVL1"},        {"pxeovl.bin", "PXEOVL12"}, {"cfg.bin", "CONFIG"},
    {"asic.bin", "ASICBLOCK"}};

// The keys stand in a different order from the writes expected below, so that order must come from
// the updater and not from this text. There is no block for 7102, which makes the second adapter
// fail a parallel update.
const char *const kControl = "Version=3.0.0.0\n"
                             "CARDTYPE=7162\n"
                             "ASICBLOCK=asic.bin\n"
                             "FWCFG=cfg.bin\n"
                             "PORT=1,0\n"
                             "PXEOVL=pxeovl.bin\n"
                             "BOOTOVL=bootovl.bin\n"
                             "OPTROM2=rom2.bin\n"
                             "OPTROM=rom.bin\n"
                             "FIRMWARE=fw.bin\n"
                             "\n";

class UpdateSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim.activate();
        ASSERT_EQ(qvtl_adapter_scan(), 2);
        fc0 = qvtl_adapter_get_ioc_by_str("0000:04:00.0");
        fc1 = qvtl_adapter_get_ioc_by_str("0000:04:00.1");
        ASSERT_TRUE(fc0 && fc1);
        ASSERT_TRUE(files.write("pkg.tar", qvttest::flatPackage(kControl, kImages)));
        pkg = files.path("pkg.tar");
        sim.clear_journal();
    }
    void TearDown() override { qvtl_adapter_free(); }

    // (partition type, instance) of every flash write, and the command that
    // enabled the option ROM as (0, 0), in order.
    std::vector<std::pair<uint32_t, uint32_t>> flashWrites() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto &e : sim.journal()) {
            if (e.code == QVT_IOCMD_FLASH_UPDATE_PART)
                out.emplace_back(qvtsim::u32_at(e.payload, 8), e.payload[6]);
            else if (e.code == QVT_IOCMD_FLASH_ENABLE_OPTROM)
                out.emplace_back(0, 0);
        }
        return out;
    }
    std::string readPart(uint32_t type, uint8_t instance, size_t len)
    {
        std::string back(len, '\0');
        EXPECT_EQ(qvtl_flash_read_part(fc0, type, instance, &back[0], (uint32_t)len, QVT_FALSE),
                  QVT_STATUS_OK);
        return back;
    }

    qvtsim::SimRoot sim{""};
    qvttest::TempRoot files{"qvt-update-"};
    std::string pkg;
    qvtl_t *fc0 = nullptr;
    qvtl_t *fc1 = nullptr;
    qvt_status_t err[QVTL_BOOT_MAX_ADAPTERS];
};

TEST_F(UpdateSim, WritesTheBlockInOrderAndReadsItBack)
{
    uint16_t mask = 0xABCD;
    ASSERT_EQ(qvtl_boot_fwupdate(fc0, pkg.c_str(), 0, &mask, err), QVT_STATUS_OK);
    EXPECT_EQ(mask, 0xABCD);  // only a parallel update reports a mask
    std::vector<std::pair<uint32_t, uint32_t>> writes = flashWrites();
    std::vector<std::pair<uint32_t, uint32_t>> withoutVpd;
    // VPD writes are left out, so the expected order says nothing about when or how often they
    // happen.
    for (const auto &w : writes)
        if (w.first != QVT_FLASH_PART_VPD)
            withoutVpd.push_back(w);
    // Firmware goes first though its key is last in the control text. The configuration is written
    // to instance 1 and then 0, as PORT=1,0 lists them, and the option ROM is enabled only after
    // these writes.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {QVT_FLASH_PART_FWIMG, 0},   {QVT_FLASH_PART_OPTROM, 0}, {QVT_FLASH_PART_OPTROM2, 0},
        {QVT_FLASH_PART_BOOTOVL, 0}, {QVT_FLASH_PART_PXEOVL, 0}, {QVT_FLASH_PART_FWCFG, 1},
        {QVT_FLASH_PART_FWCFG, 0},   {QVT_FLASH_PART_ASIC, 0},   {0, 0}};
    EXPECT_EQ(withoutVpd, expected);

    EXPECT_EQ(readPart(QVT_FLASH_PART_FWIMG, 0, 1001), std::string(1001, 'F'));
    EXPECT_EQ(readPart(QVT_FLASH_PART_FWCFG, 1, 6), "CONFIG");
    EXPECT_EQ(readPart(QVT_FLASH_PART_BOOTOVL, 0, 8), "TOOB1LVO");  // 32-bit words reversed
    // The option ROM: patched for B1, then byte-swapped per word.
    std::string rom = readPart(QVT_FLASH_PART_OPTROM, 0, 1536);
    std::vector<uint8_t> expectRom = qvttest::optionRom();
    qvtl_optrom_version ver;
    qvtl_optrom_version_reset(&ver);
    ASSERT_EQ(
        qvtl_update_device_id_chksum(expectRom.data(), expectRom.size(), 0x0B21, QVT_TRUE, &ver),
        QVT_STATUS_OK);
    // Patching has to come first: it finds its fields by byte offset, and swapping moves bytes
    // within each word, 0 to 3 and 1 to 2.
    qvtl_swap_words(expectRom.data(), expectRom.size());
    EXPECT_EQ(rom, std::string(expectRom.begin(), expectRom.end()));
}

TEST_F(UpdateSim, RefusalsWriteNothing)
{
    EXPECT_EQ(qvtl_boot_fwupdate(fc1, pkg.c_str(), 0, nullptr, err), QVT_STATUS_BOOT_UPDATE_PORT1);
    // An adapter that does not match the given device id is skipped, not refused, so the status
    // and all of err are OK.
    EXPECT_EQ(qvtl_boot_fwupdate(fc0, pkg.c_str(), QVT_PCI_DEVICE_ID_A1, nullptr, err),
              QVT_STATUS_OK);
    for (qvt_status_t s : err)
        EXPECT_EQ(s, QVT_STATUS_OK);
    EXPECT_EQ(qvtl_boot_fwupdate(nullptr, pkg.c_str(), QVT_PCI_DEVICE_ID_B1, nullptr, err),
              QVT_STATUS_INVALID_DEVID);
    // Slot 15 belongs to neither of the two scanned adapters, so the error is also stored beyond
    // them.
    EXPECT_EQ(err[15], QVT_STATUS_INVALID_DEVID);
    ASSERT_TRUE(
        files.write("other.tar", qvttest::flatPackage("Version=3.0.0.0\nCARDTYPE=1\n", kImages)));
    EXPECT_EQ(qvtl_boot_fwupdate(fc0, files.path("other.tar").c_str(), 0, nullptr, err),
              QVT_STATUS_CARDTYPE_MISSING);
    // The journal is not cleared between the calls, so this one check covers all four.
    EXPECT_TRUE(flashWrites().empty());
}

TEST_F(UpdateSim, OneUpdatePerAdapterAtATime)
{
    {
        // The claim lasts as long as this object; the inner block ends it before the last update,
        // which must then succeed.
        QvtlUpdateClaim running(fc0);
        ASSERT_TRUE(running.held());
        EXPECT_FALSE(QvtlUpdateClaim(fc1).held());  // the same adapter through its other port
        EXPECT_EQ(qvtl_boot_fwupdate(fc0, pkg.c_str(), 0, nullptr, err), QVT_STATUS_DEVBUSY);
        EXPECT_TRUE(flashWrites().empty());
    }
    EXPECT_EQ(qvtl_boot_fwupdate(fc0, pkg.c_str(), 0, nullptr, err), QVT_STATUS_OK);
}

TEST_F(UpdateSim, ParallelUpdateReportsEachAdapter)
{
    uint16_t mask = 0xFFFF;
    ASSERT_EQ(qvtl_boot_fwupdate(nullptr, pkg.c_str(), 0, &mask, err), QVT_STATUS_OK);
    // Bit 0 stands for the first adapter, whose update succeeded. The second has no matching
    // block, yet the call as a whole returns OK, so a caller learns of that failure from the mask
    // or err. Starting from 0xFFFF shows that the other bits are cleared.
    EXPECT_EQ(mask, 0x0001);
    EXPECT_EQ(err[0], QVT_STATUS_OK);
    EXPECT_EQ(err[1], QVT_STATUS_CARDTYPE_MISSING);
    // Slots without an adapter hold a failure rather than OK.
    for (int i = 2; i < QVTL_BOOT_MAX_ADAPTERS; i++)
        EXPECT_EQ(err[i], QVT_STATUS_FAILED) << i;
    // PXEOVL12 is the words PXEO and VL12, each stored reversed, as OEXP and 21LV.
    EXPECT_EQ(readPart(QVT_FLASH_PART_PXEOVL, 0, 8), "OEXP21LV");
}

}  // namespace
