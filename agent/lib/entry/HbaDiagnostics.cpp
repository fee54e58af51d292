// The diagnostics entry points that answer at once: optics, D-port and the
// synchronous tests. The queue's entry points are in HbaDiagQueue.cpp.
#include "HbaDiagnostics.h"

#include <cstdio>
#include <ctime>

#include "AgtLibDiag.h"
#include "HbaDiagRequest.h"
#include "AgtLibEntry.h"
#include "AgtLibLog.h"
#include "FixedText.h"
#include "HbaAgentError.h"
#include "JsonValues.h"

namespace {

// The error arrives by value, so a replacement text changes only this copy; a null message leaves
// the error's own text in place.
Json::Value errorObject(HbaAgentError error, const std::string *message = nullptr)
{
    if (message != nullptr)
        error.setErrorString(*message);
    Json::Value result;
    updateErrorDetails(error, result);
    return result;
}

// "%X" of a data pattern, which the loopback tests read back as hexadecimal.
std::string hexPattern(unsigned pattern)
{
    // A 32-bit value needs at most 8 hexadecimal digits and the terminator, so 16 bytes are
    // enough. A request value of 255 becomes "FF" and 0 becomes "0", with no prefix or padding.
    char text[16];
    snprintf(text, sizeof text, "%X", pattern);
    return text;
}

}  // namespace

// Success is an array holding one entry, while failure is a plain error object, so a caller has to
// tell the two shapes apart.
Json::Value getOpticsPOM(const Json::Value &request)
{
    return agtGuardedEntry("getOpticsPOM", [&] {
        const std::string port = agtDiagText(request, "portWwn");
        AGT_LOG(AGT_LOG_TRACE, "Entering HbaDiagnostics::getOpticsPOM");
        // Zeroed first, so a field the adapter call leaves alone reads as zeros and not as
        // leftover stack bytes. The other entries prepare their result structures the same way.
        hbaOpticsCurrentPOMInfo_t pom = {};
        int rc = hba_getOpticsPOM(port, &pom);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getOpticsPOM returned error. ret : %d", rc);
            return errorObject(ErrorDiagOpticsPOM());
        }
        Json::Value entry;
        entry["temp"] = agtFieldText(pom.temperature);
        entry["biasCurrent"] = agtFieldText(pom.current);
        entry["txPower"] = agtFieldText(pom.txpower);
        entry["rxPower"] = agtFieldText(pom.rxpower);
        entry["supplyVoltage1"] = agtFieldText(pom.voltage);
        entry["alarmWarning"] = agtFieldText(pom.alarmWarn);
        Json::Value result;
        result.append(entry);
        AGT_LOG(AGT_LOG_TRACE, "hba_opticsPOMInfo_t is returned from HbaDiagnostics::getOpticsPOM");
        return result;
    });
}

// Returns one flat object, not an array as getOpticsPOM does, and picks the transceiver by
// "indexStr" instead of a port name.
Json::Value getOpticsSFP(const Json::Value &request)
{
    return agtGuardedEntry("getOpticsSFP", [&] {
        const std::string index = agtDiagText(request, "indexStr");
        AGT_LOG(AGT_LOG_TRACE, "Entering HbaDiagnostics::getOpticsSFP");
        hbaOpticsSFPInfo_t sfp = {};
        int rc = hba_getOpticsSFP(index, &sfp);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getOpticsSFP returned error - %d", rc);
            // Tested inside the failure branch so that an unsupported transceiver gets its own
            // error; each other nonzero result falls through to the general one.
            if (rc == kAgtDiagSfpUnsupported)
                return errorObject(ErrorDiagOpticsSFPUnSupp());
            return errorObject(ErrorDiagOpticsSFP());
        }
        Json::Value result;
        result["extendedID"] = agtFieldText(sfp.identifier);
        result["connectorType"] = agtFieldText(sfp.connector);
        result["transceiver"] = agtFieldText(sfp.transceiver);
        result["vendorName"] = agtFieldText(sfp.vendorName);
        result["serialNo"] = agtFieldText(sfp.vendorSerialNo);
        result["vendorPart"] = agtFieldText(sfp.vendorPartNo);
        result["vendorOUI"] = agtFieldText(sfp.vendorOui);
        result["revision"] = agtFieldText(sfp.vendorRevision);
        result["dateCode"] = agtFieldText(sfp.dateCode);
        result["speed"] = agtFieldText(sfp.speed);
        result["media"] = agtFieldText(sfp.media);
        result["encoding"] = agtFieldText(sfp.encoding);
        result["options"] = agtFieldText(sfp.options);
        result["baudRate"] = agtFieldText(sfp.baudRate);
        result["length50u"] = agtFieldText(sfp.length50u);
        result["length625u"] = agtFieldText(sfp.length625u);
        result["length9u1"] = agtFieldText(sfp.length9u1);
        result["length9u2"] = agtFieldText(sfp.length9u2);
        result["lengthCu"] = agtFieldText(sfp.lengthCu);
        result["lengthOM3"] = agtFieldText(sfp.lengthOM3);
        result["wavelength"] = agtFieldText(sfp.wavelength);
        result["brMax"] = agtFieldText(sfp.brMax);
        result["brMin"] = agtFieldText(sfp.brMin);
        AGT_LOG(AGT_LOG_TRACE, "hba_opticsSFPInfo_t is returned from HbaDiagnostics::getOpticsSFP");
        return result;
    });
}

Json::Value setDport(const Json::Value &request)
{
    return agtGuardedEntry("setDport", [&] {
        const std::string port = agtDiagText(request, "portWwn");
        const bool state = jsonBool(jsonMember(request, "state"), JsonBoolRule::Typed);
        AGT_LOG(AGT_LOG_TRACE, "Entering setDport");
        std::string output;
        int rc = hba_dPortEnable(port, state, output);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_dPortEnable returned error - %d", rc);
            // The text the call left in output replaces the error's own text even when it is
            // empty, because the pointer is never null here.
            return errorObject(ErrorUserSpecify(), &output);
        }
        Json::Value result;
        result["status"] = 0;
        AGT_LOG(AGT_LOG_TRACE, "setDportEnable is returned");
        return result;
    });
}

// Fetches the D-port result once and spreads it over three entries, which share one message and
// port but carry their own status. Without a final verdict the entries are still returned, with a
// provisional timestamp.
Json::Value getDPortTestResult(const Json::Value &request)
{
    return agtGuardedEntry("getDPortTestResult", [&] {
        const std::string port = agtDiagText(request, "portWwn");
        AGT_LOG(AGT_LOG_TRACE, "Entering HbaDiagnostics::getDPortTestResult");
        hbaDportTestInfo_t dport = {};
        hbaFcDiagInfo_t info = {};
        int rc = hba_getDportTestResult(port, &dport, &info);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getDportTestResult returned error. ret : %d", rc);
            const std::string text = agtFieldText(info.output);
            return errorObject(ErrorFetchDportTestResult(), &text);
        }
        const std::string verdict = agtFieldText(dport.status);
        // The match is exact, so any other text, an empty one included, counts as not finished.
        // This decides both whether the measurements join the message and which timestamp the
        // entries get. The name is legal for a variable, since final is special only in certain
        // declarations.
        const bool final = verdict == "Passed" || verdict == "Failed";
        std::string message = agtFieldText(info.output);
        if (final) {
            // The fixed text takes 69 characters and three 32-bit ints at most 11 each, 102 in
            // all, so 160 bytes hold it without truncation. The casts give %d the int it requires,
            // whatever the field types are.
            char numbers[160];
            snprintf(numbers, sizeof numbers,
                     ", RoundtripLinkLatency: %d, EstimatedCableDistance: %d, BuffersRequired: %d",
                     static_cast<int>(dport.roundtrip_latency),
                     static_cast<int>(dport.est_cable_distance),
                     static_cast<int>(dport.buffers_required));
            message += ", DportMode: " + agtFieldText(dport.mode) + numbers;
        }
        // Pairs each reported name with a reference into dport, so no sub-test is copied and dport
        // must outlive the table. The array order is the order of the entries in the reply.
        const struct {
            const char *name;
            const hbaDportSubTestInfo_t &subtest;
        } subtests[] = {{"electricalLoopBackTest", dport.electricLBTestInfo},
                        {"opticalLoopBackTest", dport.opticalLBTestInfo},
                        {"linkTrafficTest", dport.linkTrafficTestInfo}};
        Json::Value result;
        for (const auto &s : subtests) {
            Json::Value entry;
            if (final) {
                // Keeps the low 32 bits so that the value fits Json::UInt: 0x100000005 would be
                // stored as 5.
                entry["timestamp"] = static_cast<Json::UInt>(s.subtest.start_time & 0xffffffffu);
                entry["startDateStr"] = agtFieldText(s.subtest.start_date);
            } else {
                // Without a verdict the time of this request stands in, so later polls give later
                // timestamps, and "startDateStr" is left out.
                entry["timestamp"] = static_cast<Json::UInt64>(time(nullptr));
            }
            entry["message"] = message;
            entry["status"] = agtFieldText(s.subtest.status);
            entry["testConfig"] = "Port=" + port;
            entry["testName"] = s.name;
            result.append(entry);
        }
        AGT_LOG(AGT_LOG_TRACE, "Exiting getDPortTestResult");
        return result;
    });
}

// A test can fail in two ways. A nonzero rc returns early without frame counters; rc 0 with a
// nonzero lb.status, say 2, keeps the counters and still turns "failed" to true.
Json::Value diagLoopbackTest(const Json::Value &request)
{
    return agtGuardedEntry("diagLoopbackTest", [&] {
        const std::string port = agtDiagText(request, "portWwn");
        const unsigned speed = agtDiagNumber(request, "speed");
        const unsigned mode = agtDiagNumber(request, "mode");
        const unsigned frames = agtDiagNumber(request, "frameCount");
        const std::string pattern = hexPattern(agtDiagNumber(request, "dataPattern"));
        Json::Value result(Json::objectValue);
        AGT_LOG(AGT_LOG_TRACE, "Starting  HbaDiagnosticAction::doLoopbackTest");
        hbaLoopbackTestInfo_t lb = {};
        hbaFcDiagInfo_t info = {};
        // Mode comes before speed here, although the request is read the other way round; both are
        // unsigned, so a swap would compile unnoticed.
        int rc = hba_loopbackTest(port, mode, speed, frames, pattern, &lb, &info);
        agtDiagKeepText(result, info);
        result["failed"] = rc != 0;
        if (rc != 0) {
            AGT_LOG(AGT_LOG_TRACE, "Exiting. status !=0  HbaDiagnosticAction::doLoopbackTest");
            return result;
        }
        result["BadFrameOff"] = lb.badfrmoff;
        result["BadFrameNo"] = lb.badfrmnum;
        result["GoodFrameRcv"] = lb.numrcvfrm;
        if (lb.status != 0)
            result["failed"] = true;
        AGT_LOG(AGT_LOG_TRACE, "Exiting  HbaDiagnosticAction::doLoopbackTest");
        return result;
    });
}

// Reads no "speed" from the request and passes a constant in that argument position. Here rc alone
// decides "failed".
Json::Value diagEthLoopbackTest(const Json::Value &request)
{
    return agtGuardedEntry("diagEthLoopbackTest", [&] {
        const std::string port = agtDiagText(request, "portWwn");
        const unsigned mode = agtDiagNumber(request, "mode");
        const unsigned frames = agtDiagNumber(request, "frameCount");
        const std::string pattern = hexPattern(agtDiagNumber(request, "dataPattern"));
        Json::Value result(Json::objectValue);
        AGT_LOG(AGT_LOG_TRACE, "Starting diagEthLoopbackTest");
        hbaLoopbackTestInfo_t lb = {};
        hbaFcDiagInfo_t info = {};
        int rc = eth_loopbackTest(port, mode, 10, frames, pattern, &lb, &info);
        result["failed"] = rc != 0;
        // A result of 1 gives a reply with "failed" alone. Any other result, success included,
        // carries the code, text and counters: rc 0 yields "errorCode" 0 and "failed" false, rc 5
        // yields 5 and true.
        if (rc != 1) {
            result["errorCode"] = rc;
            result["isUnknownFailed"] = lb.unknownFailure;
            result["output"] = agtFieldText(info.output);
            result["BadFrameOff"] = lb.badfrmoff;
            result["BadFrameNo"] = lb.badfrmnum;
            result["GoodFrameRcv"] = lb.numrcvfrm;
            result["BadFrameInfo"] = lb.badfrminf;
            result["transmitFrames"] = lb.numtxmfrm;
            result["outstandingFrames"] = lb.numosffrm;
        }
        AGT_LOG(AGT_LOG_TRACE, rc != 0 ? "Exiting diagEthLoopbackTest. status != 0 "
                                       : "Exiting diagEthLoopbackTest");
        return result;
    });
}

Json::Value diagMemoryTest(const Json::Value &request)
{
    return agtGuardedEntry("diagMemoryTest", [&] {
        const std::string hbaWwn = agtDiagText(request, "hbaWwn");
        Json::Value result(Json::objectValue);
        AGT_LOG(AGT_LOG_TRACE, "Starting  HbaDiagnosticAction::doMemoryTest");
        hbaMemoryTestInfo_t mem = {};
        hbaFcDiagInfo_t info = {};
        int rc = hba_memoryTest(hbaWwn, &mem, &info);
        // Address and value details are added only for a failure other than kAgtDiagAdapterState,
        // so a client must treat these members as optional. The kept text and "failed" are handled
        // below for each outcome.
        if (rc != 0 && rc != kAgtDiagAdapterState) {
            result["status"] = mem.status;
            result["address"] = mem.addr;
            result["expected value"] = mem.exp;
            result["actual value"] = mem.act;
            result["error status"] = mem.err_status;
            result["error address"] = mem.err_addr;
            result["type"] = agtFieldText(mem.type);
        }
        result["failed"] = rc != 0;
        agtDiagKeepText(result, info);
        AGT_LOG(AGT_LOG_TRACE, "Exiting  HbaDiagnosticAction::doMemoryTest");
        return result;
    });
}

// Unlike the other two loopback tests, this call takes the data pattern as a number, so hexPattern
// is not used. Nothing from pci goes into the reply; the kept text and "failed" carry the outcome.
Json::Value diagPCILoopbackTest(const Json::Value &request)
{
    return agtGuardedEntry("diagPCILoopbackTest", [&] {
        const std::string port = agtDiagText(request, "portWwn");
        const unsigned pattern = agtDiagNumber(request, "dataPattern");
        const unsigned frames = agtDiagNumber(request, "frameCount");
        Json::Value result(Json::objectValue);
        AGT_LOG(AGT_LOG_TRACE, "Starting  HbaDiagnosticAction::doPCILoopbackTest");
        hbaPciLoopbackTestInfo_t pci = {};
        hbaFcDiagInfo_t info = {};
        int rc = hba_pciLoopbackTest(port, pattern, frames, &pci, &info);
        agtDiagKeepText(result, info);
        result["failed"] = rc != 0;
        AGT_LOG(AGT_LOG_TRACE, "Exiting  HbaDiagnosticAction::doPCILoopbackTest");
        return result;
    });
}
