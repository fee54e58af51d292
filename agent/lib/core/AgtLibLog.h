// How every unit of the agent library logs: through the daemon's log
// callback, registered with registerLogMsgCb. With no callback registered
// every line is dropped without other effect.
#ifndef AGENT_LIB_AGTLIBLOG_H
#define AGENT_LIB_AGTLIBLOG_H

#include "AgentCallbacks.h"

// Log levels the library passes to the callback (it never passes 5).
enum AgtLogLevel {
    AGT_LOG_TRACE = 0,
    AGT_LOG_DEBUG = 1,
    AGT_LOG_INFO = 2,
    AGT_LOG_WARN = 3,
    AGT_LOG_ERROR = 4,
};

// The registered callback, or null.
logMsgCallback *agtGetLogMsgCb();

// True when a line of `level` would be handed to the callback: one is
// registered and the registered level query (if any) says the level is on.
// For lines whose text is made before agtLogMsg is called.
bool agtLogOn(int level);

// Formats the text (printf style) into a 256-byte buffer, cutting longer
// texts, and hands it to the callback with the source unit (file name without
// its directories) and line. Does nothing, formatting nothing, when no
// callback is registered or the registered level query says the level is off.
void agtLogMsg(int level, const char *file, int line, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));

// The same with a 512-byte buffer, for the few long lines (support data).
void agtLogMsgLong(int level, const char *file, int line, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));

#define AGT_LOG(level, ...) agtLogMsg((level), __FILE__, __LINE__, __VA_ARGS__)
#define AGT_LOG_LONG(level, ...) agtLogMsgLong((level), __FILE__, __LINE__, __VA_ARGS__)

#endif
