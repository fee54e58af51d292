// LLDP chassis and port identifiers (IEEE 802.1AB subtypes) as text.
#include <cstdio>
#include <cstring>

#include "qvtl_cee.h"

namespace {

const size_t kIdText = 128;   // the caller's buffer
const size_t kIdValue = 128;  // an LLDP string's value

enum : uint8_t {
    kChassisMac = 4,
    kChassisNetAddr = 5,
    kPortMac = 3,
    kPortNetAddr = 4,
};
enum : uint8_t {
    kFamilyIpv4 = 1,
    kFamilyIpv6 = 2,
};

void put_mac(const uint8_t *v, char *buf)
{
    snprintf(buf, kIdText, "%02x:%02x:%02x:%02x:%02x:%02x", v[0], v[1], v[2], v[3], v[4], v[5]);
}

void put_ipv4(const uint8_t *v, char *buf)
{
    snprintf(buf, kIdText, "%d:%d:%d:%d", v[0], v[1], v[2], v[3]);
}

// The value as text: it ends at its first NUL, at 127 characters at most,
// so a value that fills its 128 bytes is never read past.
void put_text(const uint8_t *v, char *buf)
{
    const char *s = reinterpret_cast<const char *>(v);
    memcpy(buf, s, strnlen(s, kIdText - 1));
}

void put_ipv6(const uint8_t *v, char *buf)
{
    size_t at = 0;
    for (int g = 0; g < 8; g++)
        at += (size_t)snprintf(buf + at, kIdText - at, g ? ":%02x%02x" : "%02x%02x", v[2 * g],
                               v[2 * g + 1]);
}

// Bytes [from, to) as "xx:xx:...", cut where the buffer ends.
void put_hex_bytes(const uint8_t *v, size_t from, size_t to, char *buf)
{
    size_t at = 0;
    for (size_t i = from; i < to && at + 4 <= kIdText; i++)
        at += (size_t)snprintf(buf + at, kIdText - at, i > from ? ":%02x" : "%02x", v[i]);
}

}  // namespace

void qvtl_dcb_get_chassis_id(uint8_t type, const uint8_t *val, uint8_t len, char *buf)
{
    if (!buf)
        return;
    memset(buf, 0, kIdText);
    if (!val || len == 0)
        return;
    size_t n = len < kIdValue ? len : kIdValue;
    switch (type) {
    case kChassisMac:
        put_mac(val, buf);
        break;
    case kChassisNetAddr:
        if (val[0] == kFamilyIpv4)
            put_ipv4(val + 1, buf);
        else if (val[0] == kFamilyIpv6)
            put_ipv6(val + 1, buf);
        else
            put_hex_bytes(val, 1, n, buf);
        break;
    default:
        put_text(val, buf);
        break;
    }
}

void qvtl_dcb_get_port_id(uint8_t type, const uint8_t *val, char *buf)
{
    if (!buf)
        return;
    memset(buf, 0, kIdText);
    if (!val)
        return;
    if (type == kPortMac)
        put_mac(val, buf);
    else if (type == kPortNetAddr)
        put_ipv4(val, buf);
    else
        put_text(val, buf);
}
