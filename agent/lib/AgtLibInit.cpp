/*
 * Starts and stops the agent's use of the adapter library. init_hba_lib stores the application id,
 * sets the root for host files and gathers the system details under a lock; register_for_events
 * and unregister_for_events turn event delivery on and off, and free_hba_lib ends with the
 * unregister step. The stop callback, application id and registered flag are process-wide atomics,
 * so they are read without the lock.
 */
#include "AgtLibInit.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "AgtLibEntry.h"
#include "AgtLibEvent.h"
#include "AgtLibHost.h"
#include "AgtLibLog.h"
#include "qvtl_aen.h"
#include "Mutex.h"

namespace {
RecursiveMutex agtRescanAdapters;
std::atomic<fnHandlerForApp*> stopAgentServer{nullptr};
std::atomic<int> app_id{0};
std::atomic<bool> gRegisteredForEvents{false};
} // namespace

extern "C" void updateStopAgentServerFn(fnHandlerForApp* cb)
{
    stopAgentServer.store(cb);
}

fnHandlerForApp* agtGetStopAgentServer()
{
    return stopAgentServer.load();
}

int agtGetAppId()
{
    return app_id.load();
}

Json::Value init_hba_lib(const Json::Value& request)
{
    return agtGuardedEntry("init_hba_lib", [&] {
        Json::Value result;
        // Without an appId the initialisation still goes on, and the id keeps its earlier value, 0
        // at first.
        if (request.isObject() && request.isMember("appId"))
            app_id.store(request["appId"].asInt());
        else
            AGT_LOG(AGT_LOG_ERROR, "Application have not passed appId. Continue ???");

        AGT_LOG(AGT_LOG_INFO, "Waiting for lock agtRescanAdapters...");
        // Held until the lambda returns, so two initialisations cannot set the root and gather
        // details at the same time.
        ScopedLock lock(agtRescanAdapters);
        AGT_LOG(AGT_LOG_INFO, "Acquired the lock agtRescanAdapters.");

        // The host files are read under the same root as the adapters'.
        const char* root = secure_getenv("QVT_ROOT");
        agtHostEnv().root = (root != nullptr && root[0] != '\0') ? root : "/";

        int rc = 0;
        getSystemDetails();
        AGT_LOG(AGT_LOG_TRACE, "Agent INIT is success.");
        result["result"] = rc;
        return result;
    });
}

Json::Value init_for_agent(const Json::Value& /*request*/)
{
    Json::Value result;
    result["result"] = 0;
    return result;
}

Json::Value register_for_events(const Json::Value& request)
{
    return agtGuardedEntry("register_for_events", [&] {
        bool dropOldEvents = false;
        if (request.isObject() && request.isMember("dropOldEvents"))
            dropOldEvents = request["dropOldEvents"].asBool();
        // Set before either registration call and kept when one fails, so a later unregister still
        // runs the full teardown.
        gRegisteredForEvents.store(true);

        int rc = hba_registerForEvents(dropOldEvents);
        if (rc != 0)
            AGT_LOG(AGT_LOG_ERROR, "hba_registerForEvents() failed...ret = %d", rc);

        qvt_status_t status = qvtl_aen_init();
        if (status != QVT_STATUS_OK)
            AGT_LOG(AGT_LOG_ERROR,
                    "Unable to initialize the Asynchronous Event Notification. ret = %d\n",
                    static_cast<int>(status));
        Json::Value result;
        result["result"] = static_cast<int>(status);
        return result;
    });
}

Json::Value unregister_for_events(const Json::Value& /*request*/)
{
    return agtGuardedEntry("unregister_for_events", [&] {
        Json::Value result;
        // The exchange lets just one of several concurrent callers do the teardown; the others get
        // an empty result without "status".
        if (!gRegisteredForEvents.exchange(false))
            return result;
        AGT_LOG(AGT_LOG_INFO, "Before qvtl_aen_exit");
        qvtl_aen_exit();
        AGT_LOG(AGT_LOG_INFO, "After qvtl_aen_exit");
        hba_deRegisterEvents();
        result["status"] = 0;
        return result;
    });
}

extern "C" int free_hba_lib(void)
{
    // Exceptions must not leave a function with C linkage, so they end here and the caller gets 0.
    try {
        unregister_for_events(Json::Value());

    } catch (...) {
        AGT_LOG(AGT_LOG_ERROR, "free_hba_lib: out of memory");
    }
    return 0;
}
