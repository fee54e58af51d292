/*
 * Gathers failures in one atomic counter per kind, which threads raise without a lock, and turns
 * them into a single summary line once some are counted and the period has passed. A flush takes
 * the counts under a mutex, formats them and hands the line to the hook or to standard error.
 */
#include "report.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <mutex>

namespace {

std::atomic<TReportHook> g_hook{nullptr};
std::atomic<uint64> g_periodMs{REPORT_DEFAULT_PERIOD_MS};
std::atomic<uint64> g_counts[report_kinds];
// Guards the last line's time (ClockMilliseconds(), 0 before the first): each server's
// waiting room flushes.
std::mutex g_flushMutex;
uint64 g_lastLine = 0;

boolean anyCounted()
{
    for (const std::atomic<uint64> &count : g_counts) {
        if (count.load(std::memory_order_relaxed) != 0)
            return TRUE;
    }
    return FALSE;
}

}  // namespace

void ReportSetHook(TReportHook hook, uint64 periodMs)
{
    g_hook = hook;
    g_periodMs = periodMs;
}

void ReportCount(TReportKind kind)
{
    g_counts[kind].fetch_add(1, std::memory_order_relaxed);
}

void ReportFormat(const uint64 *counts, char *line, uint32 size)
{
    uint64 handshakes = counts[report_plain_http] + counts[report_no_shared] +
                        counts[report_closed] + counts[report_handshake];
    snprintf(line, size,
             "Since the last count: %" PRIu64 " TLS handshakes failed (plain HTTP: %" PRIu64
             ", no shared protocol or cipher: %" PRIu64 ", closed by the peer: %" PRIu64
             ", other: %" PRIu64 "), %" PRIu64 " TLS sessions failed after the handshake, %" PRIu64
             " connections could not be accepted",
             handshakes, counts[report_plain_http], counts[report_no_shared], counts[report_closed],
             counts[report_handshake], counts[report_session], counts[report_accept]);
}

uint64 ReportFlush(uint64 now)
{
    if (!anyCounted())
        return 0;
    std::lock_guard<std::mutex> lock(g_flushMutex);
    // With a period of 60000 and a last line at 100000, a call at 130000 returns 160000 and leaves
    // the counts to grow.
    uint64 due = g_lastLine == 0 ? now : g_lastLine + g_periodMs;
    if (now < due)
        return due;
    uint64 counts[report_kinds];
    // The exchange reads and clears in one step, so an event counted meanwhile falls into this
    // line or the next.
    for (int kind = 0; kind < report_kinds; kind++)
        counts[kind] = g_counts[kind].exchange(0, std::memory_order_relaxed);
    char line[320];
    ReportFormat(counts, line, sizeof(line));
    // The hook runs with the flush mutex held, so it must not call ReportFlush itself.
    TReportHook hook = g_hook;
    if (hook) {
        hook(line);
    } else {
        fprintf(stderr, "%s\n", line);
        fflush(stderr);
    }
    g_lastLine = now;
    return 0;
}
