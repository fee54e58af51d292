#include "crowds.h"

#include "links.h"
#include "peer_key.h"

#include <cassert>
#include <unordered_map>
#include <vector>

// The connections of one peer in the room, oldest first, and the crowd's place among the crowds
// of its size.
struct TCrowd {
    TPeerKey key;
    uint32 size = 0;
    TConn *oldest = nullptr;
    TConn *newest = nullptr;
    TCrowd *prev = nullptr;
    TCrowd *next = nullptr;
};

namespace {

typedef Links<TConn, &TConn::crowdprev, &TConn::crowdnext> MemberLinks;
typedef Links<TCrowd, &TCrowd::prev, &TCrowd::next> SizeLinks;

// The crowds of one size, in the order they reached it.
struct SizeList {
    TCrowd *head = nullptr;
    TCrowd *tail = nullptr;
};

}  // namespace

// Invariant: every crowd with members is in bySize[its size], and largest is the greatest size
// whose list is not empty (0 when there are no crowds).
struct TCrowds {
    std::unordered_map<TPeerKey, TCrowd, TPeerKeyHash> byPeer;
    std::vector<SizeList> bySize;
    uint32 largest = 0;

    void resize(TCrowd *crowd, uint32 size);
};

// Moves the crowd from the list of its size to the end of the list of size (0: none).
void TCrowds::resize(TCrowd *crowd, uint32 size)
{
    if (crowd->size > 0)
        SizeLinks::remove(bySize[crowd->size].head, bySize[crowd->size].tail, crowd);
    crowd->size = size;
    if (size > 0) {
        if (bySize.size() <= size)
            bySize.resize(size + 1);
        SizeLinks::append(bySize[size].head, bySize[size].tail, crowd);
    }
    if (size > largest)
        largest = size;
    while (largest > 0 && !bySize[largest].head)
        largest--;
}

TCrowds *CrowdsCreate()
{
    return new TCrowds;
}

void CrowdsFree(TCrowds *crowds)
{
    delete crowds;
}

void CrowdsJoin(TCrowds *crowds, TConn *conn)
{
    assert(!conn->crowd);
    TPeerKey key = PeerKeyOf(conn->peerip);
    TCrowd *crowd = &crowds->byPeer[key];
    crowd->key = key;
    MemberLinks::append(crowd->oldest, crowd->newest, conn);
    conn->crowd = crowd;
    crowds->resize(crowd, crowd->size + 1);
}

void CrowdsLeave(TCrowds *crowds, TConn *conn)
{
    TCrowd *crowd = conn->crowd;
    assert(crowd && crowd->size > 0);
    MemberLinks::remove(crowd->oldest, crowd->newest, conn);
    conn->crowd = nullptr;
    crowds->resize(crowd, crowd->size - 1);
    if (crowd->size == 0)
        crowds->byPeer.erase(crowd->key);
}

TConn *CrowdsVictim(const TCrowds *crowds, const TConn *spared)
{
    // Only the crowd made of spared alone is passed over, so this looks at two crowds at most.
    for (uint32 size = crowds->largest; size > 0; size--) {
        for (TCrowd *crowd = crowds->bySize[size].head; crowd; crowd = crowd->next) {
            TConn *oldest = crowd->oldest == spared ? spared->crowdnext : crowd->oldest;
            if (oldest)
                return oldest;
        }
    }
    return nullptr;
}

uint32 CrowdsSizeOf(const TCrowds *crowds, const TConn *conn)
{
    auto found = crowds->byPeer.find(PeerKeyOf(conn->peerip));
    return found == crowds->byPeer.end() ? 0 : found->second.size;
}
