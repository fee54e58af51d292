// The server's notices about what unauthenticated peers cause again and again (failed TLS
// handshakes, broken TLS sessions, failed accepts): counted by kind and reported as one line
// at most once a period, so that no peer can fill a log. The line goes to a hook the program
// sets (the daemon: its own log); unset, to standard error.
#pragma once

#include "server_types.h"

enum TReportKind {
    report_plain_http = 0,  // plain HTTP sent to the TLS port
    report_no_shared = 1,   // no protocol version, suite or group in common
    report_closed = 2,      // the peer closed or reset the connection during the handshake
    report_handshake = 3,   // any other failed handshake
    report_session = 4,     // a TLS session that failed after its handshake
    report_accept = 5,      // a connection that could not be accepted
    report_kinds = 6
};

typedef void (*TReportHook)(const char *line);

const uint64 REPORT_DEFAULT_PERIOD_MS = 60000;

// Where the lines go (null: standard error) and how far apart they are at least. Set before the
// server runs; tests shorten the period.
void ReportSetHook(TReportHook hook, uint64 periodMs = REPORT_DEFAULT_PERIOD_MS);
// Counts one event of the kind; any thread, without a lock.
void ReportCount(TReportKind kind);
// Writes the line of the counts gathered since the last one when there are any and the period
// has passed since that line (the first one at once). Returns when it must be called again
// (ClockMilliseconds()), 0 when nothing waits to be reported. Called by the waiting room's
// thread each round; it takes a lock only when something was counted.
uint64 ReportFlush(uint64 now);
// The line for the given counts (report_kinds of them).
void ReportFormat(const uint64 *counts, char *line, uint32 size);
