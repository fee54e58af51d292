// Decoding of the transceiver image (SFF-8472 pages A0h and A2h) into the
// optics texts: monitoring values by both calibrations and the
// identification texts, cut to their fields.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "AgtLibCommon.h"
#include "AgtLibDiag.h"

namespace {

// A zeroed transceiver image that a case fills byte by byte. Both pages lie in one sfp_mem_t: page
// A0h from byte 0, page A2h from byte 96, so a2()[96] is image byte 192. Offsets in the cases can
// therefore be the page offsets of SFF-8472. Words are stored high byte first whatever the host's
// order: a2u16(96, 0x1980) puts 0x19 at 96 and 0x80 at 97.
struct Image {
    sfp_mem_t sfp = {};
    uint8_t *a0() { return reinterpret_cast<uint8_t *>(&sfp); }
    uint8_t *a2() { return a0() + 96; }
    void a2u16(unsigned n, uint16_t v)
    {
        a2()[n] = static_cast<uint8_t>(v >> 8);
        a2()[n + 1] = static_cast<uint8_t>(v);
    }
};

struct Pom {
    std::string temperature, voltage, current, tx, rx, alarm;
};

Pom decodePom(Image &img, int *rc)
{
    hbaOpticsCurrentPOMInfo_t info;
    // The fill makes a text that the decoder leaves unwritten show up as a run of 'x' instead of
    // passing for an empty one.
    memset(&info, 'x', sizeof info);
    *rc = agtDecodePom(img.sfp, &info);
    // After a refusal the fields may still be all 'x' without a terminator, so no string is built
    // from them.
    if (*rc != 0)
        return Pom();
    return {info.temperature, info.voltage, info.current,
            info.txpower,     info.rxpower, info.alarmWarn};
}

TEST(DiagOptics, MonitoringValues)
{
    struct Case {
        const char *name;
        std::function<void(Image &)> fill;
        int rc;
        Pom pom;
    } cases[] = {
        {"internally calibrated",
         [](Image &i) {
             // 0x60 is the monitoring bit 0x40 with the internal calibration bit 0x20. The raw
             // words then convert directly: 0x1980 / 256 = 25.5 degrees, 33000 * 100 uV = 3.3 V
             // and 3250 * 2 uA = 6.5 mA.
             i.a0()[92] = 0x60;
             i.a2u16(96, 0x1980);
             i.a2u16(98, 33000);
             i.a2u16(100, 3250);
             // Power counts in 0.1 uW and the text keeps whole microwatts: 5005 gives 0.500000 mW,
             // not 0.500500, and 4321 gives 0.432000.
             i.a2u16(102, 5005);
             i.a2u16(104, 4321);
         },
         0,
         {"25.500000", "3.300000", "6.500000", "0.500000", "0.432000", "00000000\n"}},
        {"negative temperature and the flags",
         [](Image &i) {
             i.a0()[92] = 0x60;
             // The temperature is signed: 0xFF80 is -128, and -128 / 256 = -0.5.
             i.a2u16(96, 0xFF80);
             // Byte 112 makes the first two digits of the flags text and byte 117 the last two,
             // hence 80000040.
             i.a2()[112] = 0x80;
             i.a2()[117] = 0x40;
         },
         0,
         {"-0.500000", "0.000000", "0.000000", "0.000000", "0.000000", "80000040\n"}},
        {"externally calibrated",
         [](Image &i) {
             i.a0()[92] = 0x50;
             // Slopes are 8.8 fixed point, so 0x0100 is 1.0. With the offsets left at 0 the
             // calibrated values equal the raw ones, and the texts match those of the first case.
             for (unsigned slope : {76u, 80u, 84u, 88u})
                 i.a2u16(slope, 0x0100);
             // The receive power uses float coefficients instead of a slope. The upper half 0x3F80
             // with a zero lower half is 1.0f, and the other coefficients stay 0.
             i.a2u16(68, 0x3F80);  // Rx_PWR(1) = 1.0
             i.a2u16(96, 0x1980);
             i.a2u16(98, 33000);
             i.a2u16(100, 3250);
             i.a2u16(102, 5000);
             i.a2u16(104, 4320);
         },
         0,
         {"25.500000", "3.300000", "6.500000", "0.500000", "0.432000", "00000000\n"}},
        {"monitoring without calibration",
         [](Image &i) {
             // With neither calibration bit set the call still succeeds: the five values become
             // empty texts, while the flags are decoded as usual.
             i.a0()[92] = 0x40;
             i.a2()[113] = 0x01;
         },
         0,
         {"", "", "", "", "", "00010000\n"}},
        {"no monitoring", [](Image &i) { i.a0()[92] = 0x30; }, 1, {}},
    };
    for (const Case &c : cases) {
        Image img;
        c.fill(img);
        int rc = -1;
        Pom pom = decodePom(img, &rc);
        EXPECT_EQ(c.rc, rc) << c.name;
        EXPECT_EQ(c.pom.temperature, pom.temperature) << c.name;
        EXPECT_EQ(c.pom.voltage, pom.voltage) << c.name;
        EXPECT_EQ(c.pom.current, pom.current) << c.name;
        EXPECT_EQ(c.pom.tx, pom.tx) << c.name;
        EXPECT_EQ(c.pom.rx, pom.rx) << c.name;
        EXPECT_EQ(c.pom.alarm, pom.alarm) << c.name;
    }
}

TEST(DiagOptics, IdentificationTexts)
{
    struct Case {
        std::function<void(Image &)> fill;
        std::function<std::string(const hbaOpticsSFPInfo_t &)> field;
        // Transceiver texts begin with bytes 3 to 10 in hex, byte 10 first: byte 9 = 0x0C gives
        // 000c..., and byte 6 = 0x01 lands in the fifth pair.
        std::string expected;
    } cases[] = {
        {[](Image &i) { i.a0()[0] = 3; }, [](const hbaOpticsSFPInfo_t &s) { return s.identifier; },
         "SFP"},
        {[](Image &i) { i.a0()[0] = 0x0D; },
         [](const hbaOpticsSFPInfo_t &s) { return s.identifier; }, "UNKNOWN"},
        {[](Image &i) { i.a0()[2] = 0x21; },
         [](const hbaOpticsSFPInfo_t &s) { return s.connector; }, "Cu pigtail"},
        {[](Image &i) { i.a0()[2] = 0x80; },
         [](const hbaOpticsSFPInfo_t &s) { return s.connector; }, "Vendor specific"},
        {[](Image &i) { i.a0()[2] = 0x0D; },
         [](const hbaOpticsSFPInfo_t &s) { return s.connector; }, "Unallocated"},
        {[](Image &i) { i.a0()[10] = 0x54; }, [](const hbaOpticsSFPInfo_t &s) { return s.speed; },
         "200,400,800_MB/s "},
        {[](Image &i) {
             // Byte 10 holds the speed bits and byte 3 the 10G compliance bits. The compliance
             // names come first in the text, directly followed by the speeds.
             i.a0()[10] = 0x01;
             i.a0()[3] = 0x10;
         },
         [](const hbaOpticsSFPInfo_t &s) { return s.speed; }, "10G_BASE-SR100_MB/s "},
        {[](Image &i) { i.a0()[10] = 0x03; }, [](const hbaOpticsSFPInfo_t &s) { return s.speed; },
         "100,_MB/s "},
        // Many compliance bits: the text is cut to the 28-byte field.
        {[](Image &i) {
             // The two names and the first speed take 11 + 1 + 11 + 1 + 3 = 27 characters, which
             // with the terminator fills the 28 bytes; 400 and 800 no longer fit.
             i.a0()[10] = 0x54;
             i.a0()[3] = 0x30;
         },
         [](const hbaOpticsSFPInfo_t &s) { return std::string(s.speed, strnlen(s.speed, 28)); },
         "10G_BASE-SR,10G_BASE-LR,200"},
        {[](Image &i) { i.a0()[9] = 0x0C; },
         [](const hbaOpticsSFPInfo_t &s) { return s.transceiver; },
         "000c000000000000        _MB/s M5,M6,"},
        {[](Image &i) { i.a0()[6] = 0x01; },
         [](const hbaOpticsSFPInfo_t &s) { return s.transceiver; },
         "0000000001000000        _MB/s ,1000BASE-SX"},
        {[](Image &i) { i.a0()[7] = 0x04; },
         [](const hbaOpticsSFPInfo_t &s) { return s.transceiver; },
         "0000000400000000        _MB/s ,SA"},
        {[](Image &i) { i.a0()[65] = 0x1A; }, [](const hbaOpticsSFPInfo_t &s) { return s.options; },
         "001a  Rx_LOS TX_FAULT TX_DISABLE "},
        {[](Image &i) {
             // The text is in hexadecimal: 850 is 0x0352, which reads 352.
             i.a0()[60] = 850 >> 8;
             i.a0()[61] = 850 & 0xff;
         },
         [](const hbaOpticsSFPInfo_t &s) { return s.wavelength; }, "352"},
        {[](Image &i) {
             i.a0()[37] = 0x0A;
             i.a0()[38] = 0x7E;
             i.a0()[39] = 0x51;
         },
         [](const hbaOpticsSFPInfo_t &s) { return s.vendorOui; }, "0a:7e:51"},
        {[](Image &i) { memset(i.a0() + 20, 'V', 16); },
         [](const hbaOpticsSFPInfo_t &s) { return s.vendorName; }, std::string(16, 'V')},
    };
    for (const Case &c : cases) {
        Image img;
        c.fill(img);
        hbaOpticsSFPInfo_t info = {};
        agtDecodeSfp(img.sfp, &info);
        EXPECT_EQ(c.expected, c.field(info)) << c.expected;
    }
}

TEST(DiagOptics, HexTextsAndWwns)
{
    EXPECT_EQ(0xA5A5A5A5u, convert_from_hex_string<uint32_t>("A5A5A5A5"));
    EXPECT_EQ(31u, convert_from_hex_string<uint32_t>("0x1f"));
    // A text without hex digits gives 0, so a caller cannot tell it from a real zero.
    EXPECT_EQ(0u, convert_from_hex_string<uint32_t>("zz"));
    std::string wwn = "20:00:0A:7E:51:00:01:01";
    // The conversion also strips the colons from the caller's string, which the next check relies
    // on.
    EXPECT_EQ(0x20000A7E51000101ull, wwn_string_to_uint64(wwn));
    EXPECT_EQ("20000A7E51000101", wwn);
    // Two adjacent colons catch an erase loop that steps over the character moving into the freed
    // place.
    std::string colons = "::";
    EraseChar(colons, ':');
    EXPECT_EQ("", colons);
}

}  // namespace
