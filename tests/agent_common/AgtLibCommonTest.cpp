// Text forms of WWNs, MACs, FC ids, LUNs and PCI functions: validators as one
// table of cases, conversions with their bounds, parsers with bad input.
#include "AgtLibCommon.h"
#include "AgtLibLog.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the library's conversions between text and raw values at the points where they are
// easiest to get wrong. One table drives the validators through a common adapter, and the other
// tests call the converters directly and compare text or bytes. Raw values are built and read back
// with memcpy, so expectations describe bytes in memory and hold on either host byte order. Output
// buffers and parse targets are often pre-filled with a marker, which makes a byte the library
// left alone, or wrote by mistake, show up. The log callback is process-wide, so the test that
// registers one also removes it.
enum Validator {
    HEX0,
    HEX16,
    WWN,
    MAC,
    PCIFN
};

// The text is a std::string rather than a char pointer so that a case can contain a NUL byte and
// still keep its full length.
struct ValidatorCase {
    Validator which;
    std::string text;
    bool valid;
};

// Brings two result conventions together: the hex, WWN and MAC validators report success as 0,
// while validatePciFn returns true for a valid text. Comparing all of them in the same way would
// invert the PCI rows.
bool runValidator(const ValidatorCase &c)
{
    switch (c.which) {
    case HEX0:
        return validateHexString(c.text, 0) == 0;
    case HEX16:
        return validateHexString(c.text, 16) == 0;
    case WWN:
        return validateWWN(c.text) == 0;
    case MAC:
        return validateMAC(c.text) == 0;
    case PCIFN:
        return validatePciFn(c.text);
    }
    // Reached only when the value matches no enumerator, since every case above returns.
    return false;
}

TEST(AgtLibCommon, ValidatorTable)
{
    // Rows with an explicit length hold a NUL that a plain literal would lose. The "12\0" "4"
    // literal is split because \04 would be read as one octal escape. For WWNs both the length and
    // the digit count matter: 16 digits plus 7 colons make 23 and pass, 17 digits plus 6 colons
    // also make 23 and fail.
    const ValidatorCase cases[] = {
        {HEX0, "", true},
        {HEX0, "0123456789abcdefABCDEF", true},
        {HEX0, "12g4", false},
        {HEX0,
         std::string("12\0"
                     "4",
                     4),
         false},
        {HEX16, "0123456789abcdef", true},
        {HEX16, "0123456789abcde", false},

        {WWN, "10:00:00:05:1e:0f:a1:b2", true},
        {WWN, "10:00:00:05:1E:0F:A1:B2", true},
        {WWN, "100000051e0fa1b2:::::::", true},  // colons may stand anywhere
        {WWN, "10-00-00-05-1e-0f-a1-b2", false},
        {WWN, "10.00.00.05.1e.0f.a1.b2", false},
        {WWN, "10:00:00:05:1e:0f:a1", false},
        {WWN, "10:00:00:05:1e:0f:a1:b2:", false},
        {WWN, "10:00:00:05:1e:0f:a1:b", false},
        {WWN, "10:00:00:05:1e:0g:a1:b2", false},
        {WWN, "10:00:00:05:1e:0f:a1: 2", false},
        {WWN, "1000000051e0fa1b2::::::", false},  // 23 long but 17 digits
        {WWN, std::string("10:00:00:05:1e:0f:a1:b\0", 23), false},
        {WWN, "", false},

        {MAC, "00:05:1E:AA:BB:CC", true},
        {MAC, "00:05:1e:aa:bb:cc", true},
        {MAC, "00051EAABBCC", false},
        {MAC, "00-05-1E-AA-BB-CC", false},
        {MAC, "00:05:1E:AA:BB:C", false},
        {MAC, "00:05:1E:AA:BB:CC:", false},
        {MAC, "00:05:1E:AA:BB:CG", false},
        {MAC, "10:00:00:05:1e:0f:a1:b2", false},

        {PCIFN, "1/0/2", true},
        {PCIFN, "0/0/0", true},
        {PCIFN, "-1/0/2", true},
        {PCIFN, "123/4567/890123", true},  // 15 characters
        {PCIFN, "2147483647/0/0", true},
        {PCIFN, "01/0/2", false},
        {PCIFN, "1/0/2 ", false},
        {PCIFN, " 1/0/2", false},
        {PCIFN, "+1/0/2", false},
        {PCIFN, "-0/0/2", false},
        {PCIFN, "1/0", false},
        {PCIFN, "1/0/", false},
        {PCIFN, "1-0-2", false},
        {PCIFN, "1/0/2/3", false},
        {PCIFN, "", false},
        {PCIFN, "1234/5678/901234", false},  // 16 characters
        {PCIFN, "2147483648/0/0", false},    // out of int range
        {PCIFN, "1/0/4294967298", false},    // would wrap to 2
        {PCIFN, "-2147483649/0/1", false},
        {PCIFN, "99999999999999999999/0/1", false},
        {PCIFN, std::string("1/0/2\0", 6), false},
    };
    for (const ValidatorCase &c : cases) {
        // The trace shows the validator as its enumerator number, so a WWN row appears as 2.
        SCOPED_TRACE("validator " + std::to_string(c.which) + " text '" + c.text + "'");
        EXPECT_EQ(runValidator(c), c.valid);
    }
}

// The result is the last of the three fields, and -1 stands for a text that is refused. The last
// case matters because 4294967298 is 2^32 + 2: cut to 32 bits it would pass for function 2.
TEST(AgtLibCommon, GetPciFn)
{
    EXPECT_EQ(getPciFn("1/0/2"), 2);
    EXPECT_EQ(getPciFn("3/1/17"), 17);
    EXPECT_EQ(getPciFn("1-0-2"), -1);
    EXPECT_EQ(getPciFn("01/0/2"), -1);
    EXPECT_EQ(getPciFn("1/0/4294967298"), -1);
}

// Global because the callback signature has no context argument through which a test could hand in
// its own container.
std::vector<std::pair<int, std::string>> gLog;

// Drops the file and line, so the expected entries do not depend on where in the library a message
// is raised.
void record(int level, const char *, int, const char *msg)
{
    gLog.emplace_back(level, msg);
}

// Each of the four calls must log exactly one message, in call order. The third text has the full
// 23 characters, so it gets past the length check and fails on its digits, which yields the hex
// message instead of the WWN one.
TEST(AgtLibCommon, ValidatorsLogTheirReasonAtErrorLevel)
{
    // The list outlives a test run, so entries from a repeated run in the same process would
    // otherwise be counted.
    gLog.clear();
    registerLogMsgCb(record);
    validateWWN("10:00");
    validateMAC("00:05");
    validateWWN("10:00:00:05:1e:0f:a1:zz");
    validateHexString("abc", 4);
    // Removed before the comparison so that later tests in this process do not keep adding to the
    // list.
    registerLogMsgCb(nullptr);
    const std::vector<std::pair<int, std::string>> expected = {
        {4, "Error: Given WWN length is not 23"},
        {4, "Error: Given MAC length is not 17"},
        {4, "hexString is not a valid hex value."},
        {4, "length of hexString is not matching with required length."},
    };
    EXPECT_EQ(gLog, expected);
}

// The size passed to these functions counts the terminator, so a text is cut to size - 1
// characters.
TEST(AgtLibCommon, WwnAndMacTextsAreCutAndTerminated)
{
    const uint8_t wwnBytes[8] = {0x10, 0x00, 0x00, 0x05, 0x1e, 0x0f, 0xa1, 0xb2};
    char buf[32];
    wwn_to_str(wwnBytes, buf, sizeof buf);
    EXPECT_STREQ(buf, "10:00:00:05:1E:0F:A1:B2");

    wwn_t wwn;
    // Copying the bytes puts 0x10 first in memory on any host, which an integer literal would not.
    std::memcpy(&wwn, wwnBytes, sizeof wwn);
    std::memset(buf, 'Z', sizeof buf);
    // Size 10 leaves room for nine characters and the terminator at buf[9], so buf[10] must still
    // hold the marker.
    wwn_to_str(wwn, buf, 10);
    EXPECT_STREQ(buf, "10:00:00:");
    EXPECT_EQ(buf[10], 'Z') << "nothing written past the given size";

    std::memset(buf, 'Z', sizeof buf);
    // With size 0 there is no room even for a terminator, so the first byte must stay untouched.
    wwn_to_str(wwn, buf, 0);
    EXPECT_EQ(buf[0], 'Z');
    wwn_to_str(wwn, nullptr, 24);  // no crash

    HBA_WWN hba;
    std::memcpy(hba.wwn, wwnBytes, 8);
    EXPECT_EQ(hba_wwn_to_std_str(hba), "10:00:00:05:1E:0F:A1:B2");

    mac_t mac = {{0x00, 0x05, 0x1e, 0xaa, 0xbb, 0xcc}};
    mac_to_str(mac, buf, sizeof buf);
    EXPECT_STREQ(buf, "00:05:1E:AA:BB:CC");
    // The buffer still holds the full MAC, so reading back just "00" shows that a new terminator
    // was written at buf[2].
    mac_to_str(mac, buf, 3);
    EXPECT_STREQ(buf, "00");
}

// Starts from 0xEE in all eight bytes, so a zero in the result was written by the parser and not
// left over.
Bytes parsedWwn(const char *text)
{
    Bytes out(8, 0xEE);
    get_raw_wwn_from_str(text, out.data());
    return out;
}

// Fields are separated by colons, and parsing ends at the first character that is neither a digit
// nor a colon. What was read before stays and the rest becomes zero: "11:zz:22" gives 0x11 and
// seven zeros, the 22 being ignored.
TEST(AgtLibCommon, WwnParser)
{
    EXPECT_EQ(parsedWwn("10:00:00:05:1e:0f:A1:B2"), (Bytes{0x10, 0, 0, 5, 0x1e, 0x0f, 0xa1, 0xb2}));
    EXPECT_EQ(parsedWwn(""), Bytes(8, 0));
    EXPECT_EQ(parsedWwn(nullptr), Bytes(8, 0));
    EXPECT_EQ(parsedWwn("aa:bb:cc"), (Bytes{0xaa, 0xbb, 0xcc, 0, 0, 0, 0, 0}));
    EXPECT_EQ(parsedWwn("11:zz:22"), (Bytes{0x11, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(parsedWwn("11-22"), (Bytes{0x11, 0, 0, 0, 0, 0, 0, 0}));
    // A field of any length keeps its low byte; a huge one cannot overflow.
    EXPECT_EQ(parsedWwn("1ff:ffffffffffffffffffffffffffff02:3"),
              (Bytes{0xff, 0x02, 0x03, 0, 0, 0, 0, 0}));

    wwn_t wwn = 1;
    // A round trip through the integer form: lower-case input comes back in upper case with its
    // byte order intact.
    get_qvtl_wwn_from_str("10:00:00:05:1e:0f:a1:b2", &wwn);
    char buf[24];
    wwn_to_str(wwn, buf, sizeof buf);
    EXPECT_STREQ(buf, "10:00:00:05:1E:0F:A1:B2");
}

// Lays the four bytes out in memory order, so the integer's numeric value differs between hosts
// while the text expected from it does not.
uint32_t fcidField(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    const uint8_t bytes[4] = {b0, b1, b2, b3};
    uint32_t v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

// The first three bytes in memory form the id and the fourth is ignored, as the 0x99 case shows.
// The second argument of fcid_to_str_port matters only for a zero id, where 1 selects "Loopback"
// over "--".
TEST(AgtLibCommon, FcIdTexts)
{
    EXPECT_EQ(fcid_to_str(fcidField(0x01, 0x02, 0x03, 0x00)), "010203");
    EXPECT_EQ(fcid_to_str(fcidField(0xab, 0xcd, 0xef, 0x99)), "ABCDEF");
    EXPECT_EQ(fcid_to_str(0), "--");
    EXPECT_EQ(fcid_to_str_port(0, 1), "Loopback");
    EXPECT_EQ(fcid_to_str_port(0, 0), "--");
    EXPECT_EQ(fcid_to_str_port(fcidField(0x01, 0x02, 0x03, 0x00), 1), "010203");
}

TEST(AgtLibCommon, LunTexts)
{
    const uint8_t bytes[8] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    uint64_t lun;
    std::memcpy(&lun, bytes, sizeof lun);
    // Exactly enough for 16 digits, 3 hyphens and the terminator.
    char buf[20];
    convertLunToString(lun, buf, sizeof buf);
    EXPECT_STREQ(buf, "0001-0000-0000-0000");

    uint64_t back = ~0ull;
    // Here the length is that of the text without its terminator; the calls below pass 0 and still
    // have the whole text parsed.
    convertStringToLun(buf, 19, &back);
    EXPECT_EQ(back, lun);

    const uint8_t mixed[8] = {0xab, 0xcd, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc};
    std::memcpy(&lun, mixed, sizeof lun);
    convertLunToString(lun, buf, sizeof buf);
    EXPECT_STREQ(buf, "abcd-1234-5678-9abc");
    // Parsing accepts upper case although the formatter writes lower case.
    convertStringToLun("ABCD-1234-5678-9ABC", 0, &back);
    EXPECT_EQ(back, lun);

    convertLunToString(lun, buf, 5);
    EXPECT_STREQ(buf, "abcd");
    convertLunToString(lun, nullptr, 20);  // no crash

    // All ones beforehand, so the zeros expected after the short text prove that the missing bytes
    // were cleared.
    back = ~0ull;
    convertStringToLun("0001-00", 0, &back);
    uint8_t got[8];
    std::memcpy(got, &back, 8);
    EXPECT_EQ(Bytes(got, got + 8), (Bytes{0, 1, 0, 0, 0, 0, 0, 0}));

    back = ~0ull;
    convertStringToLun("zz", 0, &back);
    EXPECT_EQ(back, 0u) << "all 8 bytes are written";
    // Neither null call has an expectation; returning from them is the check.
    convertStringToLun(nullptr, 0, &back);
    convertStringToLun("0001-0000-0000-0000", 0, nullptr);
}

TEST(AgtLibCommon, HexStringOf64Bits)
{
    const uint8_t bytes[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    char buf[17];
    get_hexString_from_64bit(bytes, buf, sizeof buf);
    EXPECT_STREQ(buf, "0123456789ABCDEF");

    uint8_t back[8];
    get_64bit_from_hexString("0123456789abcdef", back);
    EXPECT_EQ(Bytes(back, back + 8), Bytes(bytes, bytes + 8));
    // The array still holds the previous full value, so the six trailing zeros must come from this
    // call.
    get_64bit_from_hexString("0123", back);
    EXPECT_EQ(Bytes(back, back + 8), (Bytes{0x01, 0x23, 0, 0, 0, 0, 0, 0}));
}

TEST(AgtLibCommon, NumberTextsAndSmallHelpers)
{
    // The extreme values catch a conversion through a narrower type or one of the wrong
    // signedness.
    EXPECT_EQ(uint32_to_str(UINT32_MAX), "4294967295");
    EXPECT_EQ(uint64_to_str(UINT64_MAX), "18446744073709551615");
    EXPECT_EQ(int64_to_str(-1), "-1");
    EXPECT_EQ(ctr64_to_str(INT64_MIN), "-9223372036854775808");

    std::string s = "::";
    EraseChar(s, ':');
    EXPECT_EQ(s, "");
    s = "a:b::c";
    EraseChar(s, ':');
    EXPECT_EQ(s, "abc");

    EXPECT_EQ(getSpeedValueFromEnum(QVT_PORT_SPEED_UNKNOWN), 99999);
    EXPECT_EQ(getSpeedValueFromEnum(QVT_PORT_SPEED_AUTO), 0);
    EXPECT_EQ(getSpeedValueFromEnum(QVT_PORT_SPEED_16GBPS), 16);
    EXPECT_EQ(getSpeedValueFromEnum(QVT_PORT_SPEED_8GBPS), 8);

    HBA_WWN dummy;
    // Only the low byte of the number is used: 0x1234 puts 0x34 first, followed by the fixed bytes
    // 1 to 7.
    fillDummyWwn(&dummy, 0x1234);
    EXPECT_EQ(Bytes(dummy.wwn, dummy.wwn + 8), (Bytes{0x34, 1, 2, 3, 4, 5, 6, 7}));

    struct stat st;
    EXPECT_FALSE(agtGetFileStat(nullptr, &st));
    EXPECT_FALSE(agtGetFileStat(".", nullptr));
    EXPECT_TRUE(agtGetFileStat(".", &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_FALSE(agtGetFileStat("./no-such-file-here", &st));
}

}  // namespace

// The console-less printers write to standard output only.
TEST(AgtLibPrinters, WwnAndHexGroups)
{
    const uint8_t wwn[8] = {0x20, 0x00, 0x0A, 0x7E, 0x51, 0x00, 0x01, 0xFF};
    testing::internal::CaptureStdout();
    PrintWWN(wwn);
    // Prints four bytes in groups of two with a space after each group, including the last.
    // PrintWWN adds neither colons nor a line end, so the two outputs run together in the expected
    // text.
    PrintHexString(wwn, 4, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "20000A7E510001FF2000 0A7E ");
}
