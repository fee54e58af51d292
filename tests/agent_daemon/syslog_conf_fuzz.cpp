// The syslog target editor over any conf/log4j.properties: the input is the
// file, optionally followed by a line "%%" and the names to set, one per
// line (without it, the names read from the file are written back).
//
// Reading never fails on a readable file. Setting names that are all valid
// succeeds, reads back as the names set, and leaves every other line as it
// was; setting any invalid name is refused and leaves the file untouched.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../common/DroppingLog.h"
#include "../common/FuzzScratch.h"
#include "AgentLoggerManager.h"
#include "HbaAgentError.h"

// The daemon's start-up code owns the stop-server callback; nothing calls it here.
void agentStopServer() {}

namespace {

std::string g_dir;  // the working folder: conf/log4j.properties is read from there

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The file's lines as the editor splits them.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

bool isSyslogHostLine(const std::string &line)
{
    return line.find("SyslogHost") != std::string::npos &&
           line.find("log4j.appender.AppenderSyslog") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qvttest::renderAndDropLogs();
    g_dir = qvttest::fuzzScratchDir("syslog-conf-");
    if (mkdir((g_dir + "/conf").c_str(), 0700) != 0)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    const size_t split = input.find("\n%%\n");
    const std::string file = input.substr(0, split);
    const std::string path = g_dir + "/conf/log4j.properties";
    writeFile(path, file);

    char here[4096];
    if (!getcwd(here, sizeof here) || chdir(g_dir.c_str()) != 0)
        abort();
    Json::Value names = AgentLoggerManager::getSyslogHostNames();
    if (split != std::string::npos) {
        names = Json::Value(Json::arrayValue);
        for (const std::string &name : linesOf(input.substr(split + 4)))
            names.append(name);
    }
    bool valid = true;
    for (const Json::Value &name : names)
        valid = valid && AgentLoggerManager::isValidSyslogHost(name.asString());

    Json::Value request;
    request["hostNames"] = names;
    bool stored = true;
    try {
        AgentLoggerManager::setSyslogHostNames(request);
    } catch (const HbaAgentError &) {
        stored = false;
    }
    const std::string after = readFile(path);
    if (stored != valid)
        abort();  // valid names are stored, any invalid one refused
    if (!valid) {
        if (after != file)
            abort();  // a refused change leaves the file as it was
    } else {
        // The n-th name goes to the n-th syslog target line with a value. A
        // line that is one only through its value is one no more once the
        // value is replaced: the names read back are looked at only when
        // every target line says what it is before its "=".
        const std::vector<std::string> before = linesOf(file), now = linesOf(after);
        Json::ArrayIndex slots = 0;
        bool keysNameTargets = true;
        for (const std::string &line : before) {
            const size_t eq = line.find('=');
            if (!isSyslogHostLine(line) || eq == std::string::npos)
                continue;
            slots++;
            keysNameTargets = keysNameTargets && isSyslogHostLine(line.substr(0, eq));
        }
        Json::Value kept(Json::arrayValue);
        for (Json::ArrayIndex i = 0; i < names.size() && i < slots; i++)
            if (!names[i].asString().empty())
                kept.append(names[i]);
        if (keysNameTargets && AgentLoggerManager::getSyslogHostNames() != kept)
            abort();  // the names read back are the ones set
        if (before.size() != now.size())
            abort();
        for (size_t i = 0; i < before.size(); i++)
            if (!isSyslogHostLine(before[i]) && before[i] != now[i])
                abort();  // lines other than the syslog targets stay
    }
    if (chdir(here) != 0)
        abort();
    return 0;
}
