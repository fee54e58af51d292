/*
 * Reduces a socket address to a family and a 64-bit number, which serve both for comparing peers
 * and for hashing them.
 */
#include "peer_key.h"

namespace {

// The first count bytes of bytes as a big-endian number.
uint64 bigEndian(const uint8 *bytes, int count)
{
    uint64 value = 0;
    for (int i = 0; i < count; i++)
        value = value << 8 | bytes[i];
    return value;
}

}  // namespace

size_t TPeerKeyHash::operator()(const TPeerKey &key) const
{
    // Fibonacci hashing spreads neighbouring addresses (127.0.0.1, .2, ...) over the buckets.
    return size_t((key.bits ^ uint64(key.family) << 60) * 0x9E3779B97F4A7C15ull);
}

TPeerKey PeerKeyOf(const TIPAddr &peer)
{
    // An address of any other family keeps this key, so all such peers are counted as one.
    TPeerKey key = {0, AF_UNSPEC};
    if (peer.family == AF_INET) {
        key.family = AF_INET;
        key.bits = bigEndian(reinterpret_cast<const uint8 *>(&peer.ip.ipv4), 4);
    } else if (peer.family == AF_INET6) {
        const uint8 *bytes = peer.ip.ipv6.s6_addr;
        // The first 64 bits of a mapped address are all zero, so without this case all mapped IPv4
        // peers would share one key.
        if (IN6_IS_ADDR_V4MAPPED(&peer.ip.ipv6)) {
            key.family = AF_INET;
            key.bits = bigEndian(bytes + 12, 4);
        } else {
            key.family = AF_INET6;
            key.bits = bigEndian(bytes, 8);
        }
    }
    return key;
}
