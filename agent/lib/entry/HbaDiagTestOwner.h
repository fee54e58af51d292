// What a queued diagnostic test (HbaDiagnosticAction.h) shares with the queue
// that owns it (HbaDiagQueue.h): the queue's list mutex, under which the
// test's changing members are read and written, the runner that stands in
// for the tests (for tests of the library), and the hand-back of an ended
// test. The queue implements it; a test knows its queue only through
// it, so neither header needs the other.
#ifndef AGENT_LIB_HBADIAGTESTOWNER_H
#define AGENT_LIB_HBADIAGTESTOWNER_H

#include <functional>
#include <string>

#include <json/json.h>

#include "Mutex.h"

class HbaDiagnosticAction;

class HbaDiagTestOwner {
public:
    // Stands in for the runners of every test of a queue: (test name,
    // request, named results) -> 0 passed, else failed.
    typedef std::function<int(const std::string &, const Json::Value &, Json::Value &)> Runner;

    // The lock of the queue's lists and of every test's changing members.
    virtual RecursiveMutex &listMutex() = 0;
    // Moves the ended test `test` of the job to the completion list.
    virtual void _removeDiagnostics(int jobId, const HbaDiagnosticAction *test) = 0;
    // The queue's stand-in runner; empty when the real runners serve.
    virtual Runner runner() = 0;
    // Starts the job's next waiting test: 1 when a test of the job was met
    // in the start list, else 0.
    virtual int _startDiagnostics(int jobId) = 0;

protected:
    ~HbaDiagTestOwner() = default;
};

#endif
