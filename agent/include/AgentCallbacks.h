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

// Library entry point: stores the log callback, replacing any earlier one;
// null switches the library's logging off.
void registerLogMsgCb(logMsgCallback *cb);
}

#endif
