// The dispatcher's built-in methods "os.version" and "system.describe".
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "JsonRpcManager.h"
#include "JsonValues.h"

namespace {

// The first line of "/proc/version", read at the first call that can open it: the running
// kernel cannot change while the process runs. Throws while the file cannot be opened.
const std::string &kernelVersionLine()
{
    static std::mutex mutex;
    static std::string line;
    static bool read = false;
    std::lock_guard<std::mutex> lock(mutex);
    if (!read) {
        std::ifstream in("/proc/version");
        if (!in.is_open())
            throw std::runtime_error("Could not open '/proc/version'");
        std::getline(in, line);
        read = true;
    }
    return line;
}

}  // namespace

void VersionMethod::execute(const Json::Value &, Json::Value &response)
{
    response["version"_key] = kernelVersionLine();
}

void SystemDescription::execute(const Json::Value &, Json::Value &response)
{
    // Methods are registered only during start-up, so the list is made once;
    // its names are kept by pointer into the names kept here. Each thread
    // keeps its own tree of the list and lends it to the reply.
    static const std::vector<std::string> names = JsonRpcManager::instance().getMethods();
    thread_local Json::Value procs;
    if (procs.isNull()) {
        procs = Json::Value(Json::arrayValue);
        for (const std::string &name : names) {
            Json::Value proc;
            proc["name"_key] = Json::StaticString(name.c_str());
            proc["idempotent"_key] = false;
            procs.append(std::move(proc));
        }
    }
    JsonRpcManager::lendToReply(procs, response["procs"_key]);
}
