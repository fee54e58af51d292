// Collects the library's log lines for a test (one capture at a time).
#ifndef TESTS_AGENT_LIB_LOGCAPTURE_H
#define TESTS_AGENT_LIB_LOGCAPTURE_H

#include <mutex>
#include <string>
#include <vector>

#include "AgentCallbacks.h"

// Keeps the log lines that the library passes to a registered callback in one process-wide list,
// where a test looks them up by exact level and text, with recording and counting under the same
// mutex.
struct LogLine {
    int level;
    std::string text;
};

class LogCapture {
public:
    LogCapture()
    {
        // The list outlives each capture, so lines of an earlier one are dropped here, before the
        // callback is registered and can add new ones.
        lines().clear();
        registerLogMsgCb(&LogCapture::record);
    }
    ~LogCapture() { registerLogMsgCb(nullptr); }

    bool has(int level, const std::string &text) const { return count(level, text) > 0; }

    size_t count(int level, const std::string &text) const
    {
        std::lock_guard<std::mutex> g(mutex());
        size_t n = 0;
        for (const LogLine &l : lines())
            n += l.level == level && l.text == text ? 1 : 0;
        return n;
    }

private:
    static void record(int level, const char *, int, const char *text)
    {
        std::lock_guard<std::mutex> g(mutex());
        lines().push_back({level, text});
    }
    static std::vector<LogLine> &lines()
    {
        static std::vector<LogLine> all;
        return all;
    }
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
};

#endif
