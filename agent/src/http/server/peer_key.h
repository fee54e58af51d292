// What the server's fairness rules count a peer by: an IPv4 address whole (also when it comes
// mapped into IPv6), an IPv6 address by its first 64 bits, the block one host or site is
// commonly given. A peer that holds a /64 can pick among billions of addresses; counted by the
// whole address it would pass for billions of peers.
#pragma once

#include "socket.h"

#include <cstddef>

struct TPeerKey {
    uint64 bits;  // the IPv4 address, or the IPv6 /64, in network byte order read big-endian
    int family;   // AF_INET or AF_INET6 (AF_UNSPEC for an address of neither family)

    bool operator==(const TPeerKey &other) const
    {
        return bits == other.bits && family == other.family;
    }
};

struct TPeerKeyHash {
    size_t operator()(const TPeerKey &key) const;
};

// The key of a peer address.
TPeerKey PeerKeyOf(const TIPAddr &peer);
