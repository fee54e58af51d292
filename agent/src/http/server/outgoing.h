// The rest of an answer that goes out as the peer takes it: pieces of bytes held in memory,
// each followed by a range of an open file, in order. The request slot sends what the socket
// takes at once and leaves the rest to the waiting room, which sends it each time the socket is
// writable; so a reader that stalls on a large file holds no slot, only its place in the room.
//
// A reader is judged by what it took, that is what its side acknowledged, not by what the
// socket took: a full send buffer says nothing of a reader that empties it slowly. It must take
// something new within each server timeout and keep the answer's minimum rate
// (ConnMinRateDeadline) in what it took.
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

// What one answer sends at most in one go (the slot's first send too), so that a fast reader of
// a large file keeps neither the slot nor the waiting room's other connections waiting.
const uint64 OUTGOING_TURN_BYTES = 256 * 1024;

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
// The same until all is sent, waiting while the reader keeps taking (OutgoingAwaitReader).
// TRUE when all went out.
boolean OutgoingSendAll(TConn *conn);
// Notes the first write of the current answer: its minimum rate counts from now. Nothing once
// noted (writestart set).
void OutgoingStart(TConn *conn);
// Bytes of the current answer (outbytes) that the reader took: all but those the socket still
// holds unacknowledged, which are the newest. Over a test transport, all that it took.
uint64 OutgoingTaken(TConn *conn);
// TRUE when the reader took more of what the connection sent since it was last looked at.
boolean OutgoingReaderProgressed(TConn *conn);
// TRUE while the reader keeps the answer's minimum rate at now, in what it took.
boolean OutgoingOnTime(TConn *conn, uint64 now);
// Waits until the socket is ready for the answer's next write (wait 1 readable, 2 writable),
// as long as the reader keeps its minimum rate and takes something within each server timeout
// from the start of the wait (looked at when the timeout has passed: a stalled reader is given
// up between one and two timeouts after it last took a byte). FALSE when it did not, or the
// peer failed.
boolean OutgoingAwaitReader(TConn *conn, uint32 wait);
// Ends the answer where it is: one cut short counts what its reader took (outbytes, while the
// socket can still tell), its access-log line, if any, is written with outbytes, the owned file
// closed and the queue freed.
void OutgoingEnd(TConn *conn);
// Sends what it can of a queued answer at once, at most OUTGOING_TURN_BYTES; the rest stays
// queued for the waiting room. FALSE when the connection failed (the answer then ended).
boolean ConnSendQueued(TConn *conn);
