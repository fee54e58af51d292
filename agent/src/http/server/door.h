// The server's waiting room: every connection that has no request for a slot yet, or no more
// use for one. One thread (the accept loop's) holds any number of them, up to a bound, in one
// epoll set: it accepts them, hands their TLS handshake steps to the handshake threads
// (handshakes.h), reads their request heads and the small bodies sent before any credential
// check, sends the rest of answers that the peer takes slowly, and lingers over closing ones,
// each within the server's timeout (an answer: within its minimum rate and one timeout without
// progress). A connection whose request is complete joins the ready queue, from which the
// request slots take it; a slot gives a connection back to finish its answer, to wait for its
// next request or for a body, to linger or to close. So silent, slow, stalled or idle peers
// never hold a request slot.
// The room is bounded in connections and in the descriptors they hold, so that some are always
// left for the request slots, the password file and the logs; when it is full, the peer that
// holds the most connections makes room (crowds.h).
#pragma once

#include "conn.h"

struct TDoor;

// Raises the process's soft limit of descriptors toward its hard one, as far as the room and
// what is kept beside it can use; called once at start, before the room is made.
void DoorRaiseDescriptorLimit(const TServer *srv);
// Sets the listening socket up for the waiting room (non-blocking, deferred accept) and makes
// the room; null when the event set cannot be made.
TDoor *DoorCreate(TServer *srv);
// The accept loop: runs until the server is stopping.
void DoorRun(TDoor *door);
// Wakes DoorRun (the server is stopping); any thread.
void DoorWake(TDoor *door);
// A request slot's next connection, its head parsed into conn->request (state conn_serving);
// blocks until there is one. Null once the room is closing.
TConn *DoorNextRequest(TDoor *door);
// A request slot is done with the connection: conn_sending gives it back to send the rest of its
// answer (out), conn_head to wait for its next request, conn_body to take in the body of the
// request parsed into conn->request, conn_linger to linger until it closes (our side shut down);
// any other state, or a closing room, closes it here. The slot must not touch the record
// afterwards.
void DoorRelease(TDoor *door, TConn *conn);
// TRUE when a complete head waits for a slot.
boolean DoorHasReady(TDoor *door);
// Tells the request slots to end: DoorNextRequest returns null from now on.
void DoorClose(TDoor *door);
// Closes every connection the room still holds and frees it; after DoorRun has returned and
// every request slot has ended.
void DoorFree(TDoor *door);
