/*
 * Converts between the raw bytes of WWNs, MACs, LUNs, FC ids and PCI functions and their text, and
 * checks such text. Formatters write into a caller's buffer, cut to its size, or return a
 * std::string. Parsers are built on small scanners that return the position after a field, or null
 * when it does not scan, so a parser chains them and stops at the first null. Most parsers keep
 * the bytes read before a fault and report nothing, so strict checking is left to the validate
 * functions and agtIsLunText. There is no shared state.
 */
#include "AgtLibCommon.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "AgtLibLog.h"

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The caller must have checked the character with isHexDigit; anything that is not a digit or a
// lower-case letter is taken as 'A' to 'F'.
unsigned hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Stops at the terminating NUL too, since that is not a blank, so it cannot run past the string.
const char *skipBlanks(const char *p)
{
    while (isBlank(*p))
        p++;
    return p;
}

// Skips what scanf takes before a number: leading blanks and an optional
// sign. Returns the position after them; *negative tells whether the sign
// was '-'.
const char *skipBlanksAndSign(const char *p, bool *negative)
{
    p = skipBlanks(p);
    *negative = (*p == '-');
    if (*p == '+' || *p == '-')
        p++;
    return p;
}

// Scans one hex field as scanf's "%X" does (leading blanks, an optional sign,
// an optional 0x, then digits of any length) and keeps the low byte of its
// value. Returns the position after the field, or null when no digit came.
const char *scanHexLowByte(const char *p, uint8_t *out)
{
    bool negative = false;
    p = skipBlanksAndSign(p, &negative);
    // The prefix is skipped only when a hex digit follows it. A bare "0x" therefore reads as the
    // digit 0 and the scan stops at the 'x'.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && isHexDigit(p[2]))
        p += 2;
    if (!isHexDigit(*p))
        return nullptr;
    // Masking after each digit keeps the value from overflowing however long the field is: "1FF"
    // goes 01, 1F, FF. A minus sign then takes the two's complement of the byte, so "-1" gives FF.
    unsigned low = 0;
    for (; isHexDigit(*p); p++)
        low = ((low << 4) | hexValue(*p)) & 0xFFu;
    *out = static_cast<uint8_t>(negative ? (0x100u - low) & 0xFFu : low);
    return p;
}

// Scans one "%02x" field: leading blanks, then one or two hex digits.
// Returns the position after it, or null when no digit came.
const char *scanHexPair(const char *p, uint8_t *out)
{
    p = skipBlanks(p);
    if (!isHexDigit(*p))
        return nullptr;
    unsigned v = hexValue(*p++);
    if (isHexDigit(*p))
        v = (v << 4) | hexValue(*p++);
    *out = static_cast<uint8_t>(v);
    return p;
}

// Scans one "%d" field (leading blanks, optional sign, digits) into an int.
// Returns the position after it, or null when no digit came or the value does
// not fit an int.
const char *scanInt(const char *p, int *out)
{
    bool negative = false;
    p = skipBlanksAndSign(p, &negative);
    if (*p < '0' || *p > '9')
        return nullptr;
    long long v = 0;
    // The magnitude is gathered as a positive number, and a negative int reaches one further than
    // a positive one: 2147483648 against 2147483647. Testing after each digit also keeps v far
    // from the end of long long.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + (*p - '0');
        if (v > limit)
            return nullptr;
    }
    *out = static_cast<int>(negative ? -v : v);
    return p;
}

// Scans "%d/%d/%d". Returns false unless all three numbers scanned.
bool scanPciFn(const char *text, int nums[3])
{
    const char *p = text;
    for (int i = 0; i < 3; i++) {
        if (i > 0) {
            if (*p != '/')
                return false;
            p++;
        }
        p = scanInt(p, &nums[i]);
        if (p == nullptr)
            return false;
    }
    return true;
}

bool bufferUsable(const char *buf, long long size)
{
    return buf != nullptr && size > 0;
}

// fmt must hold exactly one conversion, for an unsigned long long.
std::string formatted(const char *fmt, unsigned long long v)
{
    char buf[128];
    snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

}  // namespace

// The full text is 23 characters, so the buffer needs 24 bytes; a smaller one gets a cut but
// terminated text, and a null WWN gives an empty one.
void wwn_to_str(const uint8_t *w, char *buf, int size)
{
    if (!bufferUsable(buf, size))
        return;
    if (w == nullptr) {
        buf[0] = '\0';
        return;
    }
    snprintf(buf, size, "%02X:%02X:%02X:%02X:%02X:%02X:%02X:%02X", w[0], w[1], w[2], w[3], w[4],
             w[5], w[6], w[7]);
}

void wwn_to_str(const wwn_t &wwn, char *buf, int size)
{
    wwn_to_str(reinterpret_cast<const uint8_t *>(&wwn), buf, size);
}

std::string hba_wwn_to_std_str(HBA_WWN wwn)
{
    char buf[24];
    wwn_to_str(wwn.wwn, buf, sizeof buf);
    return buf;
}

void mac_to_str(const uint8_t *m, char *buf, int size)
{
    if (!bufferUsable(buf, size))
        return;
    if (m == nullptr) {
        buf[0] = '\0';
        return;
    }
    snprintf(buf, size, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
}

void mac_to_str(const mac_t &mac, char *buf, int size)
{
    mac_to_str(mac.mac, buf, size);
}

// Prints the first three bytes as they lie in memory, so the value must be kept in network byte
// order. On a little-endian host 0x00030201 lies as 01 02 03 00 and prints as "010203". Zero,
// meaning no address, prints as "--".
std::string fcid_to_str(uint32_t fcid)
{
    if (fcid == 0)
        return "--";
    uint8_t b[4];
    std::memcpy(b, &fcid, sizeof b);
    char buf[9];
    snprintf(buf, sizeof buf, "%06X", (unsigned)(b[0] << 16 | b[1] << 8 | b[2]));
    return buf;
}

// An id of zero is shown as "Loopback" only when the loopback flag is set; a non-zero id wins over
// the flag.
std::string fcid_to_str_port(uint32_t fcid, uint32_t loopback)
{
    if (fcid == 0 && loopback != 0)
        return "Loopback";
    return fcid_to_str(fcid);
}

std::string uint32_to_str(uint32_t value)
{
    return formatted("%llu", value);
}

std::string uint64_to_str(uint64_t value)
{
    return formatted("%llu", value);
}

std::string int64_to_str(int64_t value)
{
    char buf[128];
    snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
    return buf;
}

std::string ctr64_to_str(int64_t value)
{
    return int64_to_str(value);
}

// Writes the eight bytes in memory order, not by numeric value, so convertStringToLun restores the
// same integer on the same host. The full text needs 20 bytes with its terminator.
void convertLunToString(uint64_t lun, char *buf, uint32_t size)
{
    if (buf == nullptr || size == 0)
        return;
    uint8_t b[8];
    std::memcpy(b, &lun, sizeof b);
    snprintf(buf, size, "%02x%02x-%02x%02x-%02x%02x-%02x%02x", b[0], b[1], b[2], b[3], b[4], b[5],
             b[6], b[7]);
}

void get_hexString_from_64bit(const uint8_t *b, char *buf, int size)
{
    if (!bufferUsable(buf, size))
        return;
    if (b == nullptr) {
        buf[0] = '\0';
        return;
    }
    snprintf(buf, size, "%02X%02X%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2], b[3], b[4], b[5],
             b[6], b[7]);
}

// The output is cleared first and filled field by field, so a fault leaves the bytes read so far
// and zeros after them: "10:00:xx" gives 10 00 and six zero bytes. Callers that must tell bad text
// from good have to run validateWWN first.
void get_raw_wwn_from_str(const char *text, uint8_t *wwn)
{
    if (wwn == nullptr)
        return;
    std::memset(wwn, 0, 8);
    if (text == nullptr)
        return;
    const char *p = text;
    for (int i = 0; i < 8; i++) {
        if (i > 0) {
            if (*p != ':')
                return;
            p++;
        }
        uint8_t byte = 0;
        p = scanHexLowByte(p, &byte);
        if (p == nullptr)
            return;
        wwn[i] = byte;
    }
}

void get_qvtl_wwn_from_str(const char *text, wwn_t *wwn)
{
    static_assert(sizeof(wwn_t) == 8, "a WWN is 8 bytes");
    get_raw_wwn_from_str(text, reinterpret_cast<uint8_t *>(wwn));
}

// A null text leaves *lun as it was, so the caller has to preset it. Otherwise all eight bytes are
// written, with zeros after the point where scanning stopped.
void convertStringToLun(const char *text, uint32_t /*size*/, uint64_t *lun)
{
    if (text == nullptr || lun == nullptr)
        return;
    uint8_t b[8] = {};
    const char *p = text;
    for (int i = 0; i < 8 && p != nullptr; i++) {
        // A dash is due before bytes 2, 4 and 6, which matches the groups of four digits.
        if (i > 0 && i % 2 == 0) {
            if (*p != '-')
                break;
            p++;
        }
        p = scanHexPair(p, &b[i]);
    }
    std::memcpy(lun, b, sizeof b);
}

void get_64bit_from_hexString(const char *text, uint8_t *bytes)
{
    if (bytes == nullptr)
        return;
    std::memset(bytes, 0, 8);
    if (text == nullptr)
        return;
    const char *p = text;
    for (int i = 0; i < 8 && p != nullptr; i++)
        p = scanHexPair(p, &bytes[i]);
}

int getPciFn(const std::string &text)
{
    // Once the text has passed, the scan below cannot fail, so all three numbers are set. "3/0/1"
    // gives 1.
    if (!validatePciFn(text))
        return kAgtNoPciFn;
    int nums[3];
    scanPciFn(text.c_str(), nums);
    return nums[2];
}

// Returns 0 for valid text and 1 otherwise, the reverse of the bool checks here. A length of 0
// accepts any length, the empty string included.
int validateHexString(const std::string &text, size_t length)
{
    if (length != 0 && length != text.size()) {
        AGT_LOG(AGT_LOG_ERROR, "length of hexString is not matching with required length.");
        return 1;
    }
    if (!std::all_of(text.begin(), text.end(), isHexDigit)) {
        AGT_LOG(AGT_LOG_ERROR, "hexString is not a valid hex value.");
        return 1;
    }
    return 0;
}

// Takes the text by value because the colons are erased from it. 23 characters that shrink to 16
// must have held seven colons.
int validateWWN(std::string text)
{
    if (text.size() != 23) {
        AGT_LOG(AGT_LOG_ERROR, "Error: Given WWN length is not 23");
        return 1;
    }
    EraseChar(text, ':');
    return validateHexString(text, 16);
}

int validateMAC(std::string text)
{
    if (text.size() != 17) {
        AGT_LOG(AGT_LOG_ERROR, "Error: Given MAC length is not 17");
        return 1;
    }
    EraseChar(text, ':');
    return validateHexString(text, 12);
}

bool validatePciFn(const std::string &text)
{
    if (text.empty())
        return false;
    int nums[3];
    if (!scanPciFn(text.c_str(), nums))
        return false;
    // Printing the numbers back and comparing admits just the canonical form: "03/0/1", " 3/0/1"
    // and "3/0/1x" all scan but differ from "3/0/1". A triple too long for the buffer is cut and
    // so differs as well.
    char back[16];
    snprintf(back, sizeof back, "%d/%d/%d", nums[0], nums[1], nums[2]);
    return text == back;
}

void EraseChar(std::string &str, char key)
{
    str.erase(std::remove(str.begin(), str.end(), key), str.end());
}

// Unknown and automatic speeds have no number of their own: they become 99999 and 0, and other
// values pass through as they are.
int getSpeedValueFromEnum(qvt_port_speed_t speed)
{
    if (speed == QVT_PORT_SPEED_UNKNOWN)
        return 99999;
    if (speed == QVT_PORT_SPEED_AUTO)
        return 0;
    return static_cast<int>(speed);
}

bool agtGetFileStat(const char *path, struct stat *st)
{
    if (path == nullptr || st == nullptr)
        return false;
    std::memset(st, 0, sizeof *st);
    return stat(path, st) == 0;
}

void PrintHexString(const uint8_t *bytes, int count, int groupSize)
{
    if (bytes == nullptr)
        return;
    for (int i = 0; i < count; i++) {
        printf("%02X", bytes[i]);
        // Testing groupSize first allows 0 for no grouping and avoids a division by zero. With 2,
        // four bytes print as two pairs, each followed by a blank.
        if (groupSize != 0 && (i + 1) % groupSize == 0)
            printf(" ");
    }
}

void PrintWWN(const uint8_t *wwn)
{
    PrintHexString(wwn, 8, 0);
}

void fc4_to_str(const uint8_t *bitmap, char * /*buf*/, int /*size*/)
{
    if (bitmap == nullptr)
        return;
    for (int i = 0; i < 32; i++)
        printf(" %02X", bitmap[i]);
}

// Only the low byte of start is used: 0x1A2 gives A2 01 02 03 04 05 06 07, so dummies differ in
// their first byte alone.
void fillDummyWwn(HBA_WWN *wwn, uint32_t start)
{
    if (wwn == nullptr)
        return;
    wwn->wwn[0] = static_cast<uint8_t>(start & 0xFF);
    for (int i = 1; i < 8; i++)
        wwn->wwn[i] = static_cast<uint8_t>(i);
}

bool agtIsLunText(const std::string &text)
{
    if (text.size() != 19)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool separator = i == 4 || i == 9 || i == 14;
        // isxdigit is undefined for negative values other than EOF, hence the cast for characters
        // above 0x7F.
        if (separator ? text[i] != '-' : !isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}
