// TLS handshakes of the waiting room, run on a few threads of their own (one per core, two at
// least) so that a flood of them neither stops the room nor takes one core only. Each
// connection's next step waits in its peer's queue (by address, an IPv6 one by its /64:
// peer_key.h); the threads serve the queues in turn, one step of one peer at a time, so that a
// peer with many handshakes in flight delays another's by at most the steps already running.
// Steps of handshakes under way go before first steps.
#pragma once

#include "conn.h"

struct THandshakes;

// Starts the threads. wake(context) is called, from a handshake thread, when a step has ended
// and the finished list was empty before. Null when no thread could be started.
THandshakes *HandshakesCreate(void (*wake)(void *), void *context);
// Queues the connection's next handshake step (its socket is ready as the last step asked, or
// holds its first bytes). The caller leaves the connection alone until HandshakesTakeFinished
// hands it back: only its waiting-room list links stay the caller's.
void HandshakesSubmit(THandshakes *pool, TConn *conn);
// Takes the connection back unless its step runs: TRUE then (queued, or ended and not yet
// taken, or taken already). FALSE while its step runs: it is marked cancelled (poolcancel) and
// comes back through the finished list all the same. So a connection given up holds on to its
// socket only while a thread works on it.
boolean HandshakesCancel(THandshakes *pool, TConn *conn);
// The connections whose step has ended since the last call, linked through poolnext in the
// order they ended; each with stepdone and stepwait set (SocketSecureStep's result).
TConn *HandshakesTakeFinished(THandshakes *pool);
// Stops and joins the threads (running steps end first) and frees the queues. Returns the
// connections whose step had ended, as HandshakesTakeFinished does; the ones still queued are
// left to the caller too.
TConn *HandshakesFree(THandshakes *pool);
