#include "AgtLibLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Set during start-up and read from any thread afterwards; atomic so that a
// late registration is never a data race.
std::atomic<logMsgCallback *> logMsgCb{nullptr};
std::atomic<logLevelCallback *> logLevelCb{nullptr};

const char *unitName(const char *file)
{
    if (file == nullptr)
        return "";
    const char *slash = std::strrchr(file, '/');
    return slash ? slash + 1 : file;
}

// The callback, or null when there is none or the level is off.
logMsgCallback *callbackFor(int level)
{
    logMsgCallback *cb = logMsgCb.load(std::memory_order_acquire);
    if (cb == nullptr)
        return nullptr;
    logLevelCallback *on = logLevelCb.load(std::memory_order_acquire);
    return on != nullptr && on(level) == 0 ? nullptr : cb;
}

template <size_t N>
void forward(int level, const char *file, int line, const char *fmt, va_list ap)
{
    if (fmt == nullptr)
        return;
    logMsgCallback *cb = callbackFor(level);
    if (cb == nullptr)
        return;  // no callback, or a level that is off: nothing to format
    char text[N];
    vsnprintf(text, sizeof text, fmt, ap);
    cb(level, unitName(file), line, text);
}

}  // namespace

extern "C" void registerLogMsgCb(logMsgCallback *cb)
{
    logMsgCb.store(cb, std::memory_order_release);
}

extern "C" void registerLogLevelCb(logLevelCallback *cb)
{
    logLevelCb.store(cb, std::memory_order_release);
}

logMsgCallback *agtGetLogMsgCb()
{
    return logMsgCb.load(std::memory_order_acquire);
}

bool agtLogOn(int level)
{
    return callbackFor(level) != nullptr;
}

void agtLogMsg(int level, const char *file, int line, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    forward<256>(level, file, line, fmt, ap);
    va_end(ap);
}

void agtLogMsgLong(int level, const char *file, int line, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    forward<512>(level, file, line, fmt, ap);
    va_end(ap);
}
