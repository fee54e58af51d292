// The test runners: one cycle of one kind of test, reading its parameters
// from the posted request and leaving what the test reports as named
// results. They take no lock and run on their test's worker thread.
#include <cstdlib>
#include <exception>

#include "AgtLibDiag.h"
#include "HbaDiagRequest.h"
#include "AgtLibLog.h"
#include "FixedText.h"
#include "HbaDiagQueue.h"
#include "HbaDiagnosticAction.h"
#include "JsonValues.h"

namespace {

// A request's flag: false when missing; a text, array or object throws.
bool flagOf(const Json::Value &request, const char *key)
{
    return jsonBool(jsonMember(request, key), JsonBoolRule::Typed);
}

// A decimal number written as text, read as atoi does.
uint32_t decimalOf(const Json::Value &request, const char *key)
{
    // A missing member reads as "" and gives 0, as does text that does not start with a number.
    // Parsing stops at the first character that is not a digit, so "12ab" gives 12. The cast wraps
    // a negative text: "-1" becomes 4294967295.
    return static_cast<uint32_t>(atoi(agtDiagText(request, key).c_str()));
}

}  // namespace

// Returns 0 for a passed cycle and anything else for a failed one. The worker loop passes the same
// output object to each cycle of a test, so a named result stays until a later cycle overwrites
// it. Exceptions do not leave this method: a parameter of the wrong JSON type makes the cycle fail
// and the worker carries on.
int HbaDiagnosticAction::runCycle(Json::Value &output) const
{
    typedef int (HbaDiagnosticAction::*Runner)(Json::Value &) const;
    static const struct {
        const char *name;
        Runner runner;
    } kRunners[] = {
        {"QuickTest", &HbaDiagnosticAction::doQuickTest},
        {"POSTest", &HbaDiagnosticAction::doPOSTest},
        {"MemoryTest", &HbaDiagnosticAction::doMemoryTest},
        {"PCILoopbackTest", &HbaDiagnosticAction::doPCILoopbackTest},
        {"LoopbackTest", &HbaDiagnosticAction::doLoopbackTest},
        {"EthLoopbackTest", &HbaDiagnosticAction::doEthLoopbackTest},
        {"QueueTest", &HbaDiagnosticAction::doQueueTest},
        {"LEDTest", &HbaDiagnosticAction::doLEDTest},
        {"BeaconTest", &HbaDiagnosticAction::doBeaconTest},
        {"EchoTest", &HbaDiagnosticAction::doEchoTest},
        {"FCPingTest", &HbaDiagnosticAction::doFCPingTest},
        {"FCTraceTest", &HbaDiagnosticAction::doFCTraceRoute},
        {"DPortTest", &HbaDiagnosticAction::doDPortTest},
    };
    try {
        HbaDiagnostics::Runner replacement = m_queue.runner();
        if (replacement)
            return replacement(m_function, m_input, output);
        // Names are compared exactly, including case. "FCTraceTest" is the one whose method is not
        // named after it.
        for (const auto &entry : kRunners)
            if (m_function == entry.name)
                return (this->*entry.runner)(output);
        // A name that is not in the table counts as a failed cycle and leaves no named results.
        return 1;
    } catch (const std::exception &e) {
        // Only the log gets the reason. Results stored before the exception stay in output.
        AGT_LOG(AGT_LOG_ERROR, "%s: cycle failed: %s", m_function.c_str(), e.what());
    } catch (...) {
        AGT_LOG(AGT_LOG_ERROR, "%s: cycle failed", m_function.c_str());
    }
    return 1;
}

// Calls no library function: the cycle passes at once and adds no named results.
int HbaDiagnosticAction::doQuickTest(Json::Value &) const
{
    return 0;
}

int HbaDiagnosticAction::doPOSTest(Json::Value &output) const
{
    hbaPostTestInfo_t post = {};
    // When the call itself fails, nothing is stored and the three results below are left as they
    // were.
    if (hba_postTest(agtDiagText(m_input, "hbaWwn"), &post) != 0)
        return 1;
    // Stored before the verdict, so a failed cycle still shows which part did not pass.
    output["internal SRAM"] = post.imist_pass;
    output["external SRAM"] = post.emist_pass;
    output["serdes"] = post.serdes_pass;
    // All three parts must pass: 1, 1 and 0 gives a failed cycle.
    return post.imist_pass && post.emist_pass && post.serdes_pass ? 0 : 1;
}

int HbaDiagnosticAction::doMemoryTest(Json::Value &output) const
{
    const std::string hbaWwn = agtDiagText(m_input, "hbaWwn");
    AGT_LOG(AGT_LOG_TRACE, "Starting  HbaDiagnosticAction::doMemoryTest");
    hbaMemoryTestInfo_t mem = {};
    hbaFcDiagInfo_t info = {};
    const int rc = hba_memoryTest(hbaWwn, &mem, &info);
    agtDiagKeepText(output, info);
    // The failure details are stored only for a test that ran and found an error. A pass has none,
    // and kAgtDiagAdapterState is reported through the return code and the text alone.
    if (rc != 0 && rc != kAgtDiagAdapterState) {
        output["status"] = mem.status;
        output["address"] = mem.addr;
        output["expected value"] = mem.exp;
        output["actual value"] = mem.act;
        output["error status"] = mem.err_status;
        output["error address"] = mem.err_addr;
        output["type"] = agtFieldText(mem.type);
    }
    AGT_LOG(AGT_LOG_TRACE, "Exiting  HbaDiagnosticAction::doMemoryTest");
    return rc;
}

int HbaDiagnosticAction::doPCILoopbackTest(Json::Value &output) const
{
    const std::string port = agtDiagText(m_input, "portWwn");
    // Here the pattern is a decimal number written as text. The loopback runners below pass the
    // same key on as text without parsing it.
    const uint32_t pattern = decimalOf(m_input, "dataPattern");
    const uint32_t frames = decimalOf(m_input, "frameCount");
    AGT_LOG(AGT_LOG_TRACE, "Starting  HbaDiagnosticAction::doPCILoopbackTest");
    hbaPciLoopbackTestInfo_t pci = {};
    hbaFcDiagInfo_t info = {};
    // What the call writes into pci is not reported; the result is made of the text and the return
    // code.
    const int rc = hba_pciLoopbackTest(port, pattern, frames, &pci, &info);
    agtDiagKeepText(output, info);
    AGT_LOG(AGT_LOG_TRACE, "Exiting  HbaDiagnosticAction::doPCILoopbackTest");
    return rc;
}

int HbaDiagnosticAction::doLoopbackTest(Json::Value &output) const
{
    return runLoopback(output, false);
}

int HbaDiagnosticAction::doEthLoopbackTest(Json::Value &output) const
{
    return runLoopback(output, true);
}

// The FC and Ethernet loopback runners: the same keys and named results;
// "GoodFrameRcv" adds up over the cycles of the test.
int HbaDiagnosticAction::runLoopback(Json::Value &output, bool ethernet) const
{
    const char *name = ethernet ? "doEthLoopbackTest" : "doLoopbackTest";
    const std::string port = agtDiagText(m_input, "portWwn");
    // Speed and mode must be JSON numbers while frameCount is text, as in "speed": 8,
    // "frameCount": "100". A speed posted as text throws and fails the cycle.
    const uint32_t speed = agtDiagNumber(m_input, "speed");
    const uint32_t mode = agtDiagNumber(m_input, "mode");
    const std::string pattern = agtDiagText(m_input, "dataPattern");
    const uint32_t frames = decimalOf(m_input, "frameCount");
    AGT_LOG(AGT_LOG_TRACE, "Starting  HbaDiagnosticAction::%s", name);
    hbaLoopbackTestInfo_t lb = {};
    hbaFcDiagInfo_t info = {};
    // The library takes mode before speed, the reverse of the order they are read in above. Both
    // are uint32_t, so the compiler would not notice a swap.
    const int rc = ethernet ? eth_loopbackTest(port, mode, speed, frames, pattern, &lb, &info)
                            : hba_loopbackTest(port, mode, speed, frames, pattern, &lb, &info);
    agtDiagKeepText(output, info);
    if (rc != 0) {
        AGT_LOG(AGT_LOG_TRACE, "Exiting. status !=0  HbaDiagnosticAction::%s", name);
        // Leaving here keeps the frame counters as they were, so "GoodFrameRcv" still holds the
        // sum of the earlier cycles.
        return 1;
    }
    output["BadFrameOff"] = lb.badfrmoff;
    output["BadFrameNo"] = lb.badfrmnum;
    // On the first cycle the lookup creates a null member, which is not an int, so the sum starts
    // from 0.
    const Json::Value &before = output["GoodFrameRcv"];
    const int earlier = before.isInt() ? before.asInt() : 0;
    // With 100 frames in the first cycle and 150 in the second this stores 250. The addition is
    // unsigned so that a large sum wraps instead of overflowing a signed int.
    output["GoodFrameRcv"] = static_cast<int>(static_cast<unsigned>(earlier) + lb.numrcvfrm);
    AGT_LOG(AGT_LOG_TRACE, "Exiting  HbaDiagnosticAction::%s", name);
    // A second verdict: the call can succeed while the test it ran reports a failure. The counters
    // are already stored in that case.
    return lb.status != 0 ? 1 : 0;
}

int HbaDiagnosticAction::doQueueTest(Json::Value &output) const
{
    const std::string port = agtDiagText(m_input, "portWwn");
    AGT_LOG(AGT_LOG_TRACE, "Starting  HbaDiagnosticAction::doQueueTest");
    hbaFcDiagInfo_t info = {};
    // Any error code is reduced to 1 below, so the text is what tells failures apart.
    const int rc = hba_queueTest(port, &info);
    agtDiagKeepText(output, info);
    if (rc != 0) {
        AGT_LOG(AGT_LOG_TRACE, "Exiting. status !=0  HbaDiagnosticAction::doQueueTest");
        return 1;
    }
    return 0;
}

int HbaDiagnosticAction::doLEDTest(Json::Value &) const
{
    const std::string port = agtDiagText(m_input, "portWwn");
    // The casts keep only the low bits: a bitmap of 256 becomes 0, and a frequency of 65537
    // becomes 1. Missing members are sent as 0.
    const uint8_t bitmap = static_cast<uint8_t>(agtDiagNumber(m_input, "ledBitmap"));
    const uint8_t command = static_cast<uint8_t>(agtDiagNumber(m_input, "command"));
    const uint8_t color = static_cast<uint8_t>(agtDiagNumber(m_input, "color"));
    const uint16_t frequency = static_cast<uint16_t>(agtDiagNumber(m_input, "frequency"));
    return hba_ledTest(port, bitmap, command, color, frequency) != 0 ? 1 : 0;
}

int HbaDiagnosticAction::doBeaconTest(Json::Value &) const
{
    const std::string hbaWwn = agtDiagText(m_input, "hbaWwn");
    // A request without "beaconOn" is sent as false, and one without "duration" as 0.
    const bool on = flagOf(m_input, "beaconOn");
    const uint32_t duration = agtDiagNumber(m_input, "duration");
    return hba_beaconTest(hbaWwn, on, duration) != 0 ? 1 : 0;
}

int HbaDiagnosticAction::doEchoTest(Json::Value &output) const
{
    const std::string port = agtDiagText(m_input, "portWwn");
    const std::string local = agtDiagText(m_input, "localPortWwn");
    const std::string remote = agtDiagText(m_input, "remotePortWwn");
    AGT_LOG(AGT_LOG_TRACE, "Starting  HbaDiagnosticAction::doFCEchoTest");
    hbaFcDiagInfo_t info = {};
    // Missing names are passed on as empty text, not rejected here. The library's code is returned
    // unchanged, and its text is kept for a pass and a failure alike.
    const int rc = hba_fcEchoTest(port, local, remote, &info);
    agtDiagKeepText(output, info);
    AGT_LOG(AGT_LOG_TRACE, "Exiting  HbaDiagnosticAction::doFCEchoTest");
    return rc;
}

int HbaDiagnosticAction::doFCPingTest(Json::Value &output) const
{
    const std::string port = agtDiagText(m_input, "portWwn");
    const std::string local = agtDiagText(m_input, "localPortWwn");
    const std::string remote = agtDiagText(m_input, "remotePortWwn");
    // Only the low 16 bits are kept, and a missing "vfID" is sent as 0.
    const uint16_t vfId = static_cast<uint16_t>(agtDiagNumber(m_input, "vfID"));
    AGT_LOG(AGT_LOG_TRACE, "Starting  HbaDiagnosticAction::doFCPingTest");
    hbaFcDiagInfo_t info = {};
    const int rc = hba_fcPingTest(port, local, remote, vfId, &info);
    agtDiagKeepText(output, info);
    AGT_LOG(AGT_LOG_TRACE, "Exiting  HbaDiagnosticAction::doFCPingTest");
    return rc;
}

int HbaDiagnosticAction::doFCTraceRoute(Json::Value &output) const
{
    const std::string port = agtDiagText(m_input, "portWwn");
    const std::string local = agtDiagText(m_input, "localPortWwn");
    const std::string remote = agtDiagText(m_input, "remotePortWwn");
    const uint16_t vfId = static_cast<uint16_t>(agtDiagNumber(m_input, "vfID"));
    AGT_LOG(AGT_LOG_TRACE, "Inside the HbaDiagnosticAction::doFCTraceRoute");
    hbaFcDiagInfo_t info = {};
    // Takes the same parameters as the ping test. The text in info is the only named result the
    // trace leaves.
    const int rc = hba_fcTraceRouteTest(port, local, remote, vfId, &info);
    agtDiagKeepText(output, info);
    AGT_LOG(AGT_LOG_TRACE, "Exiting  HbaDiagnosticAction::doFCTraceRoute");
    return rc;
}

int HbaDiagnosticAction::doDPortTest(Json::Value &output) const
{
    // The read still matters: an "hbaWwn" of the wrong JSON type throws here and fails the cycle
    // before the library is called.
    agtDiagText(m_input, "hbaWwn");  // read as posted, not used
    const std::string port = agtDiagText(m_input, "portWwn");
    const uint32_t pattern = decimalOf(m_input, "dataPattern");
    const uint32_t frames = decimalOf(m_input, "frameCount");
    AGT_LOG(AGT_LOG_TRACE, "Inside the HbaDiagnosticAction::doDPortTest");
    // Zeroed because the mode, latency, distance and buffer fields are stored below even when the
    // call fails.
    hbaDportTestInfo_t dport = {};
    hbaFcDiagInfo_t info = {};
    const int rc = hba_dPortTest(port, pattern, frames, &dport, &info);
    agtDiagKeepText(output, info);
    output["dportMode"] = agtFieldText(dport.mode);
    output["RoundtripLinkLatency"] = dport.roundtrip_latency;
    output["EstimatedCableDistance"] = dport.est_cable_distance;
    output["BuffersRequired"] = static_cast<int>(dport.buffers_required);
    // A failed run adds no subtest results. getDiagLogs() then uses the status and time of the log
    // record instead.
    if (rc != 0)
        return rc;
    // Pointers to members let one loop copy the three subtests. getDiagLogs() builds the same keys
    // from the same prefixes, "elb_status" for one, so a prefix must be changed in both places.
    static const struct {
        const char *prefix;
        hbaDportSubTestInfo_t hbaDportTestInfo_t::*subtest;
    } kSubtests[] = {{"elb_", &hbaDportTestInfo_t::electricLBTestInfo},
                     {"olb_", &hbaDportTestInfo_t::opticalLBTestInfo},
                     {"lt_", &hbaDportTestInfo_t::linkTrafficTestInfo}};
    for (const auto &s : kSubtests) {
        const hbaDportSubTestInfo_t &sub = dport.*s.subtest;
        const std::string prefix = s.prefix;
        output[prefix + "status"] = agtFieldText(sub.status);
        output[prefix + "startDateStr"] = agtFieldText(sub.start_date);
        // The mask keeps the low 32 bits so that the value fits Json::UInt: 4294967301 would be
        // stored as 5.
        output[prefix + "time"] = static_cast<Json::UInt>(sub.start_time & 0xffffffffu);
    }
    AGT_LOG(AGT_LOG_TRACE, "Exiting  HbaDiagnosticAction::doDPortTest");
    return 0;
}
