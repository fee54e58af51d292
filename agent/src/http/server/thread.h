// Thread and mutex wrappers of the server (POSIX threads, detached).
#pragma once

#include "server_types.h"

#include <pthread.h>

typedef pthread_t TThread;
typedef pthread_mutex_t TMutex;
typedef void (*TThreadProc)(void *argument);

// Starts a detached thread running function(argument); TRUE only if it started and detached.
boolean ThreadCreate(TThread *thread, TThreadProc function, void *argument);
void ThreadWait(uint32 milliseconds);
void ThreadClose(TThread *thread);

boolean MutexCreate(TMutex *mutex);
boolean MutexLock(TMutex *mutex);
boolean MutexUnlock(TMutex *mutex);
void MutexFree(TMutex *mutex);

// Milliseconds of the monotonic clock, for deadlines.
uint64 ClockMilliseconds();
