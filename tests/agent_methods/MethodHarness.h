// Drives the console methods in-process: the daemon's dispatcher with the
// test stand-in of the agent library bound through the daemon's own binding
// code. The stand-in journals every call; the harness reads that journal and
// the "DiscoveryMethods" log lines of each call.
#ifndef TESTS_AGENT_METHODS_METHODHARNESS_H
#define TESTS_AGENT_METHODS_METHODHARNESS_H

#include <json/json.h>

#include <string>
#include <vector>

#include "TempRoot.h"
#include "TestJson.h"

struct Call {
    std::string entry;
    Json::Value request;
};

struct Outcome {
    Json::Value reply;                  // the parsed reply object
    std::vector<Call> calls;            // entry points called, in order
    std::vector<std::string> warnings;  // "DiscoveryMethods" lines at WARN
};

class MethodHarness {
public:
    // Binds the stand-in library once per process, with the journal and the
    // answers file in a fresh temporary folder.
    static MethodHarness &instance();

    // Calls method with params (omitted from the request when absent is true).
    Outcome call(const std::string &method, const Json::Value &params, bool absent = false);

    // Entry point -> answer overrides for the following calls; an empty object
    // restores the canned answers.
    void setAnswers(const Json::Value &answers);

private:
    MethodHarness();
    qvttest::TempRoot m_dir;  // holds the journal and the answers file
    std::string m_journal, m_answers;
};

#endif
