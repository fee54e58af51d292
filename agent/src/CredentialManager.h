// The agent's users and passwords: the password file "conf/agent.passwd"
// (one "name:value" line per user, value "$zqmt1$" + 8-character salt + "$" +
// base64 MD5, or a plain password), a process-wide cache of it reloaded when
// the file changes, the password check and the password change.
#ifndef AGENT_SRC_CREDENTIALMANAGER_H
#define AGENT_SRC_CREDENTIALMANAGER_H

#include <map>
#include <string>

#include <json/json.h>
#include <log4cxx/logger.h>

#include "Mutex.h"

// Path of the password file, relative to the daemon's working directory.
extern const char kAgentPasswordFile[];

// Empties the cache and forgets the recorded file status, under the lock.
void InitCredentialManager();

class CredentialManager {
public:
    explicit CredentialManager(const std::string &filename) : m_filename(filename) {}

    // True when the file holds name and password matches its stored value
    // (hash recomputed with the stored salt, or plain text compared). The
    // cache is reloaded first whenever the file's status has changed.
    bool authenticate(const std::string &name, const std::string &password);

    // Stores a fresh salted hash of password for name (adding the name if
    // new) and rewrites the file atomically with mode 0600. Returns false,
    // leaving the file untouched, when name is refused (empty, ':' or control
    // characters) or the file cannot be written.
    bool update(const std::string &name, const std::string &password);

    // The method "system.changePassword": params [user, new password]. Only
    // the user whose credentials came with the request may change (error 101
    // otherwise); no old password is asked for. The result stays null.
    static void changePassword(const Json::Value &params, Json::Value &result);

    // Stores params [user, new password] without any check of who asks;
    // throws an agent error when the name is refused or the file cannot be
    // written. Used by changePassword and by the method that checks the old
    // password first.
    static void storePassword(const Json::Value &params);

    // The user whose Basic credentials came with the request being served on
    // this thread; set by the JSON-RPC endpoint around one call.
    static void setRequestUser(const std::string *user);

    std::map<std::string, std::string> read();
    bool write(const std::map<std::string, std::string> &entries);
    static std::pair<std::string, std::string> splitCredentials(const std::string &line);

    // "$zqmt1$" + salt (cut to 8; a whole stored value may be given) + "$" +
    // base64(MD5(password, salt, password)).
    static std::string computeHashedPassword(const std::string &salt, const std::string &password);
    static std::string base64Encode(const std::string &bytes);
    static std::string base64Decode(const std::string &text);

    // Empties the cache and forgets the recorded file status.
    static void resetCache();

    // True when name is usable in the password file.
    static bool isValidUserName(const std::string &name);

private:
    std::string m_filename;
    static RecursiveMutex m_credentialMutex;
    static log4cxx::LoggerPtr logger;
};

#endif
