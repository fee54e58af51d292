// The daemon's service side: the server record, going into the background,
// the start of logging and of the agent library, and the stop lines.
#ifndef AGENT_SRC_HTTP_UNIXAGENT_H
#define AGENT_SRC_HTTP_UNIXAGENT_H

#include "server.h"

// The process-wide HTTP server, created by main.
extern TServer srv;

// The agent's version text: release, tag, build date and time.
extern const char vltagent_version[64];

class IAgent {
public:
    virtual int install() = 0;
    virtual int uninstall() = 0;
    virtual int run(TServer *srv, bool as_daemon) = 0;

protected:
    ~IAgent() = default;
};

class CUnixAgent : public IAgent {
public:
    // Installing as a service is not supported here: -1.
    int install() override { return -1; }
    int uninstall() override { return -1; }

    // Forks into the background when as_daemon (the parent exits 0), writes
    // the pid file, starts the signal thread, logging and the agent library,
    // registers the exit handler and runs the accept loop. Returns only when
    // the server was stopped for a driver update whose script did not run,
    // with a failure status (1) for the process to exit with.
    int run(TServer *srv, bool as_daemon) override;
};

// Configures logging from "conf/log4j.properties" (re-read every 60 s),
// writes the start line to the log and to syslog, and runs the method
// registration and library start sequence.
void hba_api_init();

// Writes the stop lines to the root logger and to syslog.
void ExitHandler();

// Writes "Signal %d received. Exiting..." to syslog (daemon, notice).
void logSignalInfo(int sig);

#endif
