/*
 * Carries one queued test from creation to its log entries. start() turns a ready test into a
 * running one and creates a detached thread, which runs the cycles in threadFunction() and then,
 * in finishWorker(), hands the test back to the queue and has the job's next one started. The
 * status, output, cancel flag and records are shared with the queue's callers, so the worker
 * touches them under the queue's list mutex but runs the cycles without it. Each step adds a
 * record, and getDiagLogs() turns the records into JSON and empties the list.
 */
#include "HbaDiagnosticAction.h"

#include <pthread.h>

#include <exception>
#include <sstream>

#include "AgtLibLog.h"
#include "AgtLibPort.hpp"
#include "HbaAgentError.h"

namespace {

// Uses the stream's default format, so a double keeps six significant digits: 1234567.0 becomes
// "1.23457e+06".
template <typename T>
std::string streamText(T value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// The text of one named result.
std::string valueText(const Json::Value &v)
{
    if (v.isBool())
        return v.asBool() ? "true" : "false";
    if (v.isString())
        return v.asString();
    // The order matters because JsonCpp also answers true to isDouble() for integers. 5 is taken
    // here, -5 by the signed test, and 2.5 is left for the last one.
    if (v.isUInt64())
        return streamText(v.asUInt64());
    if (v.isInt64())
        return streamText(v.asInt64());
    if (v.isDouble())
        return convert_to_string(v.asDouble());
    // Null, arrays and objects become empty text, so a missing result prints as nothing.
    return "";
}

long long numberOf(const Json::Value &v)
{
    // A missing result, a text or a fraction gives 0, so callers can print the number without
    // checking it first.
    return v.isIntegral() && v.isInt64() ? static_cast<long long>(v.asInt64()) : 0;
}

// The tests for which the worker disables the port first. "PCILoopbackTest" is not among them.
bool isLoopback(const std::string &function)
{
    return function == "LoopbackTest" || function == "EthLoopbackTest";
}

}  // namespace

std::string convert_to_string(int value)
{
    return streamText(value);
}

std::string convert_to_string(unsigned int value)
{
    return streamText(value);
}

std::string convert_to_string(double value)
{
    return streamText(value);
}

// The queue is kept by reference and must outlive the test. No record is added here, so a test
// that has not started has no log entries.
HbaDiagnosticAction::HbaDiagnosticAction(HbaDiagTestOwner &queue, const std::string &function,
                                         const std::string &wwn, const std::string &configuration,
                                         const Json::Value &input, int jobId, int cycles,
                                         bool stopOnError)
    : m_queue(queue), m_function(function), m_wwn(wwn), m_configuration(configuration),
      m_message("test created"), m_timestamp(time(nullptr)), m_cycles(cycles),
      m_stopOnError(stopOnError), m_cancel(false), m_status(DIAG_STATUS_READY_TO_RUN),
      m_jobId(jobId), m_input(input), m_workerActive(false)
{}

HbaDiagnosticAction::~HbaDiagnosticAction()
{
    AGT_LOG(AGT_LOG_TRACE, "Inside destructor of ::~HbaDiagnosticAction");
}

// Builds the tail of a cycle's message. With BadFrameNo 0 and GoodFrameRcv 250 it returns " :
// BadFrameNo=0 GoodFrameRcv=250 ", names in sorted order. The caller must hold the list mutex, as
// m_output is shared.
std::string HbaDiagnosticAction::getDiagOutput() const
{
    AGT_LOG(AGT_LOG_TRACE, "Inside HbaDiagnosticAction::getDiagOutput");
    std::string text;
    if (m_output.isObject() && m_output.size() > 0)
        text = " : ";
    // Only the text is given for this test; getDiagLogs() adds its other figures to the entries
    // itself.
    if (m_function == "DPortTest") {
        text += "output=" + valueText(m_output.isObject() ? m_output["output"] : Json::Value());
    } else if (m_output.isObject()) {
        for (const std::string &name : m_output.getMemberNames())
            text += name + "=" + valueText(m_output[name]) + " ";
    }
    AGT_LOG(AGT_LOG_TRACE, "Exiting HbaDiagnosticAction::getDiagOutput");
    return text;
}

// Reading consumes the records, so each is returned once. The caller must hold the list mutex,
// because the worker may be adding records.
Json::Value HbaDiagnosticAction::getDiagLogs()
{
    AGT_LOG(AGT_LOG_TRACE, "Entering HbaDiagnosticAction::getDiagLogs");
    Json::Value logs(Json::arrayValue);
    const bool dport = m_function == "DPortTest";
    const Json::Value noOutput(Json::objectValue);
    // Access through a const reference makes a missing name read as null instead of being added to
    // m_output.
    const Json::Value &out = m_output.isObject() ? m_output : noOutput;
    for (const HbaDiagnosticResult &record : m_result) {
        const diagStatus status = record.getStatus();
        // The range check protects the index into statusMap; a status outside it gives empty text.
        const char *statusText =
            status >= DIAG_STATUS_READY_TO_RUN && status <= DIAG_STATUS_CANCELLED
                ? statusMap[status]
                : "";
        if (!dport) {
            Json::Value entry;
            entry["status"] = statusText;
            entry["message"] = record.getMessage();
            entry["testConfig"] = m_configuration;
            entry["testName"] = m_function;
            entry["timestamp"] = static_cast<Json::UInt64>(record.getTimestamp());
            logs.append(entry);
            continue;
        }
        static const struct {
            const char *name, *prefix;
        } kSubtests[] = {{"electricalLoopBackTest", "elb_"},
                         {"opticalLoopBackTest", "olb_"},
                         {"linkTrafficTest", "lt_"}};
        const bool passed = status == DIAG_STATUS_COMPLETED_SUCCESS;
        std::string message = record.getMessage();
        // The figures come from m_output, which holds the last finished cycle, so they are added
        // only to records of passed cycles.
        if (passed)
            message += ", DportMode: " + valueText(out["dportMode"]) + ", RoundtripLinkLatency: " +
                       std::to_string(numberOf(out["RoundtripLinkLatency"])) +
                       ", EstimatedCableDistance: " +
                       std::to_string(numberOf(out["EstimatedCableDistance"])) +
                       ", BuffersRequired: " + std::to_string(numberOf(out["BuffersRequired"]));
        // Each record becomes three entries, one for each subtest, which share the message. A
        // "Test started" record is therefore listed three times.
        for (const auto &sub : kSubtests) {
            const std::string prefix = sub.prefix;
            Json::Value entry;
            if (passed) {
                entry["status"] = valueText(out[prefix + "status"]);
                // The subtest's own start time, as stored by doDPortTest(), not the time of the
                // record.
                entry["timestamp"] = static_cast<Json::UInt64>(numberOf(out[prefix + "time"]));
                entry["startDateStr"] = valueText(out[prefix + "startDateStr"]);
            } else {
                entry["status"] = statusText;
                entry["timestamp"] = static_cast<Json::UInt64>(record.getTimestamp());
            }
            entry["message"] = message;
            entry["testConfig"] = m_configuration;
            entry["testName"] = sub.name;
            logs.append(entry);
        }
    }
    if (!m_result.empty()) {
        AGT_LOG(AGT_LOG_TRACE, "Removing already read results");
        m_result.clear();
    }
    AGT_LOG(AGT_LOG_TRACE, "Exiting HbaDiagnosticAction::getDiagLogs");
    return logs;
}

// Sets the current message and time and appends the same to the history. The status goes into the
// record only, so a finished cycle can be logged as a success while m_status is still running. The
// caller must hold the list mutex.
void HbaDiagnosticAction::addRecord(const std::string &message, diagStatus status)
{
    m_message = message;
    m_timestamp = time(nullptr);
    m_result.push_back(HbaDiagnosticResult(m_message, m_timestamp, status));
}

void HbaDiagnosticAction::start()
{
    AGT_LOG(AGT_LOG_TRACE, "Entering HbaDiagnosticAction::start");
    // Refuses a second start before anything has changed.
    if (m_status != DIAG_STATUS_READY_TO_RUN)
        throw ErrorDiagTestNotReady();
    m_status = DIAG_STATUS_RUNNING;
    addRecord("Test started", m_status);
    // The worker holds its own reference to the record.
    std::shared_ptr<HbaDiagnosticAction> *holder =
        new std::shared_ptr<HbaDiagnosticAction>(shared_from_this());
    // Raised before the thread exists, so there is no moment when a worker runs unmarked.
    // finishWorker() lowers it.
    m_workerActive = true;
    pthread_t thread;
    // The holder is on the heap because the thread may use it after start() has returned. The
    // thread owns it only if creation succeeds; otherwise it is deleted here.
    if (pthread_create(&thread, nullptr, &HbaDiagnosticAction::threadFunctionStatic, holder) != 0) {
        delete holder;
        m_workerActive = false;
        AGT_LOG(AGT_LOG_TRACE, "Unable to ThreadCreate. throw ErrorDiagTestCancelled ");
        m_status = DIAG_STATUS_CANCELLED;
        m_message = "Test cancelled. Unable to create test thread.";
        m_timestamp = time(nullptr);
        throw ErrorDiagTestCancelled();
    }
    // Nobody joins the worker, so its resources must be released when it ends.
    pthread_detach(thread);
    AGT_LOG(AGT_LOG_TRACE, "ThreadCreated id = %lu", static_cast<unsigned long>(thread));
    AGT_LOG(AGT_LOG_TRACE, "Exiting HbaDiagnosticAction::start");
}

void *HbaDiagnosticAction::threadFunctionStatic(void *holder)
{
    // Takes over the holder, which keeps the test alive until this function returns even if the
    // queue drops it earlier.
    std::unique_ptr<std::shared_ptr<HbaDiagnosticAction>> self(
        static_cast<std::shared_ptr<HbaDiagnosticAction> *>(holder));
    AGT_LOG(AGT_LOG_TRACE, "Entered HbaDiagnosticAction::threadFunctionStatic");
    // An exception must not leave a thread's start function, as that would end the process.
    // Catching it also lets finishWorker() run.
    try {
        (*self)->threadFunction();
    } catch (...) {
        AGT_LOG(AGT_LOG_ERROR, "HbaDiagnosticAction::threadFunction ended by an exception");
    }
    (*self)->finishWorker();
    AGT_LOG(AGT_LOG_TRACE, "Exiting HbaDiagnosticAction::threadFunctionStatic");
    return nullptr;
}

void HbaDiagnosticAction::threadFunction()
{
    AGT_LOG(AGT_LOG_TRACE, "Entered HbaDiagnosticAction::threadFunction");
    RecursiveMutex &lock = m_queue.listMutex();
    int i = 1;
    bool failed = false, portEnabled = false, portFailure = false;
    const bool loopback = isLoopback(m_function);
    if (loopback) {
        // Only a port found enabled is disabled, so one that was already down stays down
        // afterwards.
        portEnabled = hba_getPortState(m_wwn.c_str());
        if (portEnabled && hba_setPortState(m_wwn.c_str(), false) != 0)
            portFailure = true;
    }
    Json::Value output;
    {
        ScopedLock hold(lock);
        // The cycles write to this copy without the lock; it is published to m_output after each
        // one.
        output = m_output;
        AGT_LOG(AGT_LOG_TRACE,
                "Before while for threadFunction  i = %d,  m_cycles = %d, m_cancel = %d, "
                "m_stopOnError =%d , failed = %d",
                i, m_cycles, m_cancel, m_stopOnError, failed);
    }
    for (;;) {
        {
            ScopedLock hold(lock);
            // Checked before each cycle, so a cancel takes effect between cycles, not during one.
            // With m_cycles 3, cycles 1 to 3 run and i = 4 ends the loop. A port that could not be
            // disabled means no cycle runs.
            if (i > m_cycles || m_cancel || (m_stopOnError && failed) || portFailure)
                break;
            addRecord(m_cycles < 2 ? std::string("Executing the test")
                                   : "Executing  " + convert_to_string(i) + " of " +
                                         convert_to_string(m_cycles) + " cycles of test.",
                      m_status);
        }
        // Run without the lock, so that results can be read and a cancel posted during a long
        // cycle.
        const int rc = runCycle(output);
        ++i;
        ScopedLock hold(lock);
        // Must come before addRecord(), since getDiagOutput() reads m_output.
        m_output = output;
        const std::string outcome = rc != 0 ? "with errors" : "without errors";
        // i already points to the next cycle: after the second of five it is 3, and the text says
        // "Completed 2 of 5".
        const std::string message = m_cycles < 2 ? "Test completed " + outcome
                                                 : "Completed " + convert_to_string(i - 1) +
                                                       " of " + convert_to_string(m_cycles) +
                                                       " cycles of test " + outcome;
        if (rc != 0)
            failed = true;
        addRecord(message + getDiagOutput(),
                  rc != 0 ? DIAG_STATUS_COMPLETED_ERROR : DIAG_STATUS_COMPLETED_SUCCESS);
        // addRecord() left the long text in m_message; the short one replaces it, while the record
        // keeps the named results.
        m_message = message;
    }
    // Reached after a cancel or failed cycles too, so the port is enabled again in those cases.
    if (loopback && portEnabled && hba_setPortState(m_wwn.c_str(), true) != 0) {
        AGT_LOG(AGT_LOG_TRACE, "Port Enable Operation Failed at end of loopback test");
        portFailure = true;
    }
    ScopedLock hold(lock);
    AGT_LOG(AGT_LOG_TRACE,
            "After while for threadFunction m_jobId = %d,  i = %d,  m_cycles = %d, m_cancel = "
            "%d, m_stopOnError =%d , failed = %d",
            m_jobId, i, m_cycles, m_cancel, m_stopOnError, failed);
    // A cancel decides the status even when it came during the last cycle and that cycle passed.
    if (m_cancel) {
        m_status = DIAG_STATUS_CANCELLED;
        addRecord("Test cancelled", m_status);
    } else {
        m_status = failed ? DIAG_STATUS_COMPLETED_ERROR : DIAG_STATUS_COMPLETED_SUCCESS;
    }
    // Checked last, so a port failure replaces both a cancelled and a successful status.
    if (portFailure) {
        m_status = DIAG_STATUS_COMPLETED_ERROR;
        addRecord("Test completed with error because port disable operation failed.", m_status);
    }
}

void HbaDiagnosticAction::finishWorker()
{
    RecursiveMutex &lock = m_queue.listMutex();
    {
        ScopedLock hold(lock);
        // A worker ended by an exception still leaves an ended test.
        if (m_status == DIAG_STATUS_RUNNING || m_status == DIAG_STATUS_READY_TO_RUN)
            m_status = DIAG_STATUS_COMPLETED_ERROR;
    }
    // No caller hears of these errors: they are logged, and the record
    // moves and the next test starts whatever the other call met.
    AGT_LOG(AGT_LOG_TRACE, "Before invoking :instance()._removeDiagnostic");
    // The ended test leaves the start list before the next one is looked for. Separate try blocks
    // keep a failure here from stopping the rest of the job.
    try {
        m_queue._removeDiagnostics(m_jobId, this);
    } catch (const HbaAgentError &e) {
        AGT_LOG(AGT_LOG_ERROR, "_removeDiagnostics for job %d failed: %d %s", m_jobId,
                e.getErrorCode(), e.getErrorString().c_str());
    } catch (...) {
        AGT_LOG(AGT_LOG_ERROR, "_removeDiagnostics for job %d failed", m_jobId);
    }
    AGT_LOG(AGT_LOG_TRACE, "Before invoking :instance()._._startDiagnostics");
    // The return value is not needed: 0 only means that no test of the job was met.
    try {
        m_queue._startDiagnostics(m_jobId);
    } catch (const HbaAgentError &e) {
        AGT_LOG(AGT_LOG_ERROR, "_startDiagnostics for job %d failed: %d %s", m_jobId,
                e.getErrorCode(), e.getErrorString().c_str());
    } catch (...) {
        AGT_LOG(AGT_LOG_ERROR, "_startDiagnostics for job %d failed", m_jobId);
    }
    AGT_LOG(AGT_LOG_TRACE, "Exiting  HbaDiagnosticAction::threadFunction");
    // Done last, so the queue counts this worker as running during both calls above. The thread's
    // holder still keeps the test alive here.
    ScopedLock hold(lock);
    m_workerActive = false;
}
