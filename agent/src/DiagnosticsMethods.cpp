// Diagnostics and optics methods: request ids, queued tests and their start,
// cancellation and results, D-port mode and results, transceiver data.

#include "DiscoveryMethods.h"

#include "HbaAgentError.h"
#include "QvtjRoutines.h"
#include "RpcParams.h"

#include <vector>

namespace {

typedef RpcParams P;

// Queues one test: the request of the handler's positions, with "function".
Json::Value postTest(const Json::Value &params, const char *handler, const char *function)
{
    Json::Value request = P::build(params, handler);
    request["function"] = function;
    return libPostDiagnostics(request);
}

// The per-target members of one echo, ping or trace-route test. A target is
// an object or null (whose members all read as null).
struct Target {
    int vfId;
    std::string portWwn, localPortWwn, remotePortWwn;
};

// Queues one test per target of params[2] (the row's Skip position, read after
// the others) under one request id. Every target is converted before the
// first is queued, so bad input queues nothing. Returns the first error object the service answers (later targets
// are then not queued), else the last answer: null when all were queued or
// the list is empty.
Json::Value postTargets(const Json::Value &params, const char *handler, const char *function)
{
    Json::Value request = P::build(params, handler);
    request["function"] = function;
    const Json::Value &list = P::requireArray(params[2]);

    std::vector<Target> targets;
    for (const Json::Value &entry : list) {
        P::requireObject(entry);
        Target t;
        t.vfId = P::toInt(P::member(entry, "vfID"));
        if (t.vfId < 0)
            t.vfId = 0;
        t.portWwn = P::toText(P::member(entry, "portWwn"));
        t.localPortWwn = P::toText(P::member(entry, "localPortWwn"));
        t.remotePortWwn = P::toText(P::member(entry, "remotePortWwn"));
        targets.push_back(t);
    }

    Json::Value outcome;
    for (const Target &t : targets) {
        request["vfID"] = t.vfId;
        request["portWwn"] = t.portWwn;
        request["localPortWwn"] = t.localPortWwn;
        request["remotePortWwn"] = t.remotePortWwn;
        outcome = libPostDiagnostics(request);
        if (!P::member(outcome, "error").isNull())
            break;
    }
    return outcome;
}

}  // namespace

void DiscoveryMethods::getOpticsPOM(const Json::Value &request, Json::Value &response)
{
    response = libGetOpticsPOM(P::build(request, __func__));
}

void DiscoveryMethods::getOpticsSFP(const Json::Value &request, Json::Value &response)
{
    response = libGetOpticsSFP(P::build(request, __func__));
}

void DiscoveryMethods::getRequestID(const Json::Value &, Json::Value &response)
{
    response = libGetRequestID();
}

void DiscoveryMethods::startTests(const Json::Value &request, Json::Value &response)
{
    response = libStartTests(P::build(request, __func__));
}

void DiscoveryMethods::cancelTests(const Json::Value &request, Json::Value &response)
{
    response = libCancelTests(P::build(request, __func__));
}

void DiscoveryMethods::getDiagnosticsResults(const Json::Value &request, Json::Value &response)
{
    response = libGetDiagnosticsResults(P::build(request, __func__));
}

void DiscoveryMethods::dPortEnable(const Json::Value &request, Json::Value &response)
{
    response = libSetDport(P::build(request, __func__));
}

void DiscoveryMethods::getDPortTestResult(const Json::Value &request, Json::Value &response)
{
    response = libGetDPortTestResult(P::build(request, __func__));
}

void DiscoveryMethods::doQuickTest(const Json::Value &request, Json::Value &response)
{
    response = postTest(request, __func__, "QuickTest");
}

void DiscoveryMethods::doPOSTest(const Json::Value &request, Json::Value &response)
{
    response = postTest(request, __func__, "POSTest");
}

void DiscoveryMethods::doMemoryTest(const Json::Value &request, Json::Value &response)
{
    response = postTest(request, __func__, "MemoryTest");
}

void DiscoveryMethods::doQueueTest(const Json::Value &request, Json::Value &response)
{
    response = postTest(request, __func__, "QueueTest");
}

void DiscoveryMethods::doPCILoopbackTest(const Json::Value &request, Json::Value &response)
{
    response = postTest(request, __func__, "PCILoopbackTest");
}

void DiscoveryMethods::doDportTest(const Json::Value &request, Json::Value &response)
{
    response = postTest(request, __func__, "DPortTest");
}

void DiscoveryMethods::doLoopbackTest(const Json::Value &request, Json::Value &response)
{
    response = postTest(request, __func__, "LoopbackTest");
}

void DiscoveryMethods::doEthLoopbackTest(const Json::Value &request, Json::Value &response)
{
    response = postTest(request, __func__, "EthLoopbackTest");
}

void DiscoveryMethods::doLEDTest(const Json::Value &request, Json::Value &response)
{
    response = postTest(request, __func__, "LEDTest");
}

void DiscoveryMethods::doEchoTest(const Json::Value &request, Json::Value &response)
{
    response = postTargets(request, __func__, "EchoTest");
}

void DiscoveryMethods::doFCPingTest(const Json::Value &request, Json::Value &response)
{
    response = postTargets(request, __func__, "FCPingTest");
}

void DiscoveryMethods::doFCTraceRoute(const Json::Value &request, Json::Value &response)
{
    response = postTargets(request, __func__, "FCTraceTest");
}
