// The statistics entry points as one table: each row names its request
// members, how their texts are checked, the data-layer call, how a failure
// maps to an error object, and its log lines. A read answers the rows the
// call appended (null when none); a reset answers {"status": 0}.
#ifndef AGENT_LIB_AGTLIBSTATSENTRY_H
#define AGENT_LIB_AGTLIBSTATSENTRY_H

#include <cstddef>
#include <cstdint>
#include <string>

#include <json/json.h>

#include "AgtLibLog.h"
#include "HbaAgentError.h"

// The texts and the virtual fabric a request carried.
struct StatsRequest {
    std::string text[3];
    uint16_t vf = 0;
};

// A data-layer call: 0 or its failure.
typedef int (*StatsCall)(const StatsRequest &request, Json::Value &rows);

enum class StatsCheck {
    Index,  // one index string: 17 characters a MAC, any other a WWN
    Wwns,   // every text a WWN, in key order, each only when the one before passed
};

// Rows name their fields (designated initialisers, in this order); the
// fields with a default may be left out.
struct StatsEntry {
    const char *name;             // entry point, for the guard's log line
    const char *keys[3];          // text members in check order; unused ones null
    const char *vfKey = nullptr;  // integer member of the virtual fabric, or null
    StatsCheck check;
    const char *badMacLog = nullptr;  // Index: the line of a malformed MAC (%s the text)
    const char *badLog;               // the line of a malformed WWN; %s are the texts in key order
    StatsCall call;
    bool reset = false;
    // The error of a failed call; with portNotFoundIsPort, -4 gives
    // ErrorPort (1101) instead.
    HbaAgentError (*failure)();
    bool portNotFoundIsPort = false;
    AgtLogLevel failLevel;
    const char *failLog;     // %d is the call's result
    const char *successLog;  // at TRACE
    size_t logWidth;         // lines are cut to this many bytes, terminator included
};

// Runs one entry point of the table over `request`; never throws.
Json::Value agtRunStatsEntry(const StatsEntry &entry, const Json::Value &request);

#endif
