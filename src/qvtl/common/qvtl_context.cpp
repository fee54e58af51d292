// The library's process-wide context and its reset for tests.
#include "qvtl_context.h"

#include <new>

#include "qvtl_config.h"
#include "qvtl_discovery.h"
#include "qvtl_platform.h"

namespace {

qvtl_context *g_context = nullptr;

// In a fork's child only the forking thread runs, and it is inside no call
// of this library (a callback runs holding none of these), so whatever was
// held was held by a thread the child does not have; but a configuration
// transaction the forking thread opened stays its own.
void free_locks_in_child()
{
    qvtl_context &c = *g_context;
    new (&c.platform.attach_mutex) std::mutex;
    new (&c.config.vportmutex) std::mutex;
    if (c.txn.owner.load() != std::this_thread::get_id()) {
        new (&c.txn.mutex) std::mutex;
        c.txn.owner = std::thread::id();
        c.txn.lock_fd = -1;  // another thread's file lock: the child must not release it
        c.txn.target.clear();
    }
    new (&c.record_fields) std::mutex;
    new (&c.renames) std::mutex;
    c.records = PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP;
}

}  // namespace

qvtl_context &qvtl_ctx(void)
{
    static qvtl_context *context = [] {
        g_context = new qvtl_context();  // zeroed first, as a static one was
        pthread_atfork(nullptr, nullptr, free_locks_in_child);
        return g_context;
    }();
    return *context;
}

void qvtl_context_reset(void)
{
    qvtl_config_unload();
    qvtl_adapter_free();
    qvtl_config_reset();
    qvtl_discovery_state &d = qvtl_ctx().discovery;
    d.map_count = 0;
    d.qvt_inst_cnt = 0;
    d.application_id = qvt_aen_app_pmx;
    qvtl_platform_detach();
}
