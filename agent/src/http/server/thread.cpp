/*
 * Runs a function on a detached thread by passing it through a heap record, and wraps pthread
 * mutexes, an uninterrupted sleep and the monotonic clock.
 */
#include "thread.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

struct ThreadStart {
    TThreadProc function;
    void *argument;
};

void *threadTrampoline(void *raw)
{
    // The new thread owns the record; copying it first frees the heap block even if the function
    // never returns.
    ThreadStart start = *static_cast<ThreadStart *>(raw);
    free(raw);
    start.function(start.argument);
    return nullptr;
}

}  // namespace

boolean ThreadCreate(TThread *thread, TThreadProc function, void *argument)
{
    ThreadStart *start = static_cast<ThreadStart *>(malloc(sizeof(ThreadStart)));
    if (!start)
        return FALSE;
    start->function = function;
    start->argument = argument;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        free(start);
        return FALSE;
    }
    // Created detached, so a thread that ends at once never races a later detach.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    int rc = pthread_create(thread, &attr, threadTrampoline, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // No thread started, so the record is still ours to free.
        free(start);
        return FALSE;
    }
    return TRUE;
}

void ThreadWait(uint32 milliseconds)
{
    // 1500 ms becomes 1 s and 500000000 ns; nanosleep rejects nanoseconds of a full second or
    // more.
    struct timespec delay = {time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    // A signal leaves the remaining time in delay, so the retry sleeps only that.
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

// A detached thread releases its own resources when it ends.
void ThreadClose(TThread *) {}

boolean MutexCreate(TMutex *mutex)
{
    return pthread_mutex_init(mutex, nullptr) == 0;
}

boolean MutexLock(TMutex *mutex)
{
    return pthread_mutex_lock(mutex) == 0;
}

boolean MutexUnlock(TMutex *mutex)
{
    return pthread_mutex_unlock(mutex) == 0;
}

void MutexFree(TMutex *mutex)
{
    pthread_mutex_destroy(mutex);
}

uint64 ClockMilliseconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Fractions are dropped: 2 s and 345678901 ns give 2345.
    return uint64(now.tv_sec) * 1000u + uint64(now.tv_nsec) / 1000000u;
}
