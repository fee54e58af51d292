// The agent's users and passwords: the password file "conf/agent.passwd"
// (one "name:value" line per user, value "$zqmt1$" + 8-character salt + "$" +
// base64 MD5, or a plain password), a process-wide cache per password file
// reloaded when that file changes, the password check and the password change.
#ifndef AGENT_SRC_CREDENTIALMANAGER_H
#define AGENT_SRC_CREDENTIALMANAGER_H

#include <map>
#include <string>

#include <json/json.h>
#include <log4cxx/logger.h>

#include "Mutex.h"

// Path of the password file, relative to the daemon's working directory.
extern const char kAgentPasswordFile[];
// What isValidNewUserName asks of a name, as told to whoever gave another.
extern const char kNewUserNameRule[];

// Empties the cache and forgets the recorded file statuses, under the lock.
void InitCredentialManager();

class CredentialManager {
public:
    explicit CredentialManager(const std::string &filename) : m_filename(filename) {}

    // True when the file holds name and the password, which must not be
    // empty, matches its stored value (hash recomputed with the stored salt,
    // or plain text compared). The cache of this file is reloaded first
    // whenever the file's status has changed; a reload that fails (no
    // descriptor, no permission, a read error) keeps the users known so far
    // and is tried again at the next call.
    bool authenticate(const std::string &name, const std::string &password);

    // Checks the value of an "authorization" field of the Basic scheme
    // (basicCredentials) as authenticate does; true with the user's name in
    // *name. A value that passed is remembered (VerifiedCredentials: a keyed
    // digest, never the value) until the file's status changes, so repeats
    // of it are neither decoded nor hashed again. Failures are not
    // remembered.
    bool authenticateBasic(const std::string &header, std::string *name);

    // Reads an "authorization" field value of the Basic scheme: the scheme
    // name in any case, a blank, blanks, then base64 of "user:password".
    // False, leaving the outputs alone, for another scheme, no credentials or
    // no ':' in them.
    static bool basicCredentials(const char *header, std::string *name, std::string *password);

    // What a password store came to.
    enum class StoreResult {
        Stored,
        NotAllowed,  // the name belongs to another existing user
        BadName,     // a new name that isValidNewUserName refuses
        Failed       // password refused, no randomness, or the file not written
    };

    // Stores a fresh salted hash of password for name and rewrites the file
    // atomically with mode 0600; the other lines are written back as they
    // were. With a requester, an existing name other than *requester is not
    // changed (a new name is added); the checks and the rewrite happen under
    // one lock. A name the file holds is always taken; a new one must pass
    // isValidNewUserName. The password must not be empty. On any result but
    // Stored the file is untouched.
    StoreResult store(const std::string &name, const std::string &password,
                      const std::string *requester);

    // store() for anyone: true when stored.
    bool update(const std::string &name, const std::string &password);

    // The method "system.changePassword": params exactly [user, new password],
    // both texts, the password not empty (errors 51 and 50 otherwise). Adds a
    // user not yet in the file (its name as isValidNewUserName says, else 50) or changes the password of the user whose
    // credentials came with the request; another existing user's password is
    // refused with error 101. No old password is asked for. The result stays
    // null.
    static void changePassword(const Json::Value &params, Json::Value &result);

    // Stores password for name on behalf of requester (null: anyone, the
    // caller proved the old password). Throws an agent error, storing
    // nothing, when a new name is refused (50), the user may not be changed
    // (101) or the file cannot be written (1). Logs the change without the
    // password.
    static void storePassword(const std::string &name, const std::string &password,
                              const std::string *requester);

    // Returns the text of v when it is a usable password: a non-empty string.
    // Throws ErrorBadValue (50) otherwise.
    static std::string requirePassword(const Json::Value &v);

    // The user whose Basic credentials came with the request being served on
    // this thread; set by the JSON-RPC endpoint around one call.
    static void setRequestUser(const std::string *user);

    // The file's entries; empty (after a message on standard error) when it
    // cannot be read.
    std::map<std::string, std::string> read();
    bool write(const std::map<std::string, std::string> &entries);
    static std::pair<std::string, std::string> splitCredentials(const std::string &line);

    // "$zqmt1$" + salt (cut to 8; a whole stored value may be given) + "$" +
    // base64(MD5(password, salt, password)).
    static std::string computeHashedPassword(const std::string &salt, const std::string &password);
    static std::string base64Encode(const std::string &bytes);
    static std::string base64Decode(const std::string &text);

    // Empties the cache of every password file.
    static void resetCache();

    // Removes the temporary files that a rewrite of the password file at
    // path leaves behind when the process is killed in the middle of it:
    // regular files in its directory named as store() names them (the file's
    // name, ".", six letters or digits). Nothing else is touched. Run at start,
    // before any rewrite can be under way.
    static void removeLeftoverTemporaries(const std::string &path);

    // True when name may be given to a new user: 1-64 bytes, each a letter
    // or digit of ASCII, ".", "_", "@" or "-". Names already in a file (a
    // hand edit may hold others) stay as they are.
    static bool isValidNewUserName(const std::string &name);

    // Adds the file's entries to entries. False when the file exists but
    // could not be read whole; a missing file is an empty one. A file that
    // cannot be opened is named on standard error when report is true.
    bool readEntries(std::map<std::string, std::string> &entries, bool report = true);

private:
    std::string m_filename;
    static RecursiveMutex m_credentialMutex;
    static log4cxx::LoggerPtr logger;
};

#endif
