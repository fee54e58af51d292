// Collects the library's log lines for a test (one capture at a time).
#ifndef TESTS_AGENT_LIB_LOGCAPTURE_H
#define TESTS_AGENT_LIB_LOGCAPTURE_H

#include <mutex>
#include <string>
#include <vector>

#include "AgentCallbacks.h"

struct LogLine {
    int level;
    std::string text;
};

class LogCapture {
public:
    LogCapture()
    {
        lines().clear();
        registerLogMsgCb(&LogCapture::record);
    }
    ~LogCapture() { registerLogMsgCb(nullptr); }

    bool has(int level, const std::string &text) const
    {
        std::lock_guard<std::mutex> g(mutex());
        for (const LogLine &l : lines())
            if (l.level == level && l.text == text)
                return true;
        return false;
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
