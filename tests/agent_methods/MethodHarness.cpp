#include "MethodHarness.h"

#include "JsonRpcManager.h"
#include "QvtjRoutines.h"

#include <gtest/gtest.h>
#include <log4cxx/appenderskeleton.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <unistd.h>

namespace {

// Keeps the WARN lines of the "DiscoveryMethods" logger.
class WarnCapture : public log4cxx::AppenderSkeleton {
public:
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> lines;
        lines.swap(m_lines);
        return lines;
    }
    void append(const log4cxx::spi::LoggingEventPtr &event, log4cxx::helpers::Pool &) override
    {
        if (event->getLevel()->toInt() != log4cxx::Level::WARN_INT)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(event->getRenderedMessage());
    }
    void close() override {}
    bool requiresLayout() const override { return false; }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Held for the life of the process: destroying an appender after the logging
// library has shut down at exit would crash.
std::shared_ptr<WarnCapture> *g_capture = nullptr;

}  // namespace

// The program's start-up code owns the stop-server callback; the stand-in
// library never calls it.
void agentStopServer() {}

MethodHarness &MethodHarness::instance()
{
    static MethodHarness harness;
    return harness;
}

MethodHarness::MethodHarness() : m_dir("agent_methods.")
{
    m_journal = m_dir.path("journal");
    m_answers = m_dir.path("answers.json");
    if (!m_dir.write("answers.json", "{}"))
        abort();
    setenv("FAKE_DQVTJ_JOURNAL", m_journal.c_str(), 1);
    setenv("FAKE_DQVTJ_ANSWERS", m_answers.c_str(), 1);

    g_capture = new std::shared_ptr<WarnCapture>(std::make_shared<WarnCapture>());
    log4cxx::Logger::getLogger("DiscoveryMethods")->addAppender(*g_capture);

    // Loaded by path here, the stand-in is what the binding's dlopen of the
    // plain name "libdqvtj.so" finds.
    if (!dlopen(FAKE_DQVTJ_PATH, RTLD_NOW | RTLD_GLOBAL))
        abort();
    setupDLLEntryPoints();
    JsonRpcManager::instance();
}

void MethodHarness::setAnswers(const Json::Value &answers)
{
    ASSERT_TRUE(m_dir.write("answers.json", answers.toStyledString()));
}

Outcome MethodHarness::call(const std::string &method, const Json::Value &params, bool absent)
{
    Json::Value body;
    body["method"] = method;
    body["id"] = 1;
    if (!absent)
        body["params"] = params;
    EXPECT_TRUE(m_dir.write("journal", ""));
    (*g_capture)->take();

    JsonRpcManager::response response;
    JsonRpcManager::instance().process(body.toStyledString(), response);

    Outcome outcome;
    EXPECT_EQ(200, response.code) << response.data;
    outcome.reply = parseJson(response.data);
    outcome.warnings = (*g_capture)->take();
    std::ifstream journal(m_journal);
    std::string line;
    while (std::getline(journal, line)) {
        Json::Value entry = parseJson(line);
        outcome.calls.push_back(Call{entry["entry"].asString(), entry["request"]});
    }
    return outcome;
}
