// Lock classes shared by the agent daemon and the agent library.
//
// Mutex is the lock interface, RecursiveMutex its implementation over one
// recursive POSIX mutex, and ScopedLock holds a Mutex for the length of a
// scope, so every path out of the scope (exceptions included) releases it.
#ifndef AGENT_INCLUDE_MUTEX_H
#define AGENT_INCLUDE_MUTEX_H

#include <pthread.h>

class Mutex {
public:
    Mutex() = default;
    virtual ~Mutex() = default;

    // Takes the lock, waiting as long as another thread holds it.
    // Returns 0 on success, otherwise the pthread error number.
    virtual int lock() = 0;

    // Releases the lock once. Returns 0 on success, otherwise the pthread
    // error number (the lock is left as it was).
    virtual int unlock() = 0;

    Mutex(const Mutex &) = delete;
    Mutex &operator=(const Mutex &) = delete;
};

class RecursiveMutex : public Mutex {
public:
    RecursiveMutex()
    {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutex_init(&m_lock, &attr);
        pthread_mutexattr_destroy(&attr);
    }

    ~RecursiveMutex() override { pthread_mutex_destroy(&m_lock); }

    // The owning thread may lock again; each lock needs its own unlock.
    int lock() override { return pthread_mutex_lock(&m_lock); }

    int unlock() override { return pthread_mutex_unlock(&m_lock); }

    // True while another thread holds the mutex. The holder itself gets
    // false, since the recursive try-lock succeeds for the owner.
    bool IsMutexInUse()
    {
        if (pthread_mutex_trylock(&m_lock) != 0)
            return true;
        pthread_mutex_unlock(&m_lock);
        return false;
    }

private:
    pthread_mutex_t m_lock;
};

class ScopedLock {
public:
    explicit ScopedLock(Mutex &mutex) : m_mutex(mutex) { m_mutex.lock(); }
    virtual ~ScopedLock() { m_mutex.unlock(); }

    ScopedLock(const ScopedLock &) = delete;
    ScopedLock &operator=(const ScopedLock &) = delete;

private:
    Mutex &m_mutex;
};

#endif
