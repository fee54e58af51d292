// The daemon's method registration and the agent library's start sequence,
// with the log callback handed to the library.
#ifndef AGENT_SRC_METHODREGISTRATION_H
#define AGENT_SRC_METHODREGISTRATION_H

class MethodRegistration {
public:
    // Registers the console's methods, then "os.version", "system.describe"
    // and "system.changePassword"; creates the event ring; then starts the
    // agent library: level query and log callback, init_hba_lib {"appId": 1}, init_for_agent,
    // event callback, register_for_events {"dropOldEvents": false}, stop-server
    // callback. The library's results are dropped. Runs once, from the first
    // JsonRpcManager::instance() call.
    static void registerMethods();
};

// The library's log callback: logs "file:line text" on the logger "Qvtj" at
// DEBUG (1), INFO (2), WARN (3), ERROR (4), FATAL (5), else TRACE. The
// "file:line " prefix is cut to 31 characters. Never fails towards the caller.
void logMsg(int level, const char *file, int line, const char *msg);

// The library's level query: 1 when logMsg would log a line of the level on
// the logger "Qvtj" as it is configured now, else 0 (1 when that cannot be
// told). Handed to the library before the log callback.
int logLevelOn(int level);

// The stop-server callback handed to the library; defined by the start-up code.
void agentStopServer();

#endif
