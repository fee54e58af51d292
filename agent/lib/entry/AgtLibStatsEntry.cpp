/*
 * Drives a statistics request through the steps its table row sets: read the texts and fabric
 * number, check the texts, make the data-layer call, then shape the answer. All of it runs inside
 * agtGuardedEntry, and a failing check or call returns at once with only an error object. The row
 * is never changed; what belongs to one call lives in the local StatsRequest and two JSON values.
 */
#include "AgtLibStatsEntry.h"

#include <cstdio>

#include "AgtLibCommon.h"
#include "AgtLibEntry.h"
#include "AgtLibResult.h"
#include "IndexString.h"
#include "JsonValues.h"

namespace {

// Formats one of the table's fixed lines with the texts as arguments (never
// as the format), cut to `width` bytes, and logs it; nothing when the level
// is off.
void logCut(AgtLogLevel level, size_t width, const char *format, const std::string &a,
            const std::string &b, const std::string &c)
{
    if (!agtLogOn(level))
        return;
    char line[256];
    // snprintf counts the terminator in its size: a width of 80 keeps 79 characters, and a width
    // above 256 is held to the buffer.
    snprintf(line, width < sizeof line ? width : sizeof line, format, a.c_str(), b.c_str(),
             c.c_str());
    AGT_LOG(level, "%s", line);
}

void logCut(AgtLogLevel level, size_t width, const char *format, int value)
{
    if (!agtLogOn(level))
        return;
    char line[256];
    snprintf(line, width < sizeof line ? width : sizeof line, format, value);
    AGT_LOG(level, "%s", line);
}

// Checks the request's texts; on a bad one logs it and writes the error.
bool checkTexts(const StatsEntry &e, const StatsRequest &r, Json::Value &result)
{
    if (e.check == StatsCheck::Index) {
        const std::string &s = r.text[0];
        if (s.size() == kMacTextLength) {
            if (validateMAC(s) == 0)
                return true;
            logCut(AGT_LOG_WARN, e.logWidth, e.badMacLog, s, "", "");
            updateErrorDetails(ErrorBadMac(), result);
            return false;
        }
        if (validateWWN(s) == 0)
            return true;
        logCut(AGT_LOG_WARN, e.logWidth, e.badLog, s, "", "");
        updateErrorDetails(ErrorBadWwn(), result);
        return false;
    }
    // Stops at the first null key, so unused slots are not checked. The log line gets all three
    // texts even when the first is the bad one, since badLog has its placeholders in key order.
    for (int i = 0; i < 3 && e.keys[i] != nullptr; ++i) {
        if (validateWWN(r.text[i]) != 0) {
            logCut(AGT_LOG_WARN, e.logWidth, e.badLog, r.text[0], r.text[1], r.text[2]);
            updateErrorDetails(ErrorBadWwn(), result);
            return false;
        }
    }
    return true;
}

}  // namespace

Json::Value agtRunStatsEntry(const StatsEntry &e, const Json::Value &request)
{
    return agtGuardedEntry(e.name, [&] {
        StatsRequest r;
        for (int i = 0; i < 3 && e.keys[i] != nullptr; ++i)
            r.text[i] = jsonText(jsonMember(request, e.keys[i]));
        if (e.vfKey != nullptr)
            r.vf = static_cast<uint16_t>(jsonInt(jsonMember(request, e.vfKey)));

        Json::Value result;
        if (!checkTexts(e, r, result))
            return result;
        Json::Value rows;
        const int rc = e.call(r, rows);
        if (rc != 0) {
            logCut(e.failLevel, e.logWidth, e.failLog, rc);
            // The error object alone: rows appended before the failure go.
            if (rc == AGT_LIB_PORT_NOT_FOUND && e.portNotFoundIsPort)
                updateErrorDetails(ErrorPort(), result);
            else
                updateErrorDetails(e.failure(), result);
            return result;
        }
        // The 0 fills the value argument this overload needs; a line without a placeholder ignores
        // it.
        logCut(AGT_LOG_TRACE, e.logWidth, e.successLog, 0);
        // A read that appended nothing leaves result null; swap hands over the rows without
        // copying them.
        if (e.reset)
            result["status"_key] = 0;
        else if (rows.isArray() && !rows.empty())
            result.swap(rows);
        return result;
    });
}
