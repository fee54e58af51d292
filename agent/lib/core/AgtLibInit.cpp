#include "AgtLibInit.h"

#include <atomic>
#include <cstring>
#include <string>

#include "AgtLibGuard.h"
#include "AgtLibEvent.h"
#include "AgtLibHost.h"
#include "AgtLibLog.h"
#include "JsonValues.h"
#include "AgtLibInventory.h"
#include "AgtLibLifecycle.h"
#include "qvtl_aen.h"
#include "qvtl_discovery.h"
#include "qvtl_ioc.h"
#include "qvtl_platform.h"

namespace {
std::atomic<fnHandlerForApp *> stopAgentServer{nullptr};
std::atomic<int> app_id{qvt_aen_app_pmx};
std::atomic<bool> gRegisteredForEvents{false};

// Registers the event callbacks (replaying or dropping the queued events)
// and starts delivery; the start's status. The caller holds the lifecycle.
qvt_status_t startEvents(const AgtLifecycleHold &, bool dropOldEvents)
{
    gRegisteredForEvents.store(true);
    int rc = hba_registerForEvents(dropOldEvents);
    if (rc != 0)
        AGT_LOG(AGT_LOG_ERROR, "hba_registerForEvents() failed...ret = %d", rc);

    qvt_status_t status = qvtl_aen_init();
    if (status != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_ERROR,
                "Unable to initialize the Asynchronous Event Notification. ret = %d\n",
                static_cast<int>(status));
    return status;
}

// Stops delivery, waiting for a callback that runs unless it runs on this
// very thread (a callback that stops the library: its thread ends once the
// callback returns), then removes every registration. False when events
// were not registered. The caller holds the lifecycle.
bool stopEvents(const AgtLifecycleHold &lifecycle)
{
    if (!gRegisteredForEvents.exchange(false))
        return false;
    AGT_LOG(AGT_LOG_INFO, "Before qvtl_aen_exit");
    {
        AgtEventThreadStop stopping(lifecycle);
        qvtl_aen_exit();
    }
    AGT_LOG(AGT_LOG_INFO, "After qvtl_aen_exit");
    hba_deRegisterEvents();
    return true;
}

// The answer of a JSON start or end call that was refused: the error object
// with the reason.
Json::Value refusedAnswer(const char *call, const AgtLifecycleHold &lifecycle)
{
    ErrorUserSpecify error;
    error.setErrorString(std::string(call) + " refused: " + lifecycle.refusal());
    Json::Value result;
    updateErrorDetails(error, result);
    return result;
}

// Takes event delivery and the registrations down for a rebuild of the
// inventory, whose handles they name, and makes them again when it goes:
// declared before the inventory's guard, after that guard is released. The
// events that came meanwhile were delivered as they came; the queued ones
// are dropped.
class EventsPausedForRebuild {
public:
    explicit EventsPausedForRebuild(const AgtLifecycleHold &lifecycle)
        : lifecycle_(lifecycle), events_(stopEvents(lifecycle))
    {}
    ~EventsPausedForRebuild()
    {
        if (!events_)
            return;
        try {
            startEvents(lifecycle_, true);
        } catch (...) {
            AGT_LOG(AGT_LOG_ERROR, "init_hba_lib: events not registered again: out of memory");
        }
    }
    EventsPausedForRebuild(const EventsPausedForRebuild &) = delete;
    EventsPausedForRebuild &operator=(const EventsPausedForRebuild &) = delete;

private:
    const AgtLifecycleHold &lifecycle_;
    const bool events_;
};

// The application an "appId" names. The ids 0-7 are values of the
// application enum (0-4 named, 5-7 handed to the driver as they are); any
// other is none of its values and starts as the default application 0.
int applicationOf(int appId)
{
    const int kLastApplicationValue = 7;  // the enum's values fill three bits
    if (appId >= qvt_aen_app_pmx && appId <= kLastApplicationValue)
        return appId;
    AGT_LOG(AGT_LOG_WARN, "appId %d names no application; using %d", appId,
            static_cast<int>(qvt_aen_app_pmx));
    return qvt_aen_app_pmx;
}
}  // namespace

extern "C" void updateStopAgentServerFn(fnHandlerForApp *cb)
{
    stopAgentServer.store(cb);
}

fnHandlerForApp *agtGetStopAgentServer()
{
    return stopAgentServer.load();
}

int agtGetAppId()
{
    return app_id.load();
}

Json::Value init_hba_lib(const Json::Value &request)
{
    return agtGuardedEntry("init_hba_lib", [&] {
        AgtLifecycleHold lifecycle("init_hba_lib");
        if (lifecycle.refusal())
            return refusedAnswer("init_hba_lib", lifecycle);
        Json::Value result;
        const Json::Value &appId = jsonMember(request, "appId");
        if (request.isObject() && request.isMember("appId"))
            app_id.store(applicationOf(jsonInt(appId)));
        else
            AGT_LOG(AGT_LOG_ERROR, "Application have not passed appId. Continue ???");

        // A second start replaces the handles that registrations name.
        EventsPausedForRebuild events(lifecycle);
        AgtInventoryWriteGuard inventory;
        hba_cache.adapterInfo.clear();
        memset(&hba_cache.hostInfo, 0, sizeof hba_cache.hostInfo);

        AGT_LOG(AGT_LOG_INFO, "Waiting for lock agtRescanAdapters...");
        ScopedLock lock(agtRescanAdapters);
        AGT_LOG(AGT_LOG_INFO, "Acquired the lock agtRescanAdapters.");

        // The host files are read under the same root as the adapters'.
        agtHostEnv().root = qvtl_pf_root();

        int rc = init_for_qvtl(static_cast<qvt_aen_app_t>(agtGetAppId()));
        if (rc != 0)
            AGT_LOG(AGT_LOG_ERROR, "init_for_qvtl() failed..");

        getSystemDetails();
        print_cache();
        print_maplist();
        AGT_LOG(AGT_LOG_TRACE, "Agent INIT is success.");
        result["result"] = rc;
        return result;
    });
}

Json::Value init_for_agent(const Json::Value & /*request*/)
{
    Json::Value result;
    result["result"] = 0;
    return result;
}

Json::Value register_for_events(const Json::Value &request)
{
    return agtGuardedEntry("register_for_events", [&] {
        bool dropOldEvents = false;
        dropOldEvents = jsonBool(jsonMember(request, "dropOldEvents"), JsonBoolRule::Typed);
        AgtLifecycleHold lifecycle("register_for_events");
        if (lifecycle.refusal())
            return refusedAnswer("register_for_events", lifecycle);
        Json::Value result;
        result["result"] = static_cast<int>(startEvents(lifecycle, dropOldEvents));
        return result;
    });
}

Json::Value unregister_for_events(const Json::Value & /*request*/)
{
    return agtGuardedEntry("unregister_for_events", [&] {
        AgtLifecycleHold lifecycle("unregister_for_events");
        if (lifecycle.refusal())
            return refusedAnswer("unregister_for_events", lifecycle);
        Json::Value result;
        if (stopEvents(lifecycle))
            result["status"] = 0;
        return result;
    });
}

extern "C" int free_hba_lib(void)
{
    try {
        AgtLifecycleHold lifecycle("free_hba_lib");
        if (lifecycle.refusal())
            return -1;
        stopEvents(lifecycle);

        // Waits for the requests that still read the inventory or use its
        // handles; lookups made afterwards miss.
        AgtInventoryWriteGuard inventory;
        for (pvtAdapterInfo_t &adapter : hba_cache.adapterInfo) {
            for (pvtPortInfo_t &port : adapter.portList) {
                for (pvtIocInfo_t &ioc : port.iocList)
                    qvtl_ioc_close(ioc.pQvtl);
                port.iocList.clear();
            }
            adapter.portList.clear();
        }
        hba_cache.adapterInfo.clear();
        cleanCacheAndMap();
        qvtl_adapter_free();
        qvtl_libexit();

    } catch (...) {
        AGT_LOG(AGT_LOG_ERROR, "free_hba_lib: out of memory");
    }
    return 0;
}
