// The diagnostics queue: tests posted under a request id form a job and run
// one after another, each on a detached worker thread of its own; the
// worker of a test moves it to the completion list when it ends and starts
// the next test of its job. Different jobs run at the same time.
//
// Every operation holds the recursive list mutex for its whole run; tests
// run without it. The entry points use the one process-wide queue
// (instance()); tests of the library may run queues of their own.
#ifndef AGENT_LIB_HBADIAGQUEUE_H
#define AGENT_LIB_HBADIAGQUEUE_H

#include <list>
#include <map>
#include <memory>
#include <string>

#include <json/json.h>

#include "HbaDiagTestOwner.h"
#include "HbaDiagnosticAction.h"
#include "Mutex.h"

class HbaDiagnostics final : public HbaDiagTestOwner {
public:
    HbaDiagnostics();
    // Must not run while a worker of this queue runs. The process-wide
    // queue is never destroyed.
    ~HbaDiagnostics();
    HbaDiagnostics(const HbaDiagnostics &) = delete;
    HbaDiagnostics &operator=(const HbaDiagnostics &) = delete;

    static HbaDiagnostics &instance();

    // The JSON operations of the entry points: null on success, else the
    // error object (1701-1709; 50 for a member of the wrong type).
    Json::Value postDiagnostics(const Json::Value &request);
    Json::Value startTests(const Json::Value &request);
    Json::Value cancelTests(const Json::Value &request);
    // The job's counters and the log entries not read before, or an error.
    Json::Value getDiagnosticsResults(const Json::Value &request);

    // Queue operations; agent errors are thrown as HbaAgentError values.
    void _postDiagnostics(const Json::Value &request);
    void _setErrOnStopDiagnostics(int jobId, bool stopOnError);
    // 1 when a test of the job was met in the start list (its first waiting
    // test then started), else 0.
    int _startDiagnostics(int jobId) override;
    void _cancelDiagnostics(int jobId);
    Json::Value _getDiagnosticsResults(int jobId);
    // Moves the ended test `test` of the job to the completion list.
    void _removeDiagnostics(int jobId, const HbaDiagnosticAction *test) override;

    RecursiveMutex &listMutex() override { return m_listMutex; }

    // For tests of the library: runners in place of the real ones.
    void setRunner(const Runner &runner);
    Runner runner() override;
    // True when no worker of this queue is running.
    bool idle();

private:
    typedef std::shared_ptr<HbaDiagnosticAction> Test;

    // Drops the oldest ended test whose worker has returned once the
    // completion list holds 25 tests for each WWN key.
    void trimCompletionList();
    // Lowers the count of the test's WWN key and relinks it to the end of
    // the completion list.
    void moveToCompletion(std::list<Test>::iterator test);

    RecursiveMutex m_listMutex;
    std::list<Test> m_startList;
    std::list<Test> m_completionList;
    std::map<std::string, int> m_startListCount;
    Runner m_runner;
};

#endif
