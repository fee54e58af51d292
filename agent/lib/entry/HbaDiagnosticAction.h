// One queued diagnostic test: the posted request, its state, cycles and
// flags, the named results its runner writes, and the log records the
// console has not read yet. The queue (HbaDiagQueue.h) owns the records
// through shared pointers; the worker thread of a running test holds one
// too, so a record never goes away under its worker.
//
// Locking: the members that change while a test runs (state, message, time,
// flags, named results, log records, the worker flag) are read and written
// only under the queue's list mutex. The request, test name, WWN key,
// configuration, job id and cycles never change after construction and are
// read without it.
#ifndef AGENT_LIB_HBADIAGNOSTICACTION_H
#define AGENT_LIB_HBADIAGNOSTICACTION_H

#include <ctime>
#include <list>
#include <memory>
#include <string>

#include <json/json.h>

#include "DiagStatus.h"
#include "HbaDiagTestOwner.h"

// One log record of a test.
class HbaDiagnosticResult {
public:
    HbaDiagnosticResult(const std::string &message, time_t timestamp, diagStatus status)
        : m_message(message), m_timestamp(timestamp), m_status(status)
    {}
    std::string getMessage() const { return m_message; }
    time_t getTimestamp() const { return m_timestamp; }
    diagStatus getStatus() const { return m_status; }

private:
    std::string m_message;
    time_t m_timestamp;
    diagStatus m_status;
};

// The decimal (or, for a double, six-significant-digit general) text of a
// value, as a default-formatted output stream writes it.
std::string convert_to_string(int value);
std::string convert_to_string(unsigned int value);
std::string convert_to_string(double value);

class HbaDiagnosticAction : public std::enable_shared_from_this<HbaDiagnosticAction> {
public:
    // A READY_TO_RUN test of `queue`, which must outlive every worker of
    // the record.
    HbaDiagnosticAction(HbaDiagTestOwner &queue, const std::string &function,
                        const std::string &wwn, const std::string &configuration,
                        const Json::Value &input, int jobId, int cycles, bool stopOnError);
    ~HbaDiagnosticAction();

    // Under the queue's lock.
    int getJobId() const { return m_jobId; }
    diagStatus getStatus() const { return m_status; }
    void setStatus(diagStatus status) { m_status = status; }
    void setCancel(bool cancel) { m_cancel = cancel; }
    void setStopOnError(bool stopOnError) { m_stopOnError = stopOnError; }
    // The configured number of cycles (not the number left).
    int getRemainCycles() const { return m_cycles; }
    std::string getWwn() const { return m_wwn; }
    std::string getFunction() const { return m_function; }
    std::string getConfiguration() const { return m_configuration; }
    // True from a successful start until the worker's last access.
    bool workerActive() const { return m_workerActive; }

    // " : " and "name=value " per named result (D-port: "output=" and its
    // text); "" without named results.
    std::string getDiagOutput() const;
    // The log entries of the records not yet read, oldest first; removes
    // the records it returns.
    Json::Value getDiagLogs();

    // Makes the test RUNNING with a "Test started" record and starts its
    // worker thread. Throws ErrorDiagTestNotReady when the test is not
    // READY_TO_RUN, and ErrorDiagTestCancelled (the test then CANCELLED,
    // its record kept) when the thread cannot be created. Under the lock.
    void start();

    // Runs one cycle of the test named by m_function with the named results
    // in `output`: 0 passed, else failed. A name without a runner, and a
    // runner that throws (a request member of the wrong type), fail the
    // cycle. Takes no lock.
    int runCycle(Json::Value &output) const;

private:
    static void *threadFunctionStatic(void *holder);
    void threadFunction();
    // After the cycles: moves the record, starts the job's next test and
    // clears the worker flag; nothing it meets ends the thread.
    void finishWorker();
    void addRecord(const std::string &message, diagStatus status);

    // The test runners: one cycle each, reading m_input and writing output.
    int doQuickTest(Json::Value &output) const;
    int doPOSTest(Json::Value &output) const;
    int doMemoryTest(Json::Value &output) const;
    int doPCILoopbackTest(Json::Value &output) const;
    int doLoopbackTest(Json::Value &output) const;
    int doEthLoopbackTest(Json::Value &output) const;
    int runLoopback(Json::Value &output, bool ethernet) const;
    int doQueueTest(Json::Value &output) const;
    int doLEDTest(Json::Value &output) const;
    int doBeaconTest(Json::Value &output) const;
    int doEchoTest(Json::Value &output) const;
    int doFCPingTest(Json::Value &output) const;
    int doFCTraceRoute(Json::Value &output) const;
    int doDPortTest(Json::Value &output) const;

    HbaDiagTestOwner &m_queue;
    const std::string m_function;
    const std::string m_wwn;
    const std::string m_configuration;
    std::string m_message;
    time_t m_timestamp;
    const int m_cycles;
    bool m_stopOnError;
    bool m_cancel;
    diagStatus m_status;
    const int m_jobId;
    const Json::Value m_input;
    Json::Value m_output;
    bool m_workerActive;
    std::list<HbaDiagnosticResult> m_result;
};

#endif
