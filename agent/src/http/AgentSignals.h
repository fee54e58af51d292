// How the daemon meets signals. Until the server runs, every terminating or
// fatal signal writes "Signal %d received. Exiting..." with async-signal-safe
// calls only (standard output and the system log socket) and ends the
// process with status 1. Once running, TERM, INT and USR1 are blocked in
// every thread and taken by one signal thread, which writes the same lines,
// runs the exit handler and ends the process with status 1. HUP and PIPE are
// ignored throughout.
#ifndef AGENT_SRC_HTTP_AGENTSIGNALS_H
#define AGENT_SRC_HTTP_AGENTSIGNALS_H

#include <termios.h>

// Installs the handlers; call first thing in main.
void agentInstallSignalHandlers();

// Blocks TERM, INT and USR1 in the calling thread, so every thread started
// afterwards inherits the block. Call before the first thread starts.
void agentBlockStopSignals();

// Starts the thread that takes TERM, INT and USR1. Returns false when the
// thread cannot be started (the signals then stay blocked and pending).
bool agentStartSignalThread();

// Runs the exit handler exactly once, whoever asks first (atexit or the
// signal thread).
void agentRunExitHandlerOnce();

// Terminal settings saved while echo is off; restored on a fatal signal.
void agentRememberTerminal(const struct termios *saved);

#endif
