// The states of a queued diagnostic test and the texts the console shows for
// them, shared by the agent daemon and the agent library.
#ifndef AGENT_INCLUDE_DIAGSTATUS_H
#define AGENT_INCLUDE_DIAGSTATUS_H

enum diagStatus {
    DIAG_STATUS_READY_TO_RUN = 0,
    DIAG_STATUS_RUNNING = 1,
    DIAG_STATUS_COMPLETED_SUCCESS = 2,
    DIAG_STATUS_COMPLETED_ERROR = 3,
    DIAG_STATUS_CANCELLED = 4,
};

// Indexed by diagStatus.
static const char *const statusMap[] = {"READY", "EXECUTING", "PASSED", "FAILED", "CANCELLED"};
static_assert(sizeof statusMap / sizeof statusMap[0] == DIAG_STATUS_CANCELLED + 1,
              "one text per state");

#endif
