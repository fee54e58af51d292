// Logging for programs that run the daemon's or the library's code without
// the daemon's logging configuration: every logger's messages are rendered,
// as the daemon renders them, and dropped.
#ifndef QVT_TEST_DROPPING_LOG_H
#define QVT_TEST_DROPPING_LOG_H

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

namespace qvttest {

class DroppingAppender : public log4cxx::AppenderSkeleton {
public:
    void append(const log4cxx::spi::LoggingEventPtr &event, log4cxx::helpers::Pool &) override
    {
        (void)event->getRenderedMessage();
    }
    void close() override {}
    bool requiresLayout() const override { return false; }
};

// Makes every level of every logger render into a DroppingAppender.
inline void renderAndDropLogs()
{
    log4cxx::LoggerPtr root = log4cxx::Logger::getRootLogger();
    root->setLevel(log4cxx::Level::getAll());
    root->addAppender(log4cxx::AppenderPtr(new DroppingAppender));
}

}  // namespace qvttest

#endif
