// The dispatcher's built-in methods "os.version" and "system.describe".
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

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
    Json::Value &procs = response["procs"_key];
    procs = Json::Value(Json::arrayValue);
    for (const std::string &name : JsonRpcManager::instance().getMethods()) {
        Json::Value proc;
        proc["name"_key] = name;
        proc["idempotent"_key] = false;
        procs.append(std::move(proc));
    }
}
