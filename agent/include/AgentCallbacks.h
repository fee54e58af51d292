// Callback types that cross the boundary between the agent daemon and the
// agent library. The daemon implements them and hands them to the library at
// start; the library calls them.
#ifndef AGENT_INCLUDE_AGENTCALLBACKS_H
#define AGENT_INCLUDE_AGENTCALLBACKS_H

extern "C" {

// One log line: level (0 trace, 1 debug, 2 info, 3 warning, 4 error,
// 5 fatal), source unit, source line, text. Both texts live only during the
// call. Called on whatever thread is logging.
typedef void logMsgCallback(int level, const char *file, int line, const char *msg);

// One adapter event as NUL-terminated JSON text, valid only during the call.
typedef void eventProcessingCallback(const char *eventJson);

// Stop-server callback: no arguments, no result.
typedef void fnHandlerForApp(void);

// Whether a line of the level (as logMsgCallback takes it) would be logged
// now: non-zero when it would. The library asks it before it formats a line,
// so lines of a level that is off cost no formatting.
typedef int logLevelCallback(int level);

// Library entry point: stores the log callback, replacing any earlier one;
// null switches the library's logging off.
void registerLogMsgCb(logMsgCallback *cb);

// Library entry point: stores the level query, replacing any earlier one;
// null (the start) means every level is on. Optional for the daemon: a
// library without it formats every line, as before.
void registerLogLevelCb(logLevelCallback *cb);
}

#endif
