// The dispatcher's built-in methods "os.version" and "system.describe".
#include <fstream>
#include <stdexcept>
#include <string>

#include "JsonRpcManager.h"

void VersionMethod::execute(const Json::Value &, Json::Value &response)
{
    std::ifstream in("/proc/version");
    if (!in.is_open())
        throw std::runtime_error("Could not open '/proc/version'");
    std::string line;
    std::getline(in, line);
    response["version"] = line;
}

void SystemDescription::execute(const Json::Value &, Json::Value &response)
{
    Json::Value &procs = response["procs"];
    procs = Json::Value(Json::arrayValue);
    for (const std::string &name : JsonRpcManager::instance().getMethods()) {
        Json::Value proc;
        proc["name"] = name;
        proc["idempotent"] = false;
        procs.append(proc);
    }
}
