/*
 * Reads and replaces the syslog host values in the logging properties file. getSyslogHostNames and
 * setSyslogHostNames convert between JSON and a list of names, while readHostNames and
 * setHostNames go through the file line by line under logFileCfgMutex. A change is validated
 * first, then written to a temporary copy that is renamed over the original. Failures are thrown
 * as error objects, not returned.
 */
#include "AgentLoggerManager.h"

#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "HbaAgentError.h"
#include "RpcParams.h"
#include "JsonValues.h"

RecursiveMutex logFileCfgMutex;

log4cxx::LoggerPtr AgentLoggerManager::logger = log4cxx::Logger::getLogger("AgentLoggerManager");

namespace {

const char kLogConfigFile[] = "conf/log4j.properties";
// Kept in the same directory because rename works only within one file system, where it replaces
// the target in a single step.
const char kLogConfigTemp[] = "conf/.log4j.properties";

// Reading and writing share this test, so they agree on which lines hold a host. It searches the
// whole line for both texts and does not parse the key.
bool isSyslogHostLine(const std::string &line)
{
    return line.find("SyslogHost") != std::string::npos &&
           line.find("log4j.appender.AppenderSyslog") != std::string::npos;
}

[[noreturn]] void failWith(const std::string &text)
{
    // With an empty text the error keeps the message it was built with.
    ErrorLog4cxxCfgFileHandling error;
    if (!text.empty())
        error.setErrorString(text);
    throw error;
}

// Logs `text` as a warning, then fails with it.
[[noreturn]] void warnAndFail(const log4cxx::LoggerPtr &logger, const std::string &text)
{
    LOG4CXX_WARN(logger, text);
    failWith(text);
}

bool isPort(const std::string &text)
{
    // Five digits at most keep strtol from overflowing, and the digit test shuts out the signs and
    // blanks it would accept. 514 passes; 0 and 70000 do not.
    if (text.empty() || text.size() > 5)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    long port = strtol(text.c_str(), nullptr, 10);
    return port >= 1 && port <= 65535;
}

bool isIPv4(const std::string &text)
{
    in_addr addr;
    return inet_pton(AF_INET, text.c_str(), &addr) == 1;
}

bool isIPv6(const std::string &text)
{
    in6_addr addr;
    return inet_pton(AF_INET6, text.c_str(), &addr) == 1;
}

// Host name: dot-separated labels of letters, digits, '-' and '_' (names
// like "log_host" are common on internal networks), each 1-63 characters and
// not beginning or ending with '-'.
bool isHostName(const std::string &text)
{
    if (text.empty() || text.size() > 253)
        return false;
    size_t start = 0;
    // The <= lets the loop see the empty label after a final dot: "host." comes back with start 5
    // and length 0 and is refused. The length is tested first because text[end - 1] needs a
    // character.
    while (start <= text.size()) {
        size_t dot = text.find('.', start);
        size_t end = dot == std::string::npos ? text.size() : dot;
        size_t length = end - start;
        if (length == 0 || length > 63 || text[start] == '-' || text[end - 1] == '-')
            return false;
        for (size_t i = start; i < end; i++) {
            char c = text[i];
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
            if (!ok)
                return false;
        }
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return true;
}

}  // namespace

bool AgentLoggerManager::isValidSyslogHost(const std::string &value)
{
    // Blanks and tabs around the value are how the file may be laid out (a
    // value read back keeps them); they are not part of the host.
    size_t first = value.find_first_not_of(" \t");
    size_t last = value.find_last_not_of(" \t");
    std::string host =
        first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
    // An empty value is valid, since setHostNames leaves a line that way when it has no name for
    // it.
    if (host.empty())
        return true;
    // Brackets separate an IPv6 address from a port. In "[::1]:514" close is 4, so "::1" is
    // checked as the address and "514" as the port.
    if (host[0] == '[') {
        size_t close = host.find(']');
        if (close == std::string::npos || !isIPv6(host.substr(1, close - 1)))
            return false;
        std::string rest = host.substr(close + 1);
        return rest.empty() || (rest[0] == ':' && isPort(rest.substr(1)));
    }
    // Without brackets, two or more colons can only mean an IPv6 address, so no port is split off:
    // the 514 in fe80::1:514 is its last group.
    if (std::count(host.begin(), host.end(), ':') > 1)
        return isIPv6(host);
    // With no colon the substr takes the whole text. With one, a port must follow, so "host:" is
    // refused.
    size_t colon = host.find(':');
    std::string name = host.substr(0, colon);
    if (colon != std::string::npos && !isPort(host.substr(colon + 1)))
        return false;
    return isIPv4(name) || isHostName(name);
}

void AgentLoggerManager::removeLeftoverTemporary()
{
    // lstat does not follow a symbolic link, so only a regular file is removed. No lock is taken,
    // so this must not run while setHostNames is writing the file of the same name.
    struct stat status;
    if (lstat(kLogConfigTemp, &status) == 0 && S_ISREG(status.st_mode))
        unlink(kLogConfigTemp);
}

void AgentLoggerManager::readHostNames(std::list<std::string> &names)
{
    ScopedLock lock(logFileCfgMutex);
    std::ifstream in(kLogConfigFile);
    if (!in.is_open())
        warnAndFail(logger,
                    std::string("Unable to open the original config file: ") + kLogConfigFile);
    std::string line;
    while (std::getline(in, line)) {
        if (!isSyslogHostLine(line))
            continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            LOG4CXX_WARN(logger, "Unexpected format : " << line);
            continue;
        }
        // Values are added in file order with their blanks kept. A line with nothing after '='
        // adds none, so the list can be shorter than the number of host lines.
        std::string value = line.substr(eq + 1);
        if (!value.empty())
            names.push_back(value);
    }
}

void AgentLoggerManager::setHostNames(std::list<std::string> names)
{
    ScopedLock lock(logFileCfgMutex);
    std::ifstream in(kLogConfigFile);
    if (!in.is_open())
        warnAndFail(logger,
                    std::string("Unable to open the original config file: ") + kLogConfigFile);
    FILE *out = fopen(kLogConfigTemp, "w");
    if (out == nullptr)
        warnAndFail(logger, std::string("Unable to open the temporary config file for writing: ") +
                                kLogConfigTemp);
    // After the rename the new file's permissions count, so the original's are copied to it.
    struct stat original;
    if (stat(kLogConfigFile, &original) == 0)
        fchmod(fileno(out), original.st_mode & 07777);

    std::vector<std::string> list(names.begin(), names.end());
    size_t n = 0;
    std::string line;
    bool ok = true;
    while (std::getline(in, line)) {
        std::string written = line;
        if (isSyslogHostLine(line)) {
            size_t eq = line.find('=');
            if (eq == std::string::npos) {
                LOG4CXX_WARN(logger, "Unexpected format : " << line);
            } else {
                // Names are given out by position. With three host lines and the names a and b,
                // the third line ends at its '='; names beyond the last host line are not written.
                written = line.substr(0, eq + 1);
                if (n < list.size())
                    written += list[n++];
            }
        }
        written += "\n";
        if (fwrite(written.data(), 1, written.size(), out) != written.size())
            ok = false;
    }
    // The new file must be complete on disk before it replaces the old one.
    ok = fflush(out) == 0 && ok;
    // Each call stands left of the && so that it runs even after a failure, which fclose needs to
    // release the stream. fsync covers only what fflush has already passed to the system.
    ok = fsync(fileno(out)) == 0 && ok;
    ok = fclose(out) == 0 && ok;
    // The original stays as it was until rename succeeds; on failure the copy is removed.
    if (!ok || rename(kLogConfigTemp, kLogConfigFile) != 0) {
        LOG4CXX_WARN(logger, "Rename operation failed ");
        unlink(kLogConfigTemp);
        failWith(std::string());
    }
}

Json::Value AgentLoggerManager::getSyslogHostNames()
{
    LOG4CXX_TRACE(logger, "inside the getSyslogHostNames. Invoking readHostNames");
    std::list<std::string> names;
    readHostNames(names);
    // Created as an array so that a file without hosts gives an empty array, not null.
    Json::Value result(Json::arrayValue);
    for (const std::string &name : names)
        result.append(name);
    LOG4CXX_TRACE(logger, "getSyslogHostNames is successfull.");
    return result;
}

Json::Value AgentLoggerManager::setSyslogHostNames(const Json::Value &request)
{
    const Json::Value &hostNames = request["hostNames"_key];
    LOG4CXX_TRACE(logger, "inside the setSyslogHostNames");
    std::list<std::string> names;
    // A missing or null hostNames counts as an empty list, which clears the value of each host
    // line.
    if (!hostNames.isNull() && !hostNames.isArray())
        throw ErrorBadJsonArray();
    for (const Json::Value &element : hostNames)
        names.push_back(RpcParams::toText(element));
    // Every name is checked before the file is opened, so one bad name leaves it unchanged.
    for (const std::string &name : names)
        if (!isValidSyslogHost(name))
            failWith(std::string());
    setHostNames(names);
    Json::Value result;
    result["status"_key] = 0;
    LOG4CXX_TRACE(logger, "setSyslogHostNames is successfull.");
    return result;
}
