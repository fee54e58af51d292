/*
 * Builds VPD images byte by byte and checks how the parser validates, names and lists their
 * fields. An image starts with its product text and V0, takes further keywords, and is finished
 * once with the checksum and end tag. The tests then either list it in two steps, size first and
 * entries second, or damage single bytes to see which error is reported.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qvtl_vpd.h"

namespace {

// A PCI VPD image: identifier string, V0, the given keywords, RV with a
// checksum that makes bytes 0 through it add up to 0, end tag.
struct Image {
    uint8_t b[QVTL_VPD_IMAGE_SIZE] = {0};
    // Next free byte of the keyword area, which starts at 134 after the 3-byte header, 128 bytes
    // of product text and another 3-byte header.
    int pos = 134;
    int rv = 0;

    explicit Image(const char *product, uint8_t v0 = 'O')
    {
        b[0] = 0x82;
        b[1] = 128;
        memcpy(b + 3, product, strlen(product));
        b[131] = 0x90;
        std::string v0data(16, ' ');
        v0data[0] = static_cast<char>(v0);
        add("V0", v0data);
    }
    Image &add(const char *kw, const std::string &data)
    {
        b[pos] = static_cast<uint8_t>(kw[0]);
        b[pos + 1] = static_cast<uint8_t>(kw[1]);
        // The length is a single byte, so data may have at most 255 bytes; the caller also has to
        // keep the records within the image.
        b[pos + 2] = static_cast<uint8_t>(data.size());
        memcpy(b + pos + 3, data.data(), data.size());
        pos += 3 + static_cast<int>(data.size());
        return *this;
    }
    Image &finish()
    {
        int rvRecord = pos;
        add("RV", std::string(1, '\0'));
        rv = rvRecord + 3;
        // With PN of one byte, V0 fills 134 to 152, PN 153 to 156 and RV 157 to 160, so the length
        // is 27. It must be stored before the summing below, which covers it.
        int len = pos - 134;
        b[132] = static_cast<uint8_t>(len & 0xFF);
        b[133] = static_cast<uint8_t>(len >> 8);
        b[pos] = 0x78;
        uint8_t sum = 0;
        for (int i = 0; i < rv; ++i)
            sum = static_cast<uint8_t>(sum + b[i]);
        b[rv] = static_cast<uint8_t>(0 - sum);
        return *this;
    }
};

std::vector<qvtl_vpd_name_value_t> list(const Image &img, uint8_t vendor, qvt_status_t *st)
{
    int count = 0;
    qvt_boolean_t oem = QVT_FALSE;
    *st = qvtl_vpd_get_size(img.b, &count, &oem, vendor);
    if (*st != QVT_STATUS_OK)
        return {};
    std::vector<qvtl_vpd_name_value_t> nv(static_cast<size_t>(count));
    *st = qvtl_vpd_populate_params(img.b, vendor, nv.data(), count);
    return nv;
}

TEST(Vpd, NamesByVendorCode)
{
    Image img("QV-7168 mezzanine");
    // Under vendor 0x20 the V3 text is split at its colon into name and value, while the SN text
    // stays whole.
    img.add("PN", "PN-1").add("EC", "B2").add("V3", "PW:abc").add("SN", "PW:MD:1");
    img.finish();
    qvt_status_t st;
    auto oem = list(img, 0x20, &st);
    ASSERT_EQ(st, QVT_STATUS_OK);
    ASSERT_EQ(oem.size(), 5u);
    EXPECT_STREQ(oem[0].name, "Product ID");
    EXPECT_STREQ(oem[0].value, "QV-7168 mezzanine");
    EXPECT_STREQ(oem[2].name, "EDC");
    EXPECT_STREQ(oem[3].name, "PW");
    EXPECT_STREQ(oem[3].value, "abc");
    EXPECT_STREQ(oem[4].name, "Serial Number");  // whole data, whatever it holds
    EXPECT_STREQ(oem[4].value, "PW:MD:1");

    auto maker = list(img, 0x08, &st);
    ASSERT_EQ(st, QVT_STATUS_OK);
    EXPECT_STREQ(maker[0].name, "Product Desc");
    EXPECT_STREQ(maker[2].name, "EC Level");
}

TEST(Vpd, ValidationOrder)
{
    Image good("x");
    good.add("PN", "1").finish();
    int count = 0;
    qvt_boolean_t oem = QVT_FALSE;
    EXPECT_EQ(qvtl_vpd_get_size(good.b, &count, &oem, 0x5A), QVT_STATUS_UNSUPP_VENDOR);
    EXPECT_EQ(qvtl_vpd_get_size(good.b, &count, &oem, 0xF8), QVT_STATUS_OK);
    EXPECT_EQ(oem, QVT_TRUE);
    // The product text and PN; V0 and RV are not counted.
    EXPECT_EQ(count, 2);

    Image sumWithNext = good;  // sums to 0 only with the byte after RV
    // The sum through RV is now -0x78, and the end tag 0x78 that follows brings it to 0.
    sumWithNext.b[sumWithNext.rv] = static_cast<uint8_t>(sumWithNext.b[sumWithNext.rv] - 0x78);
    EXPECT_EQ(qvtl_vpd_get_size(sumWithNext.b, &count, &oem, 0xF8), QVT_STATUS_OK);

    Image badSum = good;
    badSum.b[badSum.rv] ^= 0x01;
    EXPECT_EQ(qvtl_vpd_get_size(badSum.b, &count, &oem, 0xF8), QVT_STATUS_VPD_CHK_SUM_ERR);

    Image noRv("x");
    noRv.add("PN", "1");
    EXPECT_EQ(qvtl_vpd_get_size(noRv.b, &count, &oem, 0xF8), QVT_STATUS_CORR_VPD_DATA);

    Image badTag = good;
    badTag.b[0] = 0x83;
    // The tag went up by one, so the checksum goes down by one; the sum still holds and the tag is
    // the fault reported.
    badTag.b[badTag.rv] = static_cast<uint8_t>(badTag.b[badTag.rv] - 1);
    EXPECT_EQ(qvtl_vpd_get_size(badTag.b, &count, &oem, 0xF8), QVT_STATUS_LR_STR_TAG_ERR);
}

TEST(Vpd, ShortArrayStopsWithoutWriting)
{
    Image img("x");
    img.add("PN", "1").add("SN", "2").finish();
    qvtl_vpd_name_value_t nv[3];
    memset(nv, 0x5A, sizeof nv);
    // Three entries are needed but only two are offered, so the third keeps its fill.
    EXPECT_EQ(qvtl_vpd_populate_params(img.b, 0x08, nv, 2), QVT_STATUS_ENOMEM);
    EXPECT_STREQ(nv[1].name, "Part Number");
    EXPECT_EQ(static_cast<uint8_t>(nv[2].name[0]), 0x5A);
}

// Lengths that point past the image never take a walk outside it.
TEST(Vpd, WalksStayInsideTheImage)
{
    Image img("x");
    img.b[132] = 0xFF;
    img.b[133] = 0xFF;
    // Starts right after V0. Read as records, these bytes give lengths of 255, so a walk goes from
    // 153 to 411 and then to 669, beyond the 512 bytes.
    for (int i = 153; i < QVTL_VPD_IMAGE_SIZE; ++i)
        img.b[i] = 0xFF;
    int count = 0;
    qvt_boolean_t oem = QVT_FALSE;
    uint16_t pos = 0;
    int len = 0;
    EXPECT_FALSE(search_vpd_keyword("RV", img.b, &pos, &len));
    EXPECT_EQ(qvtl_vpd_get_size(img.b, &count, &oem, 0xF8), QVT_STATUS_CORR_VPD_DATA);
    qvtl_vpd_name_value_t nv[4];
    EXPECT_EQ(qvtl_vpd_populate_params(img.b, 0xF8, nv, 4), QVT_STATUS_OK);
}

}  // namespace
