// The syslog targets of the daemon's logging: the values of the syslog-host
// lines of "conf/log4j.properties" (lines that hold both "SyslogHost" and
// "log4j.appender.AppenderSyslog"), read and rewritten in place. The logging
// library picks a change up on its own periodic re-read of the file.
#ifndef AGENT_SRC_AGENTLOGGERMANAGER_H
#define AGENT_SRC_AGENTLOGGERMANAGER_H

#include <list>
#include <string>

#include <json/json.h>
#include <log4cxx/logger.h>

#include "Mutex.h"

extern RecursiveMutex logFileCfgMutex;

class AgentLoggerManager {
public:
    // Array of the non-empty syslog-host values in file order. Throws
    // ErrorLog4cxxCfgFileHandling (200) when the file cannot be read.
    static Json::Value getSyslogHostNames();

    // Rewrites the n-th syslog-host line with the n-th name of
    // request["hostNames"] (null counts as empty; a line without a name gets
    // an empty value) and returns {"status": 0}. A name that is not a host
    // name or address with an optional port (or empty) fails with error 200
    // before the file is touched, as do the other failures; on any failure
    // the file stays as it was.
    static Json::Value setSyslogHostNames(const Json::Value &request);

    static void readHostNames(std::list<std::string> &names);
    static void setHostNames(std::list<std::string> names);

    // True for "", a host name ('_' allowed), an IPv4 address or a bracketed
    // IPv6 address, each with an optional ":port" (1-65535), or a bare IPv6
    // address. Blanks and tabs at both ends are not looked at, so a value
    // read from the file passes as it was read; anything else (a blank
    // inside, a line break, a control character) fails.
    static bool isValidSyslogHost(const std::string &value);

    // Removes the temporary file "conf/.log4j.properties" that a rewrite
    // killed in the middle leaves behind. Run at start, before any rewrite
    // can be under way.
    static void removeLeftoverTemporary();

private:
    static log4cxx::LoggerPtr logger;
};

#endif
