#ifndef QVTL_CONTEXT_H
#define QVTL_CONTEXT_H

// The adapter access library's process-wide state in one place: the
// platform, what discovery found, the configuration store and its
// transaction. Reached through qvtl_ctx(); tests return it to its first-use
// state with qvtl_context_reset().

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "qvt_platform_ops.h"
#include "qvtl_config_store.h"
#include "qvtl_discovery_state.h"

// Which operations table is in use, its per-root instance and the library it
// came from. Chosen at first use from QVT_ROOT and QVT_PLATFORM.
struct qvtl_platform_context {
    std::mutex attach_mutex;
    std::atomic<bool> attached{false};
    const qvt_platform_ops_t *ops = nullptr;
    void *self = nullptr;
    void *library = nullptr;  // dlopen handle; closed only by qvtl_platform_release
    std::string root = "/";
    int load_errno = 0;  // why the platform failed, when it did
};

// The open /etc/qvt.conf transaction of this process.
struct qvtl_config_txn {
    std::mutex mutex;                        // one transaction per process at a time
    std::atomic<std::thread::id> owner{};    // thread holding the transaction
    int lock_fd = -1;                        // descriptor holding the file lock
    std::string target;                      // the locked file: the path with its links followed
    std::atomic<unsigned long> rewrites{0};  // files rewritten by this process
    std::string loaded;                      // the file's text as the transaction read it
};

struct qvtl_context {
    qvtl_platform_context platform;
    qvtl_discovery_state discovery;
    qvtl_config_store config;
    qvtl_config_txn txn;
    // Guards the fields of handles and adapters that change after discovery
    // (a function's port name, current MAC and created vHBA number, an
    // adapter's name): their writers and every reader that may run beside
    // them hold it, whole-handle copies included. Held for the field alone,
    // never over a driver command.
    std::mutex record_fields;
    // Serialises the renames of adapters and ports from the first driver
    // command to the file, so that the driver, the record and the file end
    // with the name of the same call.
    std::mutex renames;
    // The discovery records' guard (qvtl_records_guard.h).
    pthread_rwlock_t records = PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP;
};

// The process's context; never NULL, created at first use. It is never
// destroyed: a thread still inside a call as the process exits reads it.
// A fork's child gets its locks free (the threads that held them are not
// in the child) and no configuration transaction.
qvtl_context &qvtl_ctx(void);

// Returns the library to its first-use state: discovered adapters and handles
// freed, the configuration store emptied, this thread's open transaction
// abandoned, the platform detached (chosen again from the environment at
// the next call). For tests: no other thread may use the library meanwhile.
void qvtl_context_reset(void);

#endif
