/*
 * Takes the daemon from its start to its stop lines. CUnixAgent::run blocks the stop signals,
 * forks, writes the pid, starts the signal thread, brings up logging and the agent library through
 * hba_api_init, and then stays in the accept loop. The signal thread and the thread that watches
 * the logging configuration start after the fork, because a child process keeps only the thread
 * that called fork. agentStopServer reaches the server through the global srv, not through run's
 * parameter, so both must be the same record.
 */
#include "UnixAgent.h"

#include <sys/types.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <log4cxx/basicconfigurator.h>
#include <log4cxx/logger.h>
#include <log4cxx/propertyconfigurator.h>

#include "AgentSignals.h"
#include "JsonRpcManager.h"
#include "MethodRegistration.h"
#include "QvtjRoutines.h"
#include "trace.h"

TServer srv;

#ifndef VLTAGENT_RELEASE
#define VLTAGENT_RELEASE "1.0.0"
#endif
// The parts after the release take 25 characters, which leaves 38 for VLTAGENT_RELEASE beside the
// final zero; a longer release text does not compile.
const char vltagent_version[64] = VLTAGENT_RELEASE " qvt " __DATE__ " " __TIME__;

namespace {

const char kLogConfigFile[] = "conf/log4j.properties";
const long kLogConfigWatchMs = 60000;

void openSyslog()
{
    openlog("vltagent", LOG_PID, LOG_DAEMON);
}

void atExitHandler()
{
    agentRunExitHandlerOnce();
}

}  // namespace

void logSignalInfo(int sig)
{
    char text[128];
    snprintf(text, sizeof(text), "Signal %d received. Exiting...", sig);
    openSyslog();
    syslog(LOG_DAEMON | LOG_NOTICE, "%s", text);
}

void ExitHandler()
{
    // Taken before anything else, since the version call and the logging below may change errno.
    int savedErrno = errno;
    const char *version = qvtjLibraryVersion();
    char text[256];
    if (savedErrno != 0)
        snprintf(text, sizeof(text), "Stopping vltagent. Version = %s. errno = %d: %s", version,
                 savedErrno, strerror(savedErrno));
    else
        snprintf(text, sizeof(text), "Stopping vltagent. Version = %s.", version);
    // A logging failure is swallowed so that the syslog line below still goes out.
    try {
        LOG4CXX_INFO(log4cxx::Logger::getRootLogger(), std::string(text));
    } catch (...) {
    }
    openSyslog();
    syslog(LOG_DAEMON | LOG_NOTICE, "Stopping vltagent. Version = %s", version);
}

void hba_api_init()
{
    char text[256];
    snprintf(text, sizeof(text), "Starting vltagent. Version = %s Libray version = %s",
             vltagent_version, qvtjLibraryVersion());
    // Gives the root logger a console appender first, so that the start line has somewhere to go
    // even when the properties file cannot be read.
    log4cxx::BasicConfigurator::configure();
    log4cxx::PropertyConfigurator::configureAndWatch(kLogConfigFile, kLogConfigWatchMs);
    LOG4CXX_INFO(log4cxx::Logger::getRootLogger(), std::string(text));
    openSyslog();
    syslog(LOG_DAEMON | LOG_NOTICE, "%s", text);
    JsonRpcManager::instance();
}

int CUnixAgent::run(TServer *server, bool as_daemon)
{
    // From here on TERM, INT and USR1 go to the signal thread only.
    agentBlockStopSignals();
    if (as_daemon) {
        // Text still buffered here would be copied into the child and could be printed twice.
        fflush(stdout);
        pid_t pid = fork();
        if (pid < 0)
            TraceExit("Unable to become a daemon");
        if (pid > 0)
            _exit(0);
    }
    // Runs after the fork, so the number written is that of the process that stays; -1 means no
    // pid file is open.
    if (server->pidfile != -1) {
        char pid[32];
        int length = snprintf(pid, sizeof(pid), "%d", static_cast<int>(getpid()));
        ssize_t written = write(server->pidfile, pid, static_cast<size_t>(length));
        (void)written;
        close(server->pidfile);
        server->pidfile = -1;
    }
    if (!agentStartSignalThread())
        TraceMsg("Unable to start the signal thread");
    hba_api_init();
    atexit(atExitHandler);
    printf("\nServer is running on port = %d secure port = %d\n", server->port, server->secureport);
    fflush(stdout);
    ServerRunOnDemand(server);
    // The accept loop ends only when a driver update stopped the server and
    // its script could not take the process over: the agent is down for good,
    // which a supervisor must see as a failure to restart it.
    ServerFree(server);
    return EXIT_FAILURE;
}

void agentStopServer()
{
    ServerStop(&srv);
}
