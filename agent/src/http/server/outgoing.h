// The rest of an answer that goes out as the peer takes it: pieces of bytes held in memory,
// each followed by a range of an open file, in order. The request slot sends what the socket
// takes at once and leaves the rest to the waiting room, which sends it each time the socket is
// writable; so a reader that stalls on a large file holds no slot, only its place in the room.
#pragma once

#include "conn.h"

#include <deque>
#include <string>
#include <vector>

struct TOutPiece {
    std::string bytes;  // sent first
    int file;           // then length bytes of this file from first (length 0: none)
    uint64 first;
    uint64 length;
};

struct TOutgoing {
    std::deque<TOutPiece> pieces;
    size_t bytesSent;  // of the first piece's bytes
    int ownedFile;     // closed when the answer ends, -1 for none
    // TLS and test transports send file bytes from memory: the chunk read and not yet written.
    // A TLS write that must wait is retried with the same bytes and length.
    std::vector<char> chunk;
    uint32 chunkLength;   // 0 for none
    uint32 pending;       // length of a TLS write of piece bytes that must be retried, else 0
    std::string logline;  // the access-log line without its byte count and line feed, or ""
    TConnState after;     // once all is sent: conn_head (kept), conn_body ("100 Continue"
                          // sent, its body comes next) or conn_closed (closing)
};

// Queues count bytes, then length bytes of file from first (length 0: no file), at the end of
// the connection's answer, making its queue on first use.
void OutgoingAdd(TConn *conn, const char *bytes, size_t count, int file, uint64 first,
                 uint64 length);
// The queue closes file when the answer ends.
void OutgoingOwnFile(TConn *conn, int file);
// Sends what the socket takes now, without waiting, and stops once about budget bytes went out.
// TRUE when all is sent; else FALSE with *wait 2 (or 1) when more can go once the socket is
// writable (readable) (2 too when the budget is spent), 0 when the peer failed or a file ended
// before its range did.
boolean OutgoingSendNow(TConn *conn, uint32 *wait, uint64 budget = UINT64_MAX);
// The same until all is sent, waiting within the answer's minimum rate and at most one server
// timeout without progress. TRUE when all went out.
boolean OutgoingSendAll(TConn *conn);
// TRUE while the reader keeps the answer's minimum rate (ConnMinRateDeadline) at now.
boolean OutgoingOnTime(const TConn *conn, uint64 now);
// Ends the answer where it is: its access-log line, if any, is written with the bytes sent
// (outbytes), the owned file closed and the queue freed.
void OutgoingEnd(TConn *conn);
// Sends what it can of a queued answer at once; the rest stays queued for the waiting room.
// FALSE when the connection failed (the answer then ended).
boolean ConnSendQueued(TConn *conn);
