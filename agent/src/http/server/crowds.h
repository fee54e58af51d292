// The waiting room's connections grouped by peer (peer_key.h), so that a full room makes room
// at the expense of the peers that hold the most connections: one address that opens thousands
// cannot push out the console's one. Each operation takes constant time.
#pragma once

#include "conn.h"

struct TCrowds;

TCrowds *CrowdsCreate();
// Frees the groups; the connections are left alone.
void CrowdsFree(TCrowds *crowds);
// The connection, in no crowd, joins its peer's crowd as its newest member.
void CrowdsJoin(TCrowds *crowds, TConn *conn);
// The connection leaves its crowd; a crowd left empty is forgotten.
void CrowdsLeave(TCrowds *crowds, TConn *conn);
// The connection to close first: the oldest member of the largest crowd, other than spared (the
// connection that just came in). Of crowds of the same size, the one that reached that size
// first. Null when no connection but spared is in a crowd.
TConn *CrowdsVictim(const TCrowds *crowds, const TConn *spared);
// The number of connections in the crowd of the connection's peer (0 when it is in none).
uint32 CrowdsSizeOf(const TCrowds *crowds, const TConn *conn);
