// Who makes room in a full waiting room: the peers are counted by address, an IPv6 address by
// its /64, and the oldest connection of the peer holding the most goes first, never the one
// that just came in.
#include "crowds.h"
#include "peer_key.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <deque>
#include <string>
#include <vector>

namespace {

TIPAddr address(const std::string &text)
{
    TIPAddr peer = {};
    if (inet_pton(AF_INET, text.c_str(), &peer.ip.ipv4) == 1)
        peer.family = AF_INET;
    else if (inet_pton(AF_INET6, text.c_str(), &peer.ip.ipv6) == 1)
        peer.family = AF_INET6;
    return peer;
}

TEST(PeerKey, CountsIpv4ByAddressAndIpv6ByItsSlash64)
{
    struct Case {
        const char *a;
        const char *b;
        bool samePeer;
    } cases[] = {
        {"2001:db8:1:2::1", "2001:db8:1:2:ffff:ffff:ffff:fffe", true},
        {"2001:db8:1:2::1", "2001:db8:1:3::1", false},
        {"fe80::1", "fe80::2", true},
        {"192.0.2.1", "::ffff:192.0.2.1", true},
        {"192.0.2.1", "192.0.2.2", false},
        {"127.0.0.1", "::1", false},
        // The same bits in another family are another peer.
        {"0.0.0.1", "::1:0:0:0", false},
    };
    for (const Case &c : cases) {
        TPeerKey a = PeerKeyOf(address(c.a));
        TPeerKey b = PeerKeyOf(address(c.b));
        EXPECT_EQ(a == b, c.samePeer) << c.a << " " << c.b;
        if (c.samePeer) {
            EXPECT_EQ(TPeerKeyHash()(a), TPeerKeyHash()(b)) << c.a << " " << c.b;
        }
    }
}

// Connections join in the order given ("-" before an address: the oldest of that address
// leaves instead); the victim is asked for with the last one to join spared.
TEST(Crowds, TheOldestOfThePeerHoldingMostMakesRoom)
{
    struct Case {
        std::vector<std::string> steps;
        int victim;  // index into the joins (in order of joining), -1 for none
    } cases[] = {
        {{"10.0.0.1", "10.0.0.2", "10.0.0.2", "10.0.0.3"}, 1},
        {{"10.0.0.9", "10.0.0.1", "10.0.0.1", "10.0.0.1"}, 1},
        // The newcomer's own peer holds the most: its oldest other connection goes.
        {{"10.0.0.9", "10.0.0.1", "10.0.0.1"}, 1},
        // Peers of one connection each: the one that has held it longest, not the newcomer.
        {{"10.0.0.1", "10.0.0.2", "10.0.0.3"}, 0},
        {{"10.0.0.1"}, -1},
        {{"2001:db8::1", "10.0.0.1", "2001:db8::2:3", "10.0.0.2"}, 0},
        // Crowds that shrank: the largest now is the one that never did.
        {{"10.0.0.1", "10.0.0.1", "10.0.0.1", "10.0.0.2", "10.0.0.2", "-10.0.0.1", "-10.0.0.1",
          "10.0.0.3"},
         3},
        {{"10.0.0.1", "10.0.0.1", "-10.0.0.1", "-10.0.0.1", "10.0.0.2", "10.0.0.3"}, 2},
    };
    for (const Case &c : cases) {
        TCrowds *crowds = CrowdsCreate();
        std::deque<TConn> joined;  // stable addresses
        for (const std::string &step : c.steps) {
            if (step[0] == '-') {
                TPeerKey leaving = PeerKeyOf(address(step.substr(1)));
                for (TConn &conn : joined) {
                    if (conn.crowd && PeerKeyOf(conn.peerip) == leaving) {
                        CrowdsLeave(crowds, &conn);
                        break;
                    }
                }
                continue;
            }
            joined.emplace_back();
            TConn &conn = joined.back();
            conn.peerip = address(step);
            conn.crowd = nullptr;
            conn.crowdprev = conn.crowdnext = nullptr;
            CrowdsJoin(crowds, &conn);
        }
        TConn *victim = CrowdsVictim(crowds, &joined.back());
        std::string name = "case " + std::to_string(&c - cases);
        if (c.victim < 0)
            EXPECT_EQ(victim, nullptr) << name;
        else
            EXPECT_EQ(victim, &joined[size_t(c.victim)]) << name;
        for (TConn &conn : joined) {
            if (conn.crowd)
                CrowdsLeave(crowds, &conn);
        }
        EXPECT_EQ(CrowdsVictim(crowds, nullptr), nullptr) << name;
        CrowdsFree(crowds);
    }
}

}  // namespace
