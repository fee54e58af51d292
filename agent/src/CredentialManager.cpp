#include "CredentialManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "HbaAgentError.h"
#include "LeftoverFiles.h"
#include "RpcParams.h"
#include "VerifiedCredentials.h"

const char kAgentPasswordFile[] = "conf/agent.passwd";
const char kNewUserNameRule[] =
    "A new user name has 1 to 64 characters: letters, digits, '.', '_', '@' or '-'.";

RecursiveMutex CredentialManager::m_credentialMutex;
log4cxx::LoggerPtr CredentialManager::logger = log4cxx::Logger::getLogger("CredentialManager");

namespace {

const char kHashPrefix[] = "$zqmt1$";
const size_t kHashPrefixLength = sizeof(kHashPrefix) - 1;
const size_t kSaltLength = 8;
const size_t kMaxNewUserName = 64;
// mkstemp's pattern behind the password file's name for its rewrite.
const char kTempSuffix[] = ".XXXXXX";

// One password file as last loaded: its status then (all zero when nothing
// was loaded), its entries, and the Basic credentials that passed against
// them; and, while reloads fail, the status the last failed one saw.
struct CachedFile {
    struct stat status;
    std::map<std::string, std::string> entries;
    VerifiedCredentials verified;
    bool reloadFailing = false;
    struct stat unreadStatus;
    CachedFile()
    {
        memset(&status, 0, sizeof(status));
        memset(&unreadStatus, 0, sizeof(unreadStatus));
    }
};

// The cache, by password file path.
std::map<std::string, CachedFile> g_userCredentials;

thread_local const std::string *t_requestUser = nullptr;

// Puts a base64 filter without line breaks in front of the memory BIO `mem`.
// Returns the chain; null when either BIO could not be had (logged, and mem
// freed).
BIO *base64Chain(BIO *mem, const log4cxx::LoggerPtr &logger)
{
    if (mem == nullptr) {
        LOG4CXX_WARN(logger, "Can't allocate BIO_s_mem");
        return nullptr;
    }
    BIO *b64 = BIO_new(BIO_f_base64());
    if (b64 == nullptr) {
        LOG4CXX_WARN(logger, "Can't allocate BIO_f_base64");
        BIO_free(mem);
        return nullptr;
    }
    BIO_set_flags(b64, BIO_FLAGS_BASE64_NO_NL);
    return BIO_push(b64, mem);
}

// Overwrites the text's bytes before it is dropped (secrets).
void wipe(std::string &text)
{
    if (!text.empty())
        OPENSSL_cleanse(&text[0], text.size());
}

// Status of path, all zero when it cannot be read.
bool agt_get_file_stat(const std::string &path, struct stat *status)
{
    memset(status, 0, sizeof(*status));
    if (stat(path.c_str(), status) != 0) {
        memset(status, 0, sizeof(*status));
        return false;
    }
    return true;
}

// The cache of the manager's file, reloaded (and the credentials that passed
// against it dropped) when `current`, the file's status read by the caller,
// differs from the one it was loaded with. A status read before another
// thread's reload costs one more reload, never stale entries: a reload reads
// the file after its status was read.
// A reload that fails (no descriptor left, no permission, an error part way)
// changes nothing, the recorded status included, so the users known stay and
// the next call tries again; each changed file is reported once on standard
// error, not at every try. Call under the credential lock.
CachedFile &currentFile(CredentialManager &manager, const std::string &filename,
                        const struct stat &current)
{
    CachedFile &cached = g_userCredentials[filename];
    if (memcmp(&current, &cached.status, sizeof(current)) == 0)
        return cached;
    bool reported =
        cached.reloadFailing && memcmp(&current, &cached.unreadStatus, sizeof(current)) == 0;
    std::map<std::string, std::string> entries;
    if (!manager.readEntries(entries, !reported)) {
        cached.reloadFailing = true;
        cached.unreadStatus = current;
        return cached;
    }
    cached.reloadFailing = false;
    cached.verified.clear();
    cached.entries.swap(entries);
    cached.status = current;
    return cached;
}

CachedFile &currentFile(CredentialManager &manager, const std::string &filename)
{
    struct stat current;
    agt_get_file_stat(filename, &current);
    return currentFile(manager, filename, current);
}

// True when password is not empty and matches name's stored value (the hash
// recomputed with the stored salt, or the plain text), compared in constant
// time.
bool matches(const std::map<std::string, std::string> &entries, const std::string &name,
             const std::string &password)
{
    if (password.empty())
        return false;  // never a password, even where a file holds an empty one
    auto found = entries.find(name);
    if (found == entries.end())
        return false;
    const std::string &stored = found->second;
    std::string candidate = stored.compare(0, kHashPrefixLength, kHashPrefix) == 0
                                ? CredentialManager::computeHashedPassword(stored, password)
                                : password;
    bool equal = candidate.size() == stored.size() &&
                 CRYPTO_memcmp(candidate.data(), stored.data(), stored.size()) == 0;
    wipe(candidate);
    return equal;
}

}  // namespace

void InitCredentialManager()
{
    CredentialManager::resetCache();
}

void CredentialManager::resetCache()
{
    ScopedLock lock(m_credentialMutex);
    g_userCredentials.clear();
}

void CredentialManager::removeLeftoverTemporaries(const std::string &path)
{
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // write() names its temporary file path + ".XXXXXX".
    removeMkstempLeftovers(dir, name + ".");
}

bool CredentialManager::isValidNewUserName(const std::string &name)
{
    if (name.empty() || name.size() > kMaxNewUserName)
        return false;
    // ASCII only, whatever the locale.
    for (char c : name)
        if (!(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9') &&
            c != '.' && c != '_' && c != '@' && c != '-')
            return false;
    return true;
}

std::pair<std::string, std::string> CredentialManager::splitCredentials(const std::string &line)
{
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
        std::cerr << "Error parsing line: " << line << std::endl;
        return {};
    }
    return {line.substr(0, colon), line.substr(colon + 1)};
}

std::map<std::string, std::string> CredentialManager::read()
{
    std::map<std::string, std::string> entries;
    readEntries(entries);
    return entries;
}

bool CredentialManager::readEntries(std::map<std::string, std::string> &entries, bool report)
{
    std::ifstream in(m_filename);
    if (!in.is_open()) {
        if (report)
            std::cerr << "Error reading file " << m_filename << std::endl;
        struct stat status;
        return stat(m_filename.c_str(), &status) != 0 && errno == ENOENT;
    }
    std::string line;
    while (std::getline(in, line)) {
        auto entry = splitCredentials(line);
        if (entry.first.empty())
            continue;
        entries.emplace(entry.first, entry.second);  // the first line of a name wins
    }
    return !in.bad();
}

bool CredentialManager::write(const std::map<std::string, std::string> &entries)
{
    // Written to a private temporary file beside the target and renamed over
    // it, so readers see the old or the new file, never a partial one.
    std::string temp = m_filename + kTempSuffix;
    int fd = mkstemp(&temp[0]);
    if (fd < 0) {
        std::cerr << "Error writing file " << m_filename << std::endl;
        return false;
    }
    std::string text;
    for (const auto &entry : entries)
        text += entry.first + ":" + entry.second + "\n";
    bool ok = fchmod(fd, 0600) == 0;
    size_t done = 0;
    while (ok && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(temp.c_str(), m_filename.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        std::cerr << "Error writing file " << m_filename << std::endl;
    }
    return ok;
}

std::string CredentialManager::base64Encode(const std::string &bytes)
{
    BIO *mem = BIO_new(BIO_s_mem());
    BIO *chain = base64Chain(mem, logger);
    if (chain == nullptr)
        return std::string();
    if (!bytes.empty())
        BIO_write(chain, bytes.data(), static_cast<int>(bytes.size()));
    (void)BIO_flush(chain);
    char *data = nullptr;
    long length = BIO_get_mem_data(mem, &data);
    std::string text(data != nullptr ? data : "", length > 0 ? static_cast<size_t>(length) : 0);
    BIO_free_all(chain);
    return text;
}

std::string CredentialManager::base64Decode(const std::string &text)
{
    BIO *chain = base64Chain(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), logger);
    if (chain == nullptr)
        return std::string();
    std::string bytes;
    char buffer[512];
    int n;
    while ((n = BIO_read(chain, buffer, sizeof(buffer))) > 0)
        bytes.append(buffer, static_cast<size_t>(n));
    BIO_free_all(chain);
    return bytes;
}

std::string CredentialManager::computeHashedPassword(const std::string &saltText,
                                                     const std::string &password)
{
    std::string salt = saltText;
    if (salt.compare(0, kHashPrefixLength, kHashPrefix) == 0) {
        salt = salt.substr(kHashPrefixLength);
        size_t dollar = salt.find('$');
        if (dollar != std::string::npos)
            salt = salt.substr(0, dollar);
    }
    salt = salt.substr(0, kSaltLength);

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    bool ok = ctx != nullptr && EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1 &&
              EVP_DigestUpdate(ctx, password.data(), password.size()) == 1 &&
              EVP_DigestUpdate(ctx, salt.data(), salt.size()) == 1 &&
              EVP_DigestUpdate(ctx, password.data(), password.size()) == 1 &&
              EVP_DigestFinal_ex(ctx, digest, &digestLength) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok)
        return std::string();  // matches no stored value
    return std::string(kHashPrefix) + salt + "$" +
           base64Encode(std::string(reinterpret_cast<char *>(digest), digestLength));
}

CredentialManager::StoreResult CredentialManager::store(const std::string &name,
                                                        const std::string &password,
                                                        const std::string *requester)
{
    if (password.empty())
        return StoreResult::Failed;
    ScopedLock lock(m_credentialMutex);
    // A file that is there but cannot be read is never replaced by one that
    // holds only this entry (and an existing user never passes for a new one).
    std::map<std::string, std::string> entries;
    if (!readEntries(entries))
        return StoreResult::Failed;
    // A name read from the file is one the file can hold again (no ":", no
    // line end), whatever it looks like.
    bool known = entries.count(name) != 0;
    if (!known && !isValidNewUserName(name))
        return StoreResult::BadName;
    if (requester != nullptr && *requester != name && known)
        return StoreResult::NotAllowed;
    unsigned char random[16];
    if (RAND_bytes(random, sizeof(random)) != 1)
        return StoreResult::Failed;  // no salt without real randomness
    std::string salt = base64Encode(std::string(reinterpret_cast<char *>(random), sizeof(random)));
    salt = salt.substr(0, kSaltLength);
    std::string hashed = computeHashedPassword(salt, password);
    if (hashed.empty())
        return StoreResult::Failed;
    entries[name] = hashed;
    return write(entries) ? StoreResult::Stored : StoreResult::Failed;
}

bool CredentialManager::update(const std::string &name, const std::string &password)
{
    return store(name, password, nullptr) == StoreResult::Stored;
}

bool CredentialManager::authenticate(const std::string &name, const std::string &password)
{
    if (password.empty())
        return false;
    ScopedLock lock(m_credentialMutex);
    return matches(currentFile(*this, m_filename).entries, name, password);
}

bool CredentialManager::authenticateBasic(const std::string &header, std::string *name)
{
    // Every request of every connection comes here: the file's status and
    // the value's digest are had before the lock, which then covers only
    // the compare.
    struct stat status;
    agt_get_file_stat(m_filename, &status);
    const CredentialDigest digest(header);
    ScopedLock lock(m_credentialMutex);
    CachedFile &cached = currentFile(*this, m_filename, status);
    if (cached.verified.find(digest, name))
        return true;
    std::string user;
    std::string password;
    bool ok = basicCredentials(header.c_str(), &user, &password) &&
              matches(cached.entries, user, password);
    wipe(password);
    if (!ok)
        return false;  // failures are never remembered
    cached.verified.remember(digest, user);
    *name = user;
    return true;
}

bool CredentialManager::basicCredentials(const char *header, std::string *name,
                                         std::string *password)
{
    static const char kScheme[] = "Basic";
    const size_t schemeLength = sizeof(kScheme) - 1;
    if (header == nullptr || strncasecmp(header, kScheme, schemeLength) != 0 ||
        header[schemeLength] != ' ')
        return false;
    const char *encoded = header + schemeLength;
    while (*encoded == ' ')
        encoded++;
    std::string decoded = base64Decode(encoded);
    size_t colon = decoded.find(':');
    bool ok = colon != std::string::npos;
    if (ok) {
        *name = decoded.substr(0, colon);
        *password = decoded.substr(colon + 1);
    }
    wipe(decoded);
    return ok;
}

void CredentialManager::setRequestUser(const std::string *user)
{
    t_requestUser = user;
}

std::string CredentialManager::requirePassword(const Json::Value &v)
{
    if (!v.isString() || v.asString().empty()) {
        ErrorBadValue error;
        error.setErrorString("The password must be a non-empty text.");
        throw error;
    }
    return v.asString();
}

void CredentialManager::storePassword(const std::string &name, const std::string &password,
                                      const std::string *requester)
{
    switch (CredentialManager(kAgentPasswordFile).store(name, password, requester)) {
    case StoreResult::Stored:
        LOG4CXX_INFO(logger, "Password set for the user " << name);
        return;
    case StoreResult::NotAllowed:
        throw ErrorAgentAuth();
    case StoreResult::BadName: {
        ErrorBadValue error;
        error.setErrorString(kNewUserNameRule);
        throw error;
    }
    case StoreResult::Failed:
        break;
    }
    ErrorUserSpecify error;
    error.setErrorString("Unable to store the password.");
    throw error;
}

void CredentialManager::changePassword(const Json::Value &params, Json::Value &)
{
    RpcParams::checkCount(params, 2, __func__);
    std::string name = RpcParams::toText(params[0]);
    std::string password = requirePassword(params[1]);
    // Without an old password, a caller may only change its own password or
    // add a user not yet in the file.
    if (t_requestUser == nullptr)
        throw ErrorAgentAuth();
    storePassword(name, password, t_requestUser);
}
