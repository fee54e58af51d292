// TLS side of the socket layer (OpenSSL). Used by socket.cpp only.
#pragma once

#include "socket.h"

// The handshake of an accepted socket, finished by the deadline. Failures of handshakes and of
// sessions are counted by kind (report.h), never printed one by one: a peer can repeat them.
boolean TLSAccept(TSocket *socket, uint64 deadline);
// Whether the first TLS record of the peer (the start of its ClientHello) has arrived whole,
// looked at without reading it: 1 when it has, or when the bytes are no TLS record at all (the
// handshake then fails them at once); 0 while more is to come; -1 when the peer has stopped
// sending before it was whole (counted).
int TLSFirstRecordArrived(int fd);
// Advances the handshake as far as the socket allows now, creating the session on the first
// call. TRUE when it is done; FALSE with *wait 1 (readable) or 2 (writable) when it needs the
// socket ready, or *wait 0 when it failed (counted).
boolean TLSAcceptStep(TSocket *socket, uint32 *wait);
// One TLS read without waiting: bytes, 0 when the peer closed, or -1 with *wait 1 or 2 when the
// socket must become ready first, *wait 0 on failure (counted).
int TLSReadNow(TSocket *socket, char *buffer, uint32 length, uint32 *wait);
// Writes all bytes: length, or -1 on failure or deadline.
int TLSWrite(TSocket *socket, const char *data, uint32 length, uint64 deadline);
// One TLS write without waiting: length (all of it) or -1 with *wait 1 or 2 when the socket must
// become ready first (then the same bytes and length are written again), *wait 0 on failure.
int TLSWriteNow(TSocket *socket, const char *data, uint32 length, uint32 *wait);
// Decrypted bytes held by OpenSSL; at least 1 while it holds bytes of a record not yet decrypted.
uint32 TLSPending(TSocket *socket);
// Sends close-notify (by the deadline; a deadline already passed allows no waiting), then frees
// the session.
void TLSShutdown(TSocket *socket, uint64 deadline);
