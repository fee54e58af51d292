// TLS side of the socket layer (OpenSSL). Used by socket.cpp only.
#pragma once

#include "socket.h"

// The handshake of an accepted socket, finished by the deadline; prints the error queue on failure.
boolean TLSAccept(TSocket *socket, uint64 deadline);
// One TLS read: bytes, 0 when the peer closed, -1 on failure or deadline.
int TLSRead(TSocket *socket, char *buffer, uint32 length, uint64 deadline);
// Writes all bytes: length, or -1 on failure or deadline.
int TLSWrite(TSocket *socket, const char *data, uint32 length, uint64 deadline);
// Decrypted bytes held by OpenSSL; at least 1 while it holds bytes of a record not yet decrypted.
uint32 TLSPending(TSocket *socket);
// Sends close-notify, then frees the session.
void TLSShutdown(TSocket *socket);
