// Flash partitions over the simulator, and VPD images.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "TempRoot.h"
#include "ops_fixture.h"
#include "qvtl_flash.h"
#include "qvtl_pcifn.h"
#include "qvtl_status.h"
#include "qvtl_vpd.h"

namespace {

// These tests write, read and erase flash partitions through the simulator, and parse VPD images
// read from one of them. Partition data is a repeatable byte pattern, so a read can be compared
// with what was written. The VPD tests take a good image, alter a copy and check the status. They
// ask for the number of entries first, which also validates the image, and then fill an array of
// that size.
std::vector<uint8_t> pattern(size_t len, uint8_t seed)
{
    std::vector<uint8_t> v(len);
    // The cast keeps the low eight bits: seed 0x30 gives 0x30, 0x37, 0x3E. As 7 is odd, all 256
    // values occur before the pattern repeats.
    for (size_t i = 0; i < len; i++)
        v[i] = (uint8_t)(seed + i * 7);
    return v;
}

TEST_F(OpsSim, PartitionWriteReadEraseOnBothNodes)
{
    for (qvtl_t *h : {fc0, fc1}) {
        SCOPED_TRACE(h->devpath);
        uint8_t inst = (uint8_t)h->port_num;
        // 1001 is 4 * 250 + 1, so the last word is partial. The seed depends on the port, so one
        // port's data cannot pass for the other's.
        auto data = pattern(1001, (uint8_t)(0x30 + inst));  // not a multiple of 4
        ASSERT_EQ(
            qvtl_flash_update_part(h, QVT_FLASH_PART_FWCFG, inst, data.data(), QVT_FALSE, 1001),
            QVT_STATUS_OK);
        std::vector<uint8_t> back(1001);
        ASSERT_EQ(qvtl_flash_read_part(h, QVT_FLASH_PART_FWCFG, inst, back.data(), 1001, QVT_FALSE),
                  QVT_STATUS_OK);
        EXPECT_EQ(back, data);
        ASSERT_EQ(qvtl_flash_erase_part(h, QVT_FLASH_PART_FWCFG, inst), QVT_STATUS_OK);
        ASSERT_EQ(qvtl_flash_read_part(h, QVT_FLASH_PART_FWCFG, inst, back.data(), 16, QVT_FALSE),
                  QVT_STATUS_OK);
        // Erased flash reads as 0xFF. The buffer still held the pattern's first byte, so this also
        // shows that the second read filled it.
        EXPECT_EQ(back[0], 0xFF);
    }
    qvt_flash_attr_t table;
    ASSERT_EQ(qvtl_flash_get_attr(fc0, &table), QVT_STATUS_OK);
    EXPECT_GT(table.npart, 10u);
}

// The record carries its data size as an int: larger sizes are refused
// before anything is allocated or sent.
TEST_F(OpsSim, SizesBeyondTheRecordAreRefused)
{
    uint8_t buf[16] = {0};
    // 0x7FFFFFE8 is still 23 below the largest int, so the limit has to leave room for more than
    // the data itself. The other two do not fit an int at all.
    for (uint32_t size : {0x7FFFFFE8u, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(size);
        // The buffer has only 16 bytes, so the size must be refused before the data is touched.
        EXPECT_EQ(qvtl_flash_read_part(fc0, QVT_FLASH_PART_FWCFG, 0, buf, size, QVT_FALSE),
                  QVT_STATUS_EINVAL);
        EXPECT_EQ(qvtl_flash_update_part(fc0, QVT_FLASH_PART_FWCFG, 0, buf, QVT_FALSE, size),
                  QVT_STATUS_EINVAL);
    }
    EXPECT_TRUE(sim.journal().empty());
}

TEST_F(OpsSim, ReadBackThatDiffersIsReported)
{
    // From here on the simulator alters what is read back. An update that verifies its data must
    // then fail, and one that skips the read-back still succeeds.
    ASSERT_TRUE(qvtsim::update_state(sim.root(), [](Json::Value &s) {
        s["control"]["flash_readback_flip"] = true;
        return true;
    }));
    auto data = pattern(64, 1);
    EXPECT_EQ(qvtl_flash_update_part(fc0, QVT_FLASH_PART_OPTROM, 0, data.data(), QVT_FALSE, 64),
              QVT_STATUS_FAILED);
    // The ASIC partition of a group B device is not read back.
    EXPECT_EQ(qvtl_flash_update_part(fc0, QVT_FLASH_PART_ASIC, 0, data.data(), QVT_FALSE, 64),
              QVT_STATUS_OK);
}

TEST_F(OpsSim, PartitionFromAndToFiles)
{
    qvttest::TempRoot tmp("qvtflash");
    std::string in = tmp.path("image.bin"), out = tmp.path("read.bin");
    auto data = pattern(777, 9);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the update opens it.
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char *>(data.data()), (std::streamsize)data.size());
    // With QVT_TRUE the data argument is a path. The size passed is 0, and the comparison below
    // shows that all 777 bytes were still written.
    ASSERT_EQ(qvtl_flash_update_part(fc1, QVT_FLASH_PART_FWIMG, 0, in.c_str(), QVT_TRUE, 0),
              QVT_STATUS_OK);
    ASSERT_EQ(
        qvtl_flash_read_part(fc1, QVT_FLASH_PART_FWIMG, 0, (void *)out.c_str(), 777, QVT_TRUE),
        QVT_STATUS_OK);
    std::ifstream f(out, std::ios::binary);
    std::vector<uint8_t> back((std::istreambuf_iterator<char>(f)),
                              std::istreambuf_iterator<char>());
    EXPECT_EQ(back, data);
    EXPECT_EQ(
        qvtl_flash_update_part(fc1, QVT_FLASH_PART_FWIMG, 0, tmp.path("none").c_str(), QVT_TRUE, 0),
        QVT_STATUS_EFOPEN);
}

TEST_F(OpsSim, ClearConfigurationErasesThePortsInstances)
{
    ASSERT_EQ(qvtl_flash_clr_cfg(fc1), QVT_STATUS_OK);
    std::vector<uint32_t> erased;
    for (const auto &e : sent(0xC0184353)) {
        EXPECT_EQ(e.payload[6], 1);  // the port's instance
        erased.push_back(u32_at(e.payload, 8));
    }
    // The list fixes both the order of the partition types and the two erase commands for each of
    // the five.
    EXPECT_EQ(erased, (std::vector<uint32_t>{3, 3, 4, 4, 5, 5, 10, 10, 13, 13}));
}

TEST_F(OpsSim, CapabilityAndModeChange)
{
    uint32_t cm = 0;
    ASSERT_EQ(qvtl_flash_read_adapter_capability(fc0, &cm), QVT_STATUS_OK);
    EXPECT_EQ(cm, QVT_ADAPTER_CAP_HBA | QVT_ADAPTER_CAP_FC16G);
    EXPECT_EQ(qvtl_verify_mode_change(fc0, QVT_MODE_HBA), QVT_STATUS_OK);
    // The adapter's capabilities lack NIC, so that mode is unsupported. The FCoE function below
    // gets a different refusal, as mode changes are not a feature there.
    EXPECT_EQ(qvtl_verify_mode_change(fc0, QVT_MODE_NIC), QVT_STATUS_UNSUPP_MODE);
    EXPECT_EQ(qvtl_verify_mode_change(fcoe0, QVT_MODE_CNA), QVT_STATUS_FEATURE_NOT_SUPPORTED);
}

// ---- VPD ----------------------------------------------------------------

std::vector<uint8_t> sim_vpd(qvtl_t *h)
{
    std::vector<uint8_t> img(QVTL_VPD_IMAGE_SIZE);
    // The helper returns a value, so a GoogleTest ASSERT, which returns nothing, would not compile
    // here.
    EXPECT_EQ(
        qvtl_flash_read_part(h, QVT_FLASH_PART_VPD, 0, img.data(), (uint32_t)img.size(), QVT_FALSE),
        QVT_STATUS_OK);
    return img;
}

TEST_F(OpsSim, VpdImageOfTheAdapterIsListed)
{
    auto img = sim_vpd(fc0);
    int count = 0;
    qvt_boolean_t oem = QVT_FALSE;
    // The size call comes first because its count sets the length of the array filled below.
    ASSERT_EQ(qvtl_vpd_get_size(img.data(), &count, &oem, 0x08), QVT_STATUS_OK);
    EXPECT_TRUE(oem);
    ASSERT_EQ(count, 7);  // product name, PN, EC, SN, MN, V1, V2; RV is not listed
    std::vector<qvtl_vpd_name_value_t> nv(count);
    ASSERT_EQ(qvtl_vpd_populate_params(img.data(), 0x08, nv.data(), count), QVT_STATUS_OK);
    EXPECT_STREQ(nv[0].name, "Product Desc");
    EXPECT_STREQ(nv[1].name, "Part Number");
    EXPECT_STREQ(nv[1].value, "QV-7162");
    EXPECT_STREQ(nv[2].name, "EC Level");
    EXPECT_STREQ(nv[3].name, "Serial Number");
    EXPECT_STREQ(nv[3].value, "QVS0000101");
    EXPECT_STREQ(nv[5].name, "Vendor1 Data");
    EXPECT_STREQ(nv[5].value, "FFV3.2.1.0");
    EXPECT_STREQ(nv[6].name, "PW");
    EXPECT_STREQ(nv[6].value, "12.5W");
    uint16_t off = 0;
    int len = 0;
    ASSERT_TRUE(qvtl_vpd_find_fw_ver_offset(img.data(), &off, &len));
    // The length counts the three letters FFV, but the offset already points behind them: 10 - 3
    // leaves the seven characters of 3.2.1.0.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&img[off]), (size_t)len - 3), "3.2.1.0");
    // The same image yields other names for another vendor code: EC Level becomes EDC.
    ASSERT_EQ(qvtl_vpd_populate_params(img.data(), 0x20, nv.data(), count), QVT_STATUS_OK);
    EXPECT_STREQ(nv[0].name, "Product ID");
    EXPECT_STREQ(nv[2].name, "EDC");
}

TEST_F(OpsSim, VpdDefects)
{
    auto good = sim_vpd(fc0);
    int count = 0;
    qvt_boolean_t oem = QVT_FALSE;

    auto bad_sum = good;
    // One flipped bit breaks the sum. Recomputing it makes the image acceptable again, which is
    // why the later cases update the checksum: they must get past that test to reach the defect
    // they are about.
    bad_sum[10] ^= 0x01;
    EXPECT_EQ(qvtl_vpd_get_size(bad_sum.data(), &count, &oem, 0x08), QVT_STATUS_VPD_CHK_SUM_ERR);
    qvtl_vpd_update_checksum(bad_sum.data());
    EXPECT_EQ(qvtl_vpd_get_size(bad_sum.data(), &count, &oem, 0x08), QVT_STATUS_OK);

    EXPECT_EQ(qvtl_vpd_get_size(good.data(), &count, &oem, 0x55), QVT_STATUS_UNSUPP_VENDOR);
    auto tag = good;
    tag[0] = 0x83;
    qvtl_vpd_update_checksum(tag.data());
    EXPECT_EQ(qvtl_vpd_get_size(tag.data(), &count, &oem, 0x08), QVT_STATUS_LR_STR_TAG_ERR);

    // A VPD-R length pointing far past the 512-byte image: the walks stop at
    // the image's end (the sanitizer build checks every read).
    auto longer = good;
    // Both length bytes at 0xFF make 65535.
    longer[QVTL_VPD_VPDR_LENGTH] = 0xFF;
    longer[QVTL_VPD_VPDR_LENGTH + 1] = 0xFF;
    qvtl_vpd_update_checksum(longer.data());
    ASSERT_EQ(qvtl_vpd_get_size(longer.data(), &count, &oem, 0x08), QVT_STATUS_OK);
    // The count is taken from the damaged image's own listing and not assumed to be 7.
    std::vector<qvtl_vpd_name_value_t> nv(count);
    EXPECT_EQ(qvtl_vpd_populate_params(longer.data(), 0x08, nv.data(), count), QVT_STATUS_OK);
    // A record whose length byte runs past the end of the image.
    auto tail = good;
    // The keyword and its length byte fill the last three bytes, so the 255 data bytes it
    // announces would start at 512, just past the image.
    tail[509] = 'S';
    tail[510] = 'N';
    tail[511] = 0xFF;
    // The low byte comes first, so the length is 0x01FF, or 511, enough for the walk to reach the
    // record at the end.
    tail[QVTL_VPD_VPDR_LENGTH] = 0xFF;
    tail[QVTL_VPD_VPDR_LENGTH + 1] = 0x01;
    qvtl_vpd_update_checksum(tail.data());
    EXPECT_EQ(qvtl_vpd_get_size(tail.data(), &count, &oem, 0x08), QVT_STATUS_OK);

    // A pair array one short: ENOMEM, and the pair behind it is untouched.
    ASSERT_EQ(qvtl_vpd_get_size(good.data(), &count, &oem, 0x08), QVT_STATUS_OK);
    // The array really has count entries but is announced as one shorter. The spare entry is
    // filled with 0x5A, so that a write past the announced end shows up.
    std::vector<qvtl_vpd_name_value_t> shorter(count);
    memset(&shorter[count - 1], 0x5A, sizeof shorter[0]);
    EXPECT_EQ(qvtl_vpd_populate_params(good.data(), 0x08, shorter.data(), count - 1),
              QVT_STATUS_ENOMEM);
    EXPECT_EQ((uint8_t)shorter[count - 1].name[0], 0x5A);
    EXPECT_EQ((uint8_t)shorter[count - 1].value[256], 0x5A);

    auto no_rv = good;
    uint16_t rv = 0;
    ASSERT_TRUE(search_vpd_keyword("RV", no_rv.data(), &rv, nullptr));
    // The search returns the offset of the data, behind two keyword letters and a length byte, so
    // rv - 3 is the R. The image then has no RV field, which is reported as corrupt data and not
    // as a wrong sum.
    no_rv[rv - 3] = 'X';
    EXPECT_EQ(qvtl_vpd_get_size(no_rv.data(), &count, &oem, 0x08), QVT_STATUS_CORR_VPD_DATA);
}

}  // namespace
