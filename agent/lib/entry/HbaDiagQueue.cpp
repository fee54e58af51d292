/*
 * Queues diagnostic tests under job ids and follows them to their results. A client takes an id
 * from getRequestID, posts one or more tests with it, starts the job and then asks for results or
 * cancels. Posted tests wait and run on m_startList; ended or cancelled ones move to
 * m_completionList, where results still count them. m_listMutex guards both lists, the per-WWN
 * counts and the runner. The methods with a leading underscore do the work under that lock and
 * throw HbaAgentError; the public ones turn it into an error object.
 */
#include "HbaDiagQueue.h"

#include <atomic>
#include <climits>
#include <cstdlib>

#include "AgtLibEntry.h"
#include "AgtLibLog.h"
#include "HbaAgentError.h"
#include "HbaDiagnostics.h"
#include "JsonValues.h"

namespace {

// A WWN key holds at most this many tests in the start list, and the
// completion list keeps this many ended tests per WWN key.
const int kMaxTestsPerWwn = 25;

// Texts of the loopback modes 0-8 in configuration texts.
const char *const strMode[] = {"0", "Internal", "2", "3", "Serdes", "5", "6", "7", "External"};

// The next request id: handed out in increasing order, never 0; after the
// largest int the ids start again at 1.
std::atomic<int> reqId(1);

int nextRequestId()
{
    // A failed exchange loads the current value into `id`, so the loop retries from there and two
    // threads can't take the same step. With 7 stored, one caller gets 7 and leaves 8; at INT_MAX
    // the caller gets INT_MAX and leaves 1.
    int id = reqId.load();
    while (!reqId.compare_exchange_weak(id, id == INT_MAX ? 1 : id + 1)) {
    }
    return id;
}

// The job id of a request's "requestID" text, read as atoi does.
int jobIdOf(const Json::Value &request)
{
    // Text that doesn't begin with a number gives 0, which the entry points refuse as an invalid
    // id; "12abc" gives 12.
    return atoi(jsonText(jsonMember(request, "requestID")).c_str());
}

// A member that is explicitly null counts as absent, so the defaults in _postDiagnostics apply to
// it too.
bool present(const Json::Value &request, const char *key)
{
    return !jsonMember(request, key).isNull();
}

// Mode 1 gives "Internal" and mode 2 gives "2". A mode outside the table, negative ones included,
// is written as its number. The bound comes from the size of strMode, so the table can grow
// without a change here.
std::string modeText(int mode)
{
    if (mode >= 0 && mode < static_cast<int>(sizeof strMode / sizeof strMode[0]))
        return strMode[mode];
    return std::to_string(mode);
}

Json::Value errorObject(const HbaAgentError &error)
{
    Json::Value result;
    updateErrorDetails(error, result);
    return result;
}

}  // namespace

HbaDiagnostics::HbaDiagnostics()
{
    AGT_LOG(AGT_LOG_TRACE, "Inside HbaDignostics Constructor");
}

HbaDiagnostics::~HbaDiagnostics()
{
    AGT_LOG(AGT_LOG_TRACE, "Inside ~HbaDignostics destructor");
}

HbaDiagnostics &HbaDiagnostics::instance()
{
    // Created once, on first use from any thread, and kept for the life of
    // the process: detached workers may still use it at exit.
    static HbaDiagnostics *s_instance = new HbaDiagnostics;
    return *s_instance;
}

void HbaDiagnostics::setRunner(const Runner &runner)
{
    ScopedLock hold(m_listMutex);
    m_runner = runner;
}

// Returns a copy, so the caller can use the runner after the lock is released, and a later
// setRunner doesn't affect it.
HbaDiagnostics::Runner HbaDiagnostics::runner()
{
    ScopedLock hold(m_listMutex);
    return m_runner;
}

// True when no record has an active worker; tests that merely wait don't count. The completion
// list is searched too, because a worker moves its own record there before it has ended.
bool HbaDiagnostics::idle()
{
    ScopedLock hold(m_listMutex);
    for (const std::list<Test> *list : {&m_startList, &m_completionList})
        for (const Test &test : *list)
            if (test->workerActive())
                return false;
    return true;
}

// Builds one test from the request and appends it to the start list; it does not start it. The
// whole request is read before the lock is taken, so a member that can't be converted leaves the
// queue unchanged.
void HbaDiagnostics::_postDiagnostics(const Json::Value &request)
{
    AGT_LOG(AGT_LOG_TRACE, "Entering HbaDiagnostics::_postDiagnostics");
    const std::string function = jsonText(jsonMember(request, "function"));
    const int jobId = jobIdOf(request);
    std::string wwn;
    // The last key present wins: a request with both "portWwn" and "wwn" is counted under "wwn".
    // With none of the three, the test is counted under the empty text.
    for (const char *key : {"portWwn", "hbaWwn", "wwn"})
        if (present(request, key))
            wwn = jsonText(jsonMember(request, key));
    static const struct {
        const char *key, *label;
    } kTextParts[] = {{"portWwn", ",Port="},
                      {"hbaWwn", ",Adapter="},
                      {"wwn", ",WWN="},
                      {"localPortWwn", ",Logical port="},
                      {"remotePortWwn", ",Remote port="},
                      {"dataPattern", ",Data Pattern="}};
    std::string configuration;
    // Each part begins with a comma and the first one is cut off below. A port P with mode 1 gives
    // ",Port=P,Subtest ID=Internal" and ends as "Port=P,Subtest ID=Internal".
    for (const auto &part : kTextParts)
        if (present(request, part.key))
            configuration += part.label + jsonText(jsonMember(request, part.key));
    if (present(request, "mode"))
        configuration += ",Subtest ID=" + modeText(jsonInt(jsonMember(request, "mode")));
    if (present(request, "speed"))
        configuration += ",Link Speed=" + std::to_string(jsonInt(jsonMember(request, "speed")));
    if (present(request, "frameCount"))
        configuration += ",Frame Count=" + jsonText(jsonMember(request, "frameCount"));
    if (!configuration.empty() && configuration[0] == ',')
        configuration.erase(0, 1);
    // Without these members a test runs one cycle and stops on an error.
    const int cycles =
        present(request, "numCycles") ? jsonInt(jsonMember(request, "numCycles")) : 1;
    const bool stopOnError = present(request, "stopOnError")
                                 ? jsonBool(jsonMember(request, "stopOnError"), JsonBoolRule::Typed)
                                 : true;

    if (jobId == 0) {
        AGT_LOG(AGT_LOG_WARN, "_portDiagnostics returned since jobid is 0");
        throw ErrorDiagInvalidRequestId();
    }
    if (function.empty()) {
        AGT_LOG(AGT_LOG_WARN, "_portDiagnostics returned since function is empty");
        throw ErrorDiagInvalidFunction();
    }

    ScopedLock hold(m_listMutex);
    // A WWN seen for the first time gets an entry with count 0 here, which also raises the limit
    // in trimCompletionList. `count` refers to that entry, so the increment at the end updates the
    // stored number.
    int &count = m_startListCount[wwn];
    AGT_LOG(AGT_LOG_TRACE, "m_startListCount[%s], Count = %d, m_startList.size = %d ", wwn.c_str(),
            count, static_cast<int>(m_startList.size()));
    // With 25 tests already under this WWN, the next one is refused.
    if (count >= kMaxTestsPerWwn) {
        AGT_LOG(AGT_LOG_WARN, "_portDiagnostics returned since count>MAX_COUNT_LIST");
        // The refusal withdraws the job's waiting tests; a running one
        // (and one whose worker still holds it) stays to its end.
        for (auto i = m_startList.begin(); i != m_startList.end();) {
            if ((*i)->getJobId() == jobId && (*i)->getStatus() == DIAG_STATUS_READY_TO_RUN) {
                // A job can have tests under several WWNs, so each withdrawn test lowers the count
                // of its own WWN and not that of the refused one.
                int &own = m_startListCount[(*i)->getWwn()];
                if (own > 0)
                    --own;
                i = m_startList.erase(i);
            } else {
                ++i;
            }
        }
        ErrorDiagTooManyTests error;
        error.appendErrorString(" Wwn = " + wwn);
        throw error;
    }
    // The count is raised after the append, so an exception while the record is made leaves the
    // count in step with the list.
    m_startList.push_back(std::make_shared<HbaDiagnosticAction>(
        *this, function, wwn, configuration, request, jobId, cycles, stopOnError));
    ++count;
    AGT_LOG(AGT_LOG_TRACE, "Done with _postDiagnostics.  m_startListCount[%s] = %d. count= %d",
            wwn.c_str(), count, count - 1);
}

// Applies to every test of the job still on the start list, a running one included. Ended tests
// are not touched, and a job that isn't found is no error here; startTests learns that from
// _startDiagnostics.
void HbaDiagnostics::_setErrOnStopDiagnostics(int jobId, bool stopOnError)
{
    ScopedLock hold(m_listMutex);
    AGT_LOG(AGT_LOG_TRACE, "Entered HbaDiagnostics::_setErrOnStopDiagnostics");
    for (const Test &test : m_startList)
        if (test->getJobId() == jobId)
            test->setStopOnError(stopOnError);
    AGT_LOG(AGT_LOG_TRACE, "Exiting HbaDiagnostics::_setErrOnStopDiagnostics");
}

// Starts at most one test: the first of the job that is ready, in the order of posting. A running
// or cancelled test met before it stops the search with an exception. Returns 0 when the job has
// no test on the start list, otherwise 1, even if the tests found there have all completed.
int HbaDiagnostics::_startDiagnostics(int jobId)
{
    ScopedLock hold(m_listMutex);
    AGT_LOG(AGT_LOG_TRACE, "Entered _startDiagnostics .");
    int found = 0;
    for (const Test &test : m_startList) {
        AGT_LOG(AGT_LOG_TRACE, "_startDiagnostics: i->getJobId()=%d, jobId=%d ", test->getJobId(),
                jobId);
        if (test->getJobId() != jobId)
            continue;
        found = 1;
        switch (test->getStatus()) {
        case DIAG_STATUS_READY_TO_RUN:
            test->start();
            return 1;
        case DIAG_STATUS_RUNNING:
            throw ErrorDiagTestStarted();
        case DIAG_STATUS_CANCELLED:
            throw ErrorDiagTestCancelled();
        // A completed test can still stand on the start list until its worker calls
        // _removeDiagnostics. It doesn't block the job: with one completed and one ready test, the
        // ready one is started.
        case DIAG_STATUS_COMPLETED_SUCCESS:
        case DIAG_STATUS_COMPLETED_ERROR:
            break;
        default:
            throw ErrorDiagInvalidStatus();
        }
    }
    AGT_LOG(AGT_LOG_TRACE, "Exiting  _startDiagnostics .");
    return found;
}

// Handles each test of the job on the start list by its state: one without a worker is moved to
// the completion list at once, while the others stay and at most get their cancel flag set.
void HbaDiagnostics::_cancelDiagnostics(int jobId)
{
    ScopedLock hold(m_listMutex);
    AGT_LOG(AGT_LOG_INFO, "Entered _cancelDiagnostics - Requested cancel for jobId %d", jobId);
    bool found = false;
    for (auto i = m_startList.begin(); i != m_startList.end();) {
        // A copy of the shared pointer, not a reference into the list, so the record stays alive
        // for the whole step even while the lists change.
        const Test test = *i;
        AGT_LOG(AGT_LOG_INFO, "_cancelDiagnostics: i->getJobId() = %d, jobId= %d", test->getJobId(),
                jobId);
        if (test->getJobId() != jobId) {
            ++i;
            continue;
        }
        found = true;
        AGT_LOG(AGT_LOG_TRACE, "Found the job to be cancelled");
        const diagStatus status = test->getStatus();
        // A test whose worker could not be created blocks its job; it is
        // cancelled like one that never started.
        if (status == DIAG_STATUS_READY_TO_RUN ||
            (status == DIAG_STATUS_CANCELLED && !test->workerActive())) {
            test->setCancel(true);
            test->setStatus(DIAG_STATUS_CANCELLED);
            // Taken before the move: afterwards `i` belongs to the completion list, and advancing
            // it would walk that list instead.
            auto next = std::next(i);
            // Trimming comes first, so the record cancelled here can't be the one that is dropped.
            trimCompletionList();
            moveToCompletion(i);
            i = next;
            AGT_LOG(AGT_LOG_TRACE, "Before test started. Cancelled & Removed from list.");
            continue;
        }
        // A test in its last cycle is left to finish: with 3 cycles remaining the flag is set,
        // with 1 it is not. Neither branch changes the status or moves the record; that is left to
        // the worker.
        if (test->getRemainCycles() != 1) {
            test->setCancel(true);
            AGT_LOG(AGT_LOG_TRACE, "Cancelled. Here the cycles are more than 1.");
        } else {
            AGT_LOG(AGT_LOG_TRACE, "Did not cancell. May be last test");
        }
        ++i;
    }
    // Only the start list was searched, so a job whose tests have all ended also gets this error.
    if (!found) {
        AGT_LOG(AGT_LOG_WARN,
                "_cancelDiagnostics returned error since couldnt find jobid in the start list");
        throw ErrorDiagTestNotFound();
    }
    AGT_LOG(AGT_LOG_TRACE, "Exiting  _cancelDiagnostics .");
}

// Sums up a job over both lists, so a test is counted whether or not it has ended. An unknown job
// is no error: all the numbers are 0 and "testLogs" is missing.
Json::Value HbaDiagnostics::_getDiagnosticsResults(int jobId)
{
    ScopedLock hold(m_listMutex);
    AGT_LOG(AGT_LOG_TRACE, "Entered HbaDiagnostics::_getDiagnosticsResults");
    // Indexed by the status value itself, which is why it is sized by DIAG_STATUS_CANCELLED. A
    // status added after that one would need a larger array and a wider range test below.
    int counts[DIAG_STATUS_CANCELLED + 1] = {};
    int total = 0;
    Json::Value result;
    for (const std::list<Test> *list : {&m_startList, &m_completionList}) {
        for (const Test &test : *list) {
            if (test->getJobId() != jobId)
                continue;
            // Counted before the status is looked at, so a test with a status outside the range
            // still shows in "numTotalTests" and the total can exceed the sum of the other
            // numbers.
            ++total;
            const diagStatus status = test->getStatus();
            if (status >= DIAG_STATUS_READY_TO_RUN && status <= DIAG_STATUS_CANCELLED)
                ++counts[status];
            // Entries come list by list: those of tests still on the start list stand before those
            // of ended ones.
            for (const Json::Value &entry : test->getDiagLogs())
                result["testLogs"].append(entry);
        }
    }
    result["numTestsCancelled"] = counts[DIAG_STATUS_CANCELLED];
    result["numTestsPassed"] = counts[DIAG_STATUS_COMPLETED_SUCCESS];
    result["numTestsFailed"] = counts[DIAG_STATUS_COMPLETED_ERROR];
    result["numTestsReady"] = counts[DIAG_STATUS_READY_TO_RUN];
    result["numTestsExecuting"] = counts[DIAG_STATUS_RUNNING];
    result["numTotalTests"] = total;
    AGT_LOG(AGT_LOG_TRACE,
            "Exiting _getDiagnosticsResult:  numTestsCancelled= %d, numTestsPassed= %d, "
            "numTestsFailed = %d, numTestsReady= %d, numTestsExecuting= %d, numTotalTests= %d",
            counts[DIAG_STATUS_CANCELLED], counts[DIAG_STATUS_COMPLETED_SUCCESS],
            counts[DIAG_STATUS_COMPLETED_ERROR], counts[DIAG_STATUS_READY_TO_RUN],
            counts[DIAG_STATUS_RUNNING], total);
    return result;
}

// Moves the record of a worker's test to the completion list. `test` is only compared as a
// pointer, not followed, and `jobId` serves the log alone. Throws ErrorDiagTestNotFound when the
// record is no longer on the start list.
void HbaDiagnostics::_removeDiagnostics(int jobId, const HbaDiagnosticAction *test)
{
    ScopedLock hold(m_listMutex);
    AGT_LOG(AGT_LOG_TRACE,
            "Entered HbaDiagnostics::_removeDiagnostics - removeDiagnostics for jobId = %d", jobId);
    AGT_LOG(AGT_LOG_TRACE, "m_completionList.size() = %d, m_startListCount.size() =%d",
            static_cast<int>(m_completionList.size()), static_cast<int>(m_startListCount.size()));
    trimCompletionList();
    // The worker moves its own record, never another test of its job.
    for (auto i = m_startList.begin(); i != m_startList.end(); ++i) {
        if (i->get() == test) {
            // The loop must end after this call, because `i` then belongs to the other list.
            moveToCompletion(i);
            AGT_LOG(AGT_LOG_TRACE, "returning HbaDiagnostics::_removeDiagnostics after splice");
            return;
        }
    }
    AGT_LOG(AGT_LOG_TRACE,
            "Throw ErrorDiagTestNotFound. returning HbaDiagnostics::_removeDiagnostics.");
    throw ErrorDiagTestNotFound();
}

// Makes room for one more ended test. The caller must hold m_listMutex and call this before
// moveToCompletion.
void HbaDiagnostics::trimCompletionList()
{
    // The limit applies to the whole list, not to one WWN: with 2 WWN keys it is 50, and one WWN
    // may use all of it. A key stays in the map when its count falls to 0, so it goes on adding to
    // the limit.
    if (m_completionList.size() < kMaxTestsPerWwn * m_startListCount.size())
        return;
    for (auto i = m_completionList.begin(); i != m_completionList.end(); ++i) {
        // Drops the oldest record whose worker has ended, since an active worker still uses its
        // own. If all are active, nothing is dropped and the list grows past the limit for now.
        if (!(*i)->workerActive()) {
            AGT_LOG(AGT_LOG_TRACE, "Need to m_completionList.erase");
            m_completionList.erase(i);
            return;
        }
    }
}

// Frees the test's place under its WWN and moves the record to the end of the completion list,
// which keeps that list in order of ending. The caller must hold m_listMutex.
void HbaDiagnostics::moveToCompletion(std::list<Test>::iterator test)
{
    int &count = m_startListCount[(*test)->getWwn()];
    AGT_LOG(AGT_LOG_TRACE, "removing - m_startListCount[%s] = %d", (*test)->getWwn().c_str(),
            count);
    if (count > 0)
        --count;
    // splice relinks the list node without copying it, so the iterator stays valid but now belongs
    // to m_completionList.
    m_completionList.splice(m_completionList.end(), m_startList, test);
}

// A null reply means success. Queue errors are caught here, so their own code and text reach the
// client before agtGuardedEntry sees an exception.
Json::Value HbaDiagnostics::postDiagnostics(const Json::Value &request)
{
    return agtGuardedEntry("postDiagnostics", [&] {
        AGT_LOG(AGT_LOG_TRACE, "Inside postDiagnostics. Invokes _postDiagnostics");
        try {
            _postDiagnostics(request);
        } catch (const HbaAgentError &e) {
            AGT_LOG(AGT_LOG_TRACE, "Exiting postDiagnostics with errors.");
            return errorObject(e);
        }
        AGT_LOG(AGT_LOG_TRACE, "Exiting postDiagnostics.");
        return Json::Value();
    });
}

Json::Value HbaDiagnostics::startTests(const Json::Value &request)
{
    return agtGuardedEntry("startTests", [&] {
        AGT_LOG(AGT_LOG_TRACE, "Entered HbaDiagnostics::startTests");
        const int jobId = jobIdOf(request);
        if (jobId == 0) {
            AGT_LOG(AGT_LOG_WARN, "startTests returned since jobid is 0");
            return errorObject(ErrorDiagInvalidRequestId());
        }
        try {
            // Applied before the start, so that the test about to run already has the new setting.
            // If the start then fails, the setting stays. An absent member leaves what was given
            // when the test was posted.
            const Json::Value &stop = jsonMember(request, "stopOnError");
            if (!stop.isNull())
                _setErrOnStopDiagnostics(jobId, jsonBool(stop, JsonBoolRule::Typed));
            if (_startDiagnostics(jobId) == 0) {
                AGT_LOG(AGT_LOG_WARN, "startTests returned couldnt find jobId");
                return errorObject(ErrorDiagTestNotFound());
            }
        } catch (const HbaAgentError &e) {
            AGT_LOG(AGT_LOG_TRACE, "Exiting HbaDiagnostics::startTests with error");
            return errorObject(e);
        }
        AGT_LOG(AGT_LOG_TRACE, "Exiting HbaDiagnostics::startTests");
        return Json::Value();
    });
}

// A null reply means that the job was found, not that its tests have stopped: a running test may
// go on for a while, or to its end if it is in its last cycle. getDiagnosticsResults shows the
// actual state.
Json::Value HbaDiagnostics::cancelTests(const Json::Value &request)
{
    return agtGuardedEntry("cancelTests", [&] {
        AGT_LOG(AGT_LOG_TRACE, "Entered Inside HbaDiagnostics::cancelTests");
        const int jobId = jobIdOf(request);
        if (jobId == 0) {
            AGT_LOG(AGT_LOG_WARN, "cancelTests returned since jobid is 0");
            return errorObject(ErrorDiagInvalidRequestId());
        }
        AGT_LOG(AGT_LOG_TRACE, "Invoking _cancelDiagnostics with jobId = %d", jobId);
        try {
            _cancelDiagnostics(jobId);
        } catch (const HbaAgentError &e) {
            AGT_LOG(AGT_LOG_TRACE, "Exiting HbaDiagnostics::cancelTests with error");
            return errorObject(e);
        }
        AGT_LOG(AGT_LOG_TRACE, "Exiting HbaDiagnostics::cancelTests");
        return Json::Value();
    });
}

// Can be called at any time and repeatedly, since it only reads the lists. Apart from id 0, a job
// it doesn't know gives zero counts and not an error.
Json::Value HbaDiagnostics::getDiagnosticsResults(const Json::Value &request)
{
    return agtGuardedEntry("getDiagnosticsResults", [&] {
        AGT_LOG(AGT_LOG_TRACE, "Entered Inside HbaDiagnostics::getDiagnosticsResult");
        const int jobId = jobIdOf(request);
        if (jobId == 0) {
            AGT_LOG(AGT_LOG_WARN, "getDiagnosticsResult returned since jobid is 0");
            return errorObject(ErrorDiagInvalidRequestId());
        }
        AGT_LOG(AGT_LOG_TRACE, "Invoking _._getDiagnosticsResults jobId = %d", jobId);
        Json::Value result = _getDiagnosticsResults(jobId);
        AGT_LOG(AGT_LOG_TRACE, "Exiting HbaDiagnostics::getDiagnosticsResult");
        return result;
    });
}

// Only hands out a number; no job exists until postDiagnostics is called with it as "requestID".
int getRequestID(void)
{
    const int id = nextRequestId();
    AGT_LOG(AGT_LOG_TRACE, "getRequestID returns the reqId = %d", id);
    return id;
}

// This and the three functions below are the free entry points; they pass the request on to the
// one HbaDiagnostics instance, so all callers share the same queue.
Json::Value postDiagnostics(const Json::Value &request)
{
    return HbaDiagnostics::instance().postDiagnostics(request);
}

Json::Value startTests(const Json::Value &request)
{
    return HbaDiagnostics::instance().startTests(request);
}

Json::Value cancelTests(const Json::Value &request)
{
    return HbaDiagnostics::instance().cancelTests(request);
}

Json::Value getDiagnosticsResults(const Json::Value &request)
{
    return HbaDiagnostics::instance().getDiagnosticsResults(request);
}
