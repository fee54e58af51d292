// Boot-code packages, the MD5 digest, option-ROM patching and the VPD image
// of an update: no adapter involved.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BootPackageFixture.h"
#include "TempRoot.h"
#include "qvtl_bootpkg.h"
#include "qvtl_md5.h"
#include "qvtl_optrom.h"
#include "qvtl_vpd.h"

namespace {

using qvttest::TarEntry;

// Runs the digest, the package loader, the option-ROM patcher and the VPD refresh on inputs built
// in memory, and checks the status and the bytes that result. Package tests write an archive to a
// temporary directory and load it by path; its digest member comes from the same digest code that
// the first test pins to known values. Many refusal cases change one thing in a good archive or
// ROM, so the status can be put down to it.
TEST(Md5, RfcTestSuite)
{
    const struct {
        std::string in, digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qvttest::md5Hex(c.in), c.digest) << c.in;
}

// 1001 is no multiple of 512, so the archive writer adds 23 zero bytes after fw1.bin, which must
// not count as data. The control text also names rom2.bin, which is left out here: loading does
// not require it.
const std::vector<TarEntry> kImages = {
    {"fw1.bin", std::string(1001, 'F')}, {"rom.bin", "ROM"}, {"cfg.bin", "CFG"}};

// The commented FIRMWARE line must be skipped, since a keyword ahead of the first CARDTYPE is
// refused. Blanks around the equals sign and inside "fw 1.bin" are dropped. A carriage return is
// tolerated after CARDTYPE, though not after Version.
const char *const kControl = "Version=3.0.0.0\n"
                             "# FIRMWARE=commented.bin\n"
                             "CARDTYPE=7162\n"
                             "FIRMWARE = fw 1.bin\n"
                             "FWCFG=cfg.bin\n"
                             "PORT=a,10\n"
                             "\n"
                             "CARDTYPE = 7102\r\n"
                             "OPTROM2=rom2.bin\n"
                             "OPTROM=rom.bin\n";  // open at the end

class Package : public ::testing::Test {
protected:
    qvt_status_t load(const std::string &bytes, qvtl_boot_package *pkg)
    {
        EXPECT_TRUE(dir.write("pkg.tar", bytes));
        return qvtl_boot_load_package(dir.path("pkg.tar").c_str(), pkg);
    }
    qvttest::TempRoot dir{"qvt-pkg-"};
};

TEST_F(Package, FlatAndNestedShapesLoadTheSameBlocks)
{
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "nested" : "flat");
        qvtl_boot_package pkg;
        std::string bytes = nested ? qvttest::nestedPackage(kControl, kImages)
                                   : qvttest::flatPackage(kControl, kImages);
        ASSERT_EQ(load(bytes, &pkg), QVT_STATUS_OK);
        ASSERT_EQ(pkg.cards.size(), 2u);
        const CARD_DATA_T &fc = pkg.cards[0];
        EXPECT_EQ(fc.card_type, 7162u);
        EXPECT_STREQ(fc.firmware_name, "fw1.bin");
        EXPECT_STREQ(fc.fw_config_name, "cfg.bin");
        // PORT entries are hexadecimal: a,10 gives 10 and 16. A block with no PORT line, like the
        // second one, gets the single entry 0.
        EXPECT_EQ(fc.port, (std::vector<uint8_t>{10, 16}));
        const CARD_DATA_T &cna = pkg.cards[1];
        EXPECT_EQ(cna.card_type, 7102u);
        EXPECT_STREQ(cna.option_rom_name, "rom.bin");
        EXPECT_STREQ(cna.option_rom_2_name, "rom2.bin");
        EXPECT_EQ(cna.port, std::vector<uint8_t>{0});
        const IMAGEFILE_DATA_T *fw = qvtl_boot_find_image(pkg, "fw1.bin");
        ASSERT_NE(fw, nullptr);
        EXPECT_EQ(fw->ibuf.size(), 1001u);
        // The control file is itself kept as an image. In the nested shape the list comes from the
        // inner archive, not the outer one.
        EXPECT_EQ(pkg.images[0].iname, "boot.txt");
    }
}

TEST_F(Package, RefusedPackages)
{
    const std::string good = qvttest::flatPackage(kControl, kImages);
    std::string oneOff = good;
    size_t at = oneOff.find("<hash>") + 6;
    oneOff[at] = oneOff[at] == '0' ? '1' : '0';
    std::string upper = good;
    // toupper leaves decimal digits alone, so only the letters of the digest change here; the
    // comparison is case-sensitive.
    for (size_t i = 0; i < 32; i++)
        upper[at + i] = (char)toupper(upper[at + i]);
    std::string noMagic = good;
    noMagic[257] = 'x';
    // The digest is computed over the given text, so these cases get past the digest check and are
    // refused for what the text says.
    auto control = [](const std::string &text) { return qvttest::flatPackage(text, kImages); };
    // Version mismatches, misplaced or repeated keywords, and malformed input have different
    // statuses. Cutting at 612 bytes keeps the first header and 100 of the 149 control bytes.
    // PORT=100 is hexadecimal for 256, one more than a byte holds.
    const struct {
        const char *what;
        std::string bytes;
        qvt_status_t status;
    } cases[] = {
        {"digest one digit off", oneOff, QVT_STATUS_BAD_FILE},
        {"digest in upper case", upper, QVT_STATUS_BAD_FILE},
        {"no ustar magic", noMagic, QVT_STATUS_BAD_FILE},
        {"cut inside a member", good.substr(0, 512 + 100), QVT_STATUS_BAD_FILE},
        {"no end block", good.substr(0, good.size() - 1024), QVT_STATUS_BAD_FILE},
        {"empty file", "", QVT_STATUS_BAD_FILE},
        {"no digest member", qvttest::tarArchive({{"boot.txt", kControl}}), QVT_STATUS_BAD_FILE},
        {"inner member not an archive",
         qvttest::tarArchive({{"x.bin", "junk"}, {"x.md5", "<hash>" + qvttest::md5Hex("junk")}}),
         QVT_STATUS_BAD_FILE},
        {"version with a carriage return", control("Version=3.0.0.0\r\n"), QVT_STATUS_BOOT_VERSION},
        {"other version", control("Version=2.0.0.0\n"), QVT_STATUS_BOOT_VERSION},
        {"no version key", control("Versio=3.0.0.0\n"), QVT_STATUS_BAD_FILE},
        {"no version value", control("Version=\n"), QVT_STATUS_BAD_FILE},
        {"keyword twice", control("Version=3.0.0.0\nCARDTYPE=1\nFIRMWARE=a\nFIRMWARE=b\n"),
         QVT_STATUS_FAILED},
        {"keyword outside a block", control("Version=3.0.0.0\nFIRMWARE=a\n"), QVT_STATUS_FAILED},
        {"value over 63 characters",
         control("Version=3.0.0.0\nCARDTYPE=1\nFIRMWARE=" + std::string(64, 'a') + "\n"),
         QVT_STATUS_BAD_FILE},
        {"keyword line without =", control("Version=3.0.0.0\nCARDTYPE=1\nFIRMWARE a\n"),
         QVT_STATUS_BAD_FILE},
        {"empty PORT entry", control("Version=3.0.0.0\nCARDTYPE=1\nPORT=0,,1\n"),
         QVT_STATUS_BAD_FILE},
        {"empty PORT value", control("Version=3.0.0.0\nCARDTYPE=1\nPORT=\n"), QVT_STATUS_BAD_FILE},
        {"PORT above 0xFF", control("Version=3.0.0.0\nCARDTYPE=1\nPORT=100\n"),
         QVT_STATUS_BAD_FILE},
    };
    for (const auto &c : cases) {
        qvtl_boot_package pkg;
        EXPECT_EQ(load(c.bytes, &pkg), c.status) << c.what;
        // Nothing partial may remain after a refusal, even where a CARDTYPE line had already
        // opened a block before the bad line.
        EXPECT_TRUE(pkg.images.empty() && pkg.cards.empty()) << c.what;
    }
    qvtl_boot_package pkg;
    EXPECT_EQ(qvtl_boot_load_package(dir.path("missing.tar").c_str(), &pkg), QVT_STATUS_EFOPEN);
}

TEST_F(Package, NestedScratchFileLeavesNothingBehind)
{
    // A directory apart from the fixture's, since pkg.tar lies there and would make the final
    // check fail.
    qvttest::TempRoot tmp{"qvt-pkg-tmp-"};
    setenv("TMPDIR", tmp.root().c_str(), 1);
    qvtl_boot_package pkg;
    EXPECT_EQ(load(qvttest::nestedPackage(kControl, kImages), &pkg), QVT_STATUS_OK);
    // The digest is right and the version is wrong, so the load fails only after the inner archive
    // has been read, which tests the clean-up on the failing path too.
    std::string bad = qvttest::nestedPackage("Version=1\n", kImages);
    EXPECT_EQ(load(bad, &pkg), QVT_STATUS_BOOT_VERSION);
    unsetenv("TMPDIR");
    EXPECT_EQ(system(("test -z \"$(ls -A " + tmp.root() + ")\"").c_str()), 0);
}

// ---- Option ROMs ---------------------------------------------------------------

uint16_t le16(const std::vector<uint8_t> &v, size_t at)
{
    return (uint16_t)(v[at] | (v[at + 1] << 8));
}

TEST(OptionRom, LegacyAndEfiImagesPatchedWithValidChecksums)
{
    std::vector<uint8_t> rom = qvttest::optionRom();
    qvtl_optrom_version ver;
    qvtl_optrom_version_reset(&ver);
    ASSERT_EQ(qvtl_update_device_id_chksum(rom.data(), rom.size(), 0x0B21, QVT_TRUE, &ver),
              QVT_STATUS_OK);
    EXPECT_EQ(le16(rom, 0x20 + 6), 0x0B21);
    EXPECT_EQ(le16(rom, 0x60 + 12), 0x0B21);
    EXPECT_EQ(le16(rom, 1024 + 0x20 + 6), 0x0B21);
    // The old id bytes add up to 34 (0x11 + 0x11), the new ones to 44 (0x21 + 0x0B), so a checksum
    // left as it was would be off by 10 for each id replaced.
    EXPECT_EQ(qvttest::byteSum(rom.data(), 1024), 0);
    // This 32-byte header lies inside the first image and has its own checksum, which must be
    // settled before that of the image around it.
    EXPECT_EQ(qvttest::byteSum(rom.data() + 0x60, 32), 0);
    EXPECT_EQ(qvttest::byteSum(rom.data() + 1024, 512), 0);
    EXPECT_TRUE(ver.captured);
    EXPECT_EQ(std::string(ver.text, 12), std::string("03.02.03.00\0", 12));
}

TEST(OptionRom, DeviceIdOutsideThePatchSetLeavesTheRom)
{
    const std::vector<uint8_t> original = qvttest::optionRom();
    std::vector<uint8_t> rom = original;
    qvtl_optrom_version ver;
    qvtl_optrom_version_reset(&ver);
    EXPECT_EQ(qvtl_update_device_id_chksum(rom.data(), rom.size(), 0x0A11, QVT_FALSE, &ver),
              QVT_STATUS_OK);
    EXPECT_EQ(rom, original);
    EXPECT_FALSE(ver.captured);
    EXPECT_EQ(std::string(ver.text, 12), std::string(12, '0'));
}

TEST(OptionRom, MalformedRomsAreRefused)
{
    const std::vector<uint8_t> good = qvttest::optionRom();
    auto with = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> r = good;
        r[at] = v;
        return r;
    };
    // Lengths count 512-byte units, so 9 claims 4608 bytes of a 1536-byte ROM. The version pointer
    // becomes 0x0440, or 1088, past the first image's 1024 bytes. The cut at 1100 leaves 76 bytes
    // of the second image, enough for its header but not for the 512 it declares.
    const struct {
        const char *what;
        std::vector<uint8_t> rom;
    } cases[] = {
        {"empty", {}},
        {"cut header", std::vector<uint8_t>(good.begin(), good.begin() + 0x10)},
        {"PCI data structure outside", with(0x18, 0xF0)},
        {"length 0", with(0x20 + 0x10, 0)},
        {"image longer than the ROM", with(0x20 + 0x10, 9)},
        {"PnP header outside", with(0x1A, 0xFF)},
        {"version outside", with(0x17, 0x04)},
        {"no last-image flag", with(1024 + 0x20 + 0x15, 0)},
        {"cut second image", std::vector<uint8_t>(good.begin(), good.begin() + 1100)},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> rom = c.rom;
        qvtl_optrom_version ver;
        qvtl_optrom_version_reset(&ver);
        EXPECT_EQ(qvtl_update_device_id_chksum(rom.data(), rom.size(), 0x0B21, QVT_TRUE, &ver),
                  QVT_STATUS_BAD_BOOT_CODE)
            << c.what;
    }
}

// ---- VPD -------------------------------------------------------------------------

TEST(UpdateVpd, BuiltInImageLayout)
{
    const uint8_t *v = orva_vpd_bin;
    EXPECT_EQ(v[0], 0x82);
    EXPECT_EQ(v[131], 0x90);
    // The read-only section's data starts at 134, after a tag and two length bytes, and 134 + 236
    // = 370 is where the end tag 0x78 stands.
    EXPECT_EQ(v[132], 236);
    EXPECT_EQ(memcmp(v + 134, "V0", 2), 0);
    EXPECT_EQ(memcmp(v + 198, "SN", 2), 0);
    EXPECT_EQ(memcmp(v + 241, "FFV", 3), 0);
    EXPECT_EQ(memcmp(v + 323, "DCM", 3), 0);
    EXPECT_EQ(memcmp(v + 366, "RV", 2), 0);
    EXPECT_EQ(v[370], 0x78);
    // The sum stops just before the end tag and takes in the byte at 369, the checksum of the RV
    // field at 366.
    EXPECT_EQ(qvttest::byteSum(v, 370), 0);
    uint16_t fw = 0;
    int len = 0;
    EXPECT_TRUE(qvtl_vpd_find_fw_ver_offset(v, &fw, &len));
    EXPECT_EQ(fw, 244);
}

TEST(UpdateVpd, RefreshWritesVersionAndDcmInsideTheImage)
{
    qvtl_optrom_version ver;
    qvtl_optrom_version_reset(&ver);
    memcpy(ver.text, "03.02.03.00\0", 12);
    uint8_t vpd[512];
    memcpy(vpd, orva_vpd_bin, sizeof vpd);
    qvtl_vpd_refresh_image(vpd, true, ver);
    EXPECT_EQ(memcmp(vpd + 244, "03.02.03.00\0", 11), 0);
    // 40 characters from 326 end at 366, exactly where the RV field begins.
    EXPECT_EQ(memcmp(vpd + 326, "1001008018120200804121010080182302008041", 40), 0);
    EXPECT_EQ(qvttest::byteSum(vpd, 370), 0);

    // A "V7 ... DCM" at the very end: the 40 characters do not fit and
    // nothing past the image is touched.
    std::vector<uint8_t> edge(512 + 64, 0xEE);
    memset(edge.data(), 0, 512);
    // The literal is split because \x2b followed directly by DC would be read as one longer hex
    // escape. The value would start at 506 and need 40 bytes, up to 546, but the image ends at
    // 512.
    memcpy(edge.data() + 500,
           "V7\x2b"
           "DCM",
           6);
    qvtl_vpd_refresh_image(edge.data(), true, ver);
    EXPECT_EQ(edge[506], 0);
    for (size_t i = 512; i < edge.size(); i++)
        ASSERT_EQ(edge[i], 0xEE) << i;
}

}  // namespace
