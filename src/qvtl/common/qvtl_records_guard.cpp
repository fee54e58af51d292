// The discovery records' guard: the context's writer-preferring lock.
#include "qvtl_records_guard.h"

#include <assert.h>

#include "qvtl_context.h"

qvtl_records_read_guard::qvtl_records_read_guard()
{
    // Only the assert reads rc, so [[maybe_unused]] keeps a build with NDEBUG free of an
    // unused-variable warning.
    [[maybe_unused]] int rc = pthread_rwlock_rdlock(&qvtl_ctx().records);
    assert(rc == 0);
}

qvtl_records_read_guard::~qvtl_records_read_guard()
{
    pthread_rwlock_unlock(&qvtl_ctx().records);
}

qvtl_records_write_guard::qvtl_records_write_guard()
{
    [[maybe_unused]] int rc = pthread_rwlock_wrlock(&qvtl_ctx().records);
    assert(rc == 0);  // EDEADLK: this thread reads the records
}

qvtl_records_write_guard::~qvtl_records_write_guard()
{
    pthread_rwlock_unlock(&qvtl_ctx().records);
}

qvtl_records_try_read::qvtl_records_try_read()
    : held_(pthread_rwlock_tryrdlock(&qvtl_ctx().records) == 0)
{}

qvtl_records_try_read::~qvtl_records_try_read()
{
    // Only a successful try owns a read hold, and POSIX leaves unlocking a lock that the thread
    // does not hold undefined.
    if (held_)
        pthread_rwlock_unlock(&qvtl_ctx().records);
}
