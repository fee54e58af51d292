// Diagnostics and optics methods: request ids, queued tests and their start,
// cancellation and results, D-port mode and results, transceiver data.

#include "DiscoveryMethods.h"

#include "HbaAgentError.h"
#include "QvtjRoutines.h"
#include "RpcParams.h"

#include <initializer_list>
#include <vector>

namespace {

typedef RpcParams P;

// Parameters of the tests that send frames through an adapter's PCI path or
// a D-port, and of the FC and Ethernet loopback tests.
const std::initializer_list<P::Slot> kFrameTestSlots = {
    {"requestID", P::Text},  {"hbaWwn", P::Text},      {"portWwn", P::Text},
    {"frameCount", P::Text}, {"dataPattern", P::Text}, {"numCycles", P::Int}};
const std::initializer_list<P::Slot> kLoopbackSlots = {
    {"requestID", P::Text},  {nullptr, P::Skip},      {"portWwn", P::Text},
    {"mode", P::Int},        {"speed", P::Int},       {"numCycles", P::Int},
    {"frameCount", P::Text}, {"dataPattern", P::Text}};

// Queues one test: "function" first, then the positions in order.
Json::Value postTest(const Json::Value &params, const char *handler, const char *function,
                     std::initializer_list<P::Slot> slots)
{
    P::checkCount(params, static_cast<unsigned>(slots.size()), handler);
    Json::Value request;
    request["function"] = function;
    Json::ArrayIndex position = 0;
    for (const P::Slot &slot : slots) {
        if (slot.kind != P::Skip)
            P::store(request, slot.key, slot.kind, params[position]);
        ++position;
    }
    return libPostDiagnostics(request);
}

// The per-target members of one echo, ping or trace-route test. A target is
// an object or null (whose members all read as null).
struct Target {
    int vfId;
    std::string portWwn, localPortWwn, remotePortWwn;
};

// Queues one test per target of params[2] under one request id. Every
// target is converted before the first is queued, so bad input queues
// nothing. Returns the first error object the service answers (later targets
// are then not queued), else the last answer: null when all were queued or
// the list is empty.
Json::Value postTargets(const Json::Value &params, const char *handler, const char *function)
{
    P::checkCount(params, 4, handler);
    Json::Value request;
    request["function"] = function;
    P::store(request, "requestID", P::Text, params[0]);
    P::store(request, "hbaWwn", P::Text, params[1]);
    P::store(request, "numCycles", P::Int, params[3]);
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
    response = libGetOpticsPOM(P::build(request, __func__, {{"portWwn", P::Text}}));
}

void DiscoveryMethods::getOpticsSFP(const Json::Value &request, Json::Value &response)
{
    response = libGetOpticsSFP(P::build(request, __func__, {{"indexStr", P::Text}}));
}

void DiscoveryMethods::getRequestID(const Json::Value &, Json::Value &response)
{
    response = libGetRequestID();
}

void DiscoveryMethods::startTests(const Json::Value &request, Json::Value &response)
{
    response = libStartTests(
        P::build(request, __func__, {{"requestID", P::Text}, {"stopOnError", P::Bool}}));
}

void DiscoveryMethods::cancelTests(const Json::Value &request, Json::Value &response)
{
    response = libCancelTests(P::build(request, __func__, {{"requestID", P::Text}}));
}

void DiscoveryMethods::getDiagnosticsResults(const Json::Value &request, Json::Value &response)
{
    response = libGetDiagnosticsResults(P::build(request, __func__, {{"requestID", P::Text}}));
}

void DiscoveryMethods::dPortEnable(const Json::Value &request, Json::Value &response)
{
    response = libSetDport(P::build(
        request, __func__, {{"requestID", P::Text}, {"portWwn", P::Text}, {"state", P::Bool}}));
}

void DiscoveryMethods::getDPortTestResult(const Json::Value &request, Json::Value &response)
{
    response = libGetDPortTestResult(P::build(request, __func__, {{"portWwn", P::Text}}));
}

void DiscoveryMethods::doQuickTest(const Json::Value &request, Json::Value &response)
{
    response =
        postTest(request, __func__, "QuickTest", {{"requestID", P::Text}, {"hbaWwn", P::Text}});
}

void DiscoveryMethods::doPOSTest(const Json::Value &request, Json::Value &response)
{
    response =
        postTest(request, __func__, "POSTest", {{"requestID", P::Text}, {"hbaWwn", P::Text}});
}

void DiscoveryMethods::doMemoryTest(const Json::Value &request, Json::Value &response)
{
    response =
        postTest(request, __func__, "MemoryTest", {{"requestID", P::Text}, {"hbaWwn", P::Text}});
}

void DiscoveryMethods::doQueueTest(const Json::Value &request, Json::Value &response)
{
    response = postTest(request, __func__, "QueueTest",
                        {{"requestID", P::Text}, {"hbaWwn", P::Text}, {"portWwn", P::Text}});
}

void DiscoveryMethods::doPCILoopbackTest(const Json::Value &request, Json::Value &response)
{
    response = postTest(request, __func__, "PCILoopbackTest", kFrameTestSlots);
}

void DiscoveryMethods::doDportTest(const Json::Value &request, Json::Value &response)
{
    response = postTest(request, __func__, "DPortTest", kFrameTestSlots);
}

void DiscoveryMethods::doLoopbackTest(const Json::Value &request, Json::Value &response)
{
    response = postTest(request, __func__, "LoopbackTest", kLoopbackSlots);
}

void DiscoveryMethods::doEthLoopbackTest(const Json::Value &request, Json::Value &response)
{
    response = postTest(request, __func__, "EthLoopbackTest", kLoopbackSlots);
}

void DiscoveryMethods::doLEDTest(const Json::Value &request, Json::Value &response)
{
    response = postTest(request, __func__, "LEDTest",
                        {{"requestID", P::Text},
                         {"hbaWwn", P::Text},
                         {"portWwn", P::Text},
                         {"ledBitmap", P::Int},
                         {"command", P::Int},
                         {"color", P::Int},
                         {"frequency", P::Int}});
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
