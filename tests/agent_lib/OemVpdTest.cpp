// OEM VPD decoding over made-up adapter attributes: the fixed OEM layouts and
// the keyword form, with values as wide as their fields.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AgtLibAdapterAttr.h"
#include "FixedText.h"
#include "qvt_ids.h"
#include "qvtl_vpd.h"

namespace {

// Builds VPD images in memory, decodes them with get_oem_info and compares the resulting record
// field by field. Fixed layouts are placed by offset through attrWith, while the keyword form is
// written by putKeywordImage into an otherwise zeroed image. Many values fill their field to the
// last byte and so have no terminator, which is why results are read through this macro: it passes
// the field's size along. It needs a real array, as sizeof on a pointer would give the wrong
// width.
#define FIELD(f) agtFieldText((f), sizeof(f))

struct Placed {
    size_t offset;
    std::string text;  // written without a terminator
};

qvt_adapter_attr_t attrWith(uint8_t vendor, const std::vector<Placed> &fields)
{
    qvt_adapter_attr_t a;
    // Zeroing first means that every byte no field covers reads as empty. The copies below are not
    // bounds-checked, so offset plus length has to stay inside the data area.
    memset(&a, 0, sizeof a);
    a.vpd.version = 1;
    a.vpd.len = 255;
    a.vpd.vendor = vendor;
    for (const Placed &f : fields)
        memcpy(a.vpd.data + f.offset, f.text.data(), f.text.size());
    return a;
}

// A keyword image: identifier string, then VPD-R with the keywords.
void putKeywordImage(uint8_t *d, bool oemFirstKeyword)
{
    const std::string id = "QV-7168 16Gb mezzanine FC adapter";
    d[0] = 0x82;
    // The length is 33 here and fits the low byte; the high byte at d[2] keeps the zero from
    // attrWith, and the text starts after this three-byte header.
    d[1] = static_cast<uint8_t>(id.size());
    memcpy(d + 3, id.data(), id.size());
    // The read-only section sits at a fixed place, 3 + 128 = 131, however short the identifier is;
    // its own header takes three bytes, so keywords start at 134.
    d[131] = 0x90;
    size_t pos = 134;
    auto put = [&](const char *kw, const std::string &data) {
        d[pos] = static_cast<uint8_t>(kw[0]);
        d[pos + 1] = static_cast<uint8_t>(kw[1]);
        d[pos + 2] = static_cast<uint8_t>(data.size());
        memcpy(d + pos + 3, data.data(), data.size());
        pos += 3 + data.size();
    };
    // Both variants are 16 bytes long, so only the content of the first keyword differs and the
    // later offsets stay the same.
    put("V0", oemFirstKeyword ? std::string("QVT-OEM-VPD-0001") : std::string(16, '\0'));
    put("PN", "KW7168-PN-ABCDEF");          // 16 characters: the whole field
    put("SN", "KW0000000000000000000505");  // 24 characters: the whole field
    put("RV", std::string(4, '\0'));
    // The keywords take 19 + 19 + 27 + 7 = 72 bytes with their three-byte headers, so the length
    // bytes become 72 and 0 and the end tag lands at 206.
    const size_t len = pos - 134;
    d[132] = static_cast<uint8_t>(len);
    d[133] = static_cast<uint8_t>(len >> 8);
    d[pos] = 0x78;  // end tag
    // The checksum comes last because it depends on the bytes written before it.
    qvtl_vpd_update_checksum(d);
}

TEST(OemVpd, FixedLayoutsKeepValuesAsWideAsTheirFields)
{
    // Neighbouring values touch: in the ZEL row the part number fills bytes 80 to 95 and the next
    // value starts at 96, so a decoder that looked for a terminator would run into it.
    struct Case {
        const char *what;
        uint8_t vendor;
        std::vector<Placed> fields;
        int oemId;
        const char *name;
        const char *summary;
        const char *partNumber;
        const char *sn;
        const char *extra;  // ecl, mdc or edc by layout
    } cases[] = {
        {"ZEL",
         1,
         {{0, "QV-7162 16Gb FC HBA (ZEL)"},
          {80, "ZEL7162-P04-ABCD"},
          {96, "ECL-B-0000000001"},
          {112, "FRU-7162-0000001"},
          {128, "ZEL000000000000000000404"}},
         1,
         "ZEL",
         "ZEL - PN:ZEL7162-P04-ABCD, FRU:FRU-7162-0000001, SN:ZEL000000000000000000404\n",
         "ZEL7162-P04-ABCD",
         "ZEL000000000000000000404",
         "ECL-B-0000000001"},
        {"TOVIK",
         2,
         {{0, "QV-7108 mezzanine CNA"},
          {64, "TVK7108-P03-ABCD"},
          {80, "EDC-7108"},
          {96, "TVK0000000000303"},
          {112, "misc-03"},
          {128, "MDC-0003"}},
         2,
         "TOVIK",
         "TOVIK - PN:TVK7108-P03-ABCD, SN:TVK0000000000303\n",
         "TVK7108-P03-ABCD",
         "TVK0000000000303",
         "MDC-0003"},
        {"ORVA",
         3,
         {{0, "QV-7162 (ORVA)"},
          {64, "ORV7162-P01-ABCD"},
          {80, "EDC-7162-0000001"},
          {96, "ORVA0000000000000000000000000101"}},
         6,
         "ORVA",
         "ORVA - PN:ORV7162-P01-ABCD, SN:ORVA0000000000000000000000000101\n",
         "ORV7162-P01-ABCD",
         "ORVA00000000000000000000",
         "EDC-7162-0000001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        qvt_adapter_attr_t a = attrWith(c.vendor, c.fields);
        hbaOemInfo_t oem;
        memset(&oem, 0, sizeof oem);
        ASSERT_TRUE(get_oem_info(&a, &oem));
        // The id is not simply the vendor byte: vendor 3 gives 6, and the keyword form below turns
        // 8 into 7.
        EXPECT_EQ(oem.oemId, c.oemId);
        EXPECT_EQ(FIELD(oem.oemName), c.name);
        EXPECT_EQ(FIELD(oem.oemInfo), c.summary);
        EXPECT_EQ(FIELD(oem.partNumber), c.partNumber);
        // The ORVA serial number is wider than this field, so only its first 24 characters arrive
        // here, while the summary line carries it whole.
        EXPECT_EQ(FIELD(oem.sn), c.sn);
        const std::string extra = c.vendor == 1   ? FIELD(oem.ecl)
                                  : c.vendor == 2 ? FIELD(oem.mdc)
                                                  : FIELD(oem.edc);
        EXPECT_EQ(extra, c.extra);
    }
}

TEST(OemVpd, KeywordFormNamesMakerOrOemVpdByTheFirstKeyword)
{
    struct Case {
        bool oemFirstKeyword;
        const char *name;
    } cases[] = {{true, "OEM VPD"}, {false, "Calvora VPD"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qvt_adapter_attr_t a = attrWith(8, {});
        putKeywordImage(a.vpd.data, c.oemFirstKeyword);
        hbaOemInfo_t oem;
        memset(&oem, 0, sizeof oem);
        ASSERT_TRUE(get_oem_info(&a, &oem));
        EXPECT_EQ(oem.oemId, 7);
        EXPECT_EQ(FIELD(oem.oemName), c.name);
        EXPECT_EQ(FIELD(oem.description), "QV-7168 16Gb mezzanine FC adapter");
        EXPECT_EQ(FIELD(oem.partNumber), "KW7168-PN-ABCDEF");
        EXPECT_EQ(FIELD(oem.sn), "KW0000000000000000000505");
    }
}

}  // namespace
