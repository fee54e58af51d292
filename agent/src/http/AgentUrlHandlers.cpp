/*
 * Answers the agent's own URLs: JSON-RPC calls, file uploads by PUT, the support-data download and
 * the web-start descriptor. A handler returns FALSE when the request is not meant for it and TRUE
 * once it has dealt with it, even when it has only set an error status or leaves the error page to
 * the server. The first three check Basic credentials through RequestAgentAuth, while the
 * web-start handler takes user and password from form fields. An upload runs in a fixed order:
 * credentials, length, name, room, body, then the library call that uses the stored file.
 */
#include "AgentUrlHandlers.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "AgentHttpAnswer.h"
#include "AgentPrivateDir.h"
#include "AgentUpload.h"
#include "AgentUploadSpace.h"
#include "CredentialManager.h"
#include "JsonRpcManager.h"
#include "QvtjRoutines.h"
#include "escape.h"
#include "list.h"
#include "session.h"
#include "static_files.h"

namespace {

const char kJsonRpcPath[] = "/JSONRPCServiceApp/JSON-RPC";
const char kDriverUpdatePrefix[] = "/JSONRPCServiceApp/DriverUpdate/";
const char kEfiUploadPrefix[] = "/JSONRPCServiceApp/EfiUpload/";
const char kSupportSavePath[] = "/JSONRPCServiceApp/SupportSaveController.do";
const char kWebStartPath[] = "/VLTWebStart";
const char kLoginPage[] = "htdocs/index.html";
// Searched for byte for byte in the login page, the two blanks after "div" included. The built-in
// page in getInvalidUserCredentialData carries the same text, so a change here must be made there
// too.
const char kLoginMarker[] = "<div  class=\"agentform\">";
const char kRealm[] = "Agent";
const uint64 kMaxUpload = 0xFFFFFFFFull;  // 4 GiB - 1

// A null text matches nothing, so callers can pass a field name or URI without testing it first.
bool startsWith(const char *text, const char *prefix)
{
    return text != nullptr && strncmp(text, prefix, strlen(prefix)) == 0;
}

bool isPath(TSession *r, const char *path)
{
    return r->uri != nullptr && strcmp(r->uri, path) == 0;
}

// Names user as the request's authenticated user in the access log.
void setLoggedUser(TSession *r, const std::string &user)
{
    // Copied before the old name is freed, so when memory runs out the request keeps the name it
    // had. The copy comes from strdup because the field is released with free.
    char *copy = strdup(user.c_str());
    if (copy == nullptr)
        return;
    free(r->user);
    r->user = copy;
}

// Splits a copy of text into table; false for a bad escape.
bool splitQuery(const char *text, TTable *table)
{
    // A request without a query counts as one without fields: the callers skip their loops and
    // carry on.
    if (text == nullptr)
        return false;
    std::string copy(text);
    return RequestQuerySplit(&copy[0], table) == TRUE;
}

// Replaces the value of every "agentPasswd" field of the request line (kept
// for the access log) with "****".
void maskPasswordInRequestLine(TSession *r)
{
    if (r->requestline == nullptr)
        return;
    std::string line(r->requestline);
    size_t pos = 0;
    bool changed = false;
    while ((pos = line.find("agentPasswd", pos)) != std::string::npos) {
        size_t eq = line.find('=', pos);
        size_t end = line.find_first_of("& ", pos);
        // The next "=" belongs to a later field, or there is none, so this one has no value to
        // mask. In "agentPasswd&x=1" the "&" at 11 comes before the "=" at 13, and the search
        // moves on past the 11 letters of the name.
        if (eq == std::string::npos || (end != std::string::npos && end < eq)) {
            pos += 11;
            continue;
        }
        size_t valueEnd = line.find_first_of("& ", eq + 1);
        if (valueEnd == std::string::npos)
            valueEnd = line.size();
        // In "agentPasswd=secret&x=1" eq is 11 and valueEnd is 18, so the six letters become four
        // stars. The search resumes at 16, just behind them, which finds a second password field
        // and never rescans the replacement.
        line.replace(eq + 1, valueEnd - eq - 1, "****");
        pos = eq + 5;
        changed = true;
    }
    if (!changed)
        return;
    char *masked = strdup(line.c_str());
    if (masked == nullptr)
        return;
    free(r->requestline);
    r->requestline = masked;
}

// The body of the answer to an upload that would pass a bound of the upload
// space.
std::string uploadSpaceRefusal(UploadRoom refusal)
{
    // Call this with a refusal only: whatever is not NoFiles, Granted included, gets the text
    // about disk space.
    char text[160];
    if (refusal == UploadRoom::NoFiles)
        snprintf(text, sizeof(text),
                 "Upload refused: the uploads kept by the agent would pass their total of %u "
                 "files (UploadFiles)",
                 static_cast<unsigned>(uploadFilesLimit()));
    else
        snprintf(text, sizeof(text),
                 "Upload refused: the uploads kept by the agent would pass their total of %u MiB "
                 "(UploadSpace)",
                 static_cast<unsigned>(uploadSpaceLimit()));
    return text;
}

// Text taken from the request is escaped before it enters the XML; the port is a number and needs
// none. The answer carries the password as an argument, hence "no-store". The URI must not be
// null, which isPath has already ensured for HandleJnlp.
void writeDescriptor(TSession *r, const std::string &host, unsigned port, const std::string &user,
                     const std::string &password)
{
    std::string h = HTMLEscape(host);
    std::string path = HTMLEscape(r->uri);
    std::ostringstream d;
    d << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<jnlp spec=\"1.0+\" codebase=\"https://" << h << ":" << port << path << "\">\n"
      << "<information>\n"
      << "<title>Nexilar</title>\n"
      << "<vendor>Calvora</vendor>\n"
      << "<description>Nexilar</description>\n"
      << "<homepage href=\"https://www.calvora.example/products/nexilar\"/>\n"
      << "<description kind=\"short\">Nexilar</description>\n"
      << "<icon href=\"images/CalvoraIconLg.gif\"/>\n"
      << "<offline-allowed/>"
      << "<shortcut online=\"false\">"
      << "<menu submenu=\"Calvora\"/>"
      << "</shortcut>"
      << "</information>\n"
      << "<security>\n"
      << "<all-permissions/>\n"
      << "</security>"
      << "<resources>\n"
      << "<jar href=\"hbamgmt-app-client.jar\"/>\n"
      << "<jar href=\"vlt-dependencies.jar\"/>\n"
      << "<j2se version=\"1.6+\" href=\"https://www.calvora.example/java/\" "
         "initial-heap-size=\"32m\" max-heap-size=\"128m\"/>\n"
      << "</resources>\n"
      << "<application-desc main-class=\"com.calvora.hba.gui.HBAApplication\">\n"
      << "<argument>" << h << "</argument>\n"
      << "<argument>" << port << "</argument>\n"
      << "<argument>" << HTMLEscape(user.empty() ? std::string("admin") : user) << "</argument>\n"
      << "<argument>" << HTMLEscape(password) << "</argument>\n"
      << "</application-desc>\n"
      << "</jnlp>\n";
    answerChunked(r, 200, "application/x-java-jnlp-file", d.str(), "no-store");
}

}  // namespace

// On failure the 401 status and the challenge are already set, so the caller just returns TRUE. On
// success the name goes to the access log and, when user is not null, to the caller.
boolean RequestAgentAuth(TSession *r, const char *credential, std::string *user)
{
    const char *header = RequestHeaderValue(r, "authorization");
    std::string name;
    if (header != nullptr &&
        CredentialManager(kAgentPasswordFile).authenticateBasic(header, &name)) {
        setLoggedUser(r, name);
        if (user != nullptr)
            *user = name;
        return TRUE;
    }
    std::string challenge = std::string("Basic realm=\"") + credential + "\"";
    ResponseAddField(r, "WWW-Authenticate", challenge.c_str());
    ResponseStatus(r, 401);
    return FALSE;
}

boolean HandleJSONRpc(TSession *r)
{
    if (!isPath(r, kJsonRpcPath))
        return FALSE;
    std::string user;
    if (!RequestAgentAuth(r, kRealm, &user))
        return TRUE;
    if (!RequestQueryRead(r))
        return TRUE;
    if (r->content_length == 0 || r->query == nullptr)
        return TRUE;  // no body: the error page (500)

    // Built from the length rather than up to a terminator, so a zero byte inside the body does
    // not cut it short.
    std::string body(r->query, static_cast<size_t>(r->content_length));
    JsonRpcManager::response answer;
    // The pointer refers to the local string above, so it must be reset before this function
    // returns.
    CredentialManager::setRequestUser(&user);
    JsonRpcManager::instance().process(body, answer);
    CredentialManager::setRequestUser(nullptr);

    answerChunked(r, static_cast<uint16>(answer.code), "application/json", answer.data);
    return TRUE;
}

// Takes PUT requests under the two upload prefixes; what follows the prefix is the file name. The
// path check comes first, so a PUT with an invalid path gets 400 whatever its prefix.
boolean jsonrpc_tarsel_put_handler(TSession *r)
{
    if (r->method != m_put)
        return FALSE;
    if (!RequestValidURIPath(r)) {
        ResponseStatus(r, 400);
        return TRUE;
    }
    bool driverUpdate;
    const char *name;
    if (startsWith(r->uri, kDriverUpdatePrefix)) {
        driverUpdate = true;
        name = r->uri + strlen(kDriverUpdatePrefix);
    } else if (startsWith(r->uri, kEfiUploadPrefix)) {
        driverUpdate = false;
        name = r->uri + strlen(kEfiUploadPrefix);
    } else {
        return FALSE;
    }
    // Checked ahead of length, name and room, so a request without valid credentials claims no
    // space and writes no file.
    if (!RequestAgentAuth(r, kRealm, nullptr))
        return TRUE;
    uint64 length = 0;
    if (!RequestContentLength(r, &length)) {
        ResponseStatus(r, 400);
        return TRUE;
    }
    // A body of 4294967296 bytes is refused and one of 4294967295 passes, so the cast of length to
    // 32 bits in the flash call below loses nothing.
    if (length > kMaxUpload) {
        ResponseStatus(r, 413);
        return TRUE;
    }
    r->content_length = length;
    std::string fileName(name);
    if (!isValidUploadName(fileName)) {
        ResponseStatus(r, 400);
        return TRUE;
    }
    // The room is claimed before any of the body is read, so a refused
    // upload stores nothing (and a client that waits for "100 Continue"
    // never sends its body).
    UploadSpaceClaim room;
    UploadRoom granted = room.take(fileName, length);
    if (granted != UploadRoom::Granted) {
        answerWithLength(r, 507, uploadSpaceRefusal(granted));
        return TRUE;
    }
    StoredUpload stored;
    uint16 failure = receiveUpload(r, fileName, length, &room, &stored);
    // The claim is still held when receiveUpload fails; the destructor of room gives it back on
    // this return.
    if (failure != 0) {
        ResponseStatus(r, failure);
        return TRUE;
    }
    std::string path = agentPrivateDir() + "/" + fileName;

    if (driverUpdate) {
        char errorText[1024] = "";
        // The library gets a writable path and buffer, and the buffer is terminated again
        // afterwards whatever was written. This branch leaves the package in the private
        // directory.
        int result = libAgtUpdateDriver(&path[0], errorText, sizeof(errorText));
        errorText[sizeof(errorText) - 1] = '\0';
        answerWithLength(r, result != 0 ? 500 : 200, errorText);
        return TRUE;
    }

    uint16 status = 200;
    std::string joined;
    bool flashed = false;
    TTable fields;
    TableInit(&fields);
    if (splitQuery(r->query, &fields)) {
        for (uint16 i = 0; i < fields.size; i++) {
            const char *field = fields.item[i].name;
            // A prefix match, so AdapterWWN1 and AdapterWWN2 each name an adapter to flash with
            // the same image.
            if (!startsWith(field, "AdapterWWN"))
                continue;
            // Set before the result is known: a failed flash counts too, and the image is then
            // removed as well.
            flashed = true;
            char errorText[128] = "";
            std::string wwn(fields.item[i].value != nullptr ? fields.item[i].value : "");
            int result = libHbaFlashUpgrade(&wwn[0], &path[0], static_cast<uint32_t>(length), 0,
                                            errorText, sizeof(errorText));
            errorText[sizeof(errorText) - 1] = '\0';
            // One failure turns the whole answer into 500, but the loop still tries the remaining
            // adapters. With three adapter fields of which the first and third fail with "e1" and
            // "e3", joined becomes "e1|e3".
            if (result != 0) {
                status = 500;
                joined += errorText;
                if (fields.size > 1 && i + 1 < fields.size)
                    joined += "|";
            }
        }
    }
    TableFree(&fields);
    // An image sent for named adapters has served once they are flashed; one
    // without them stays where it is.
    if (flashed)
        removeStoredUpload(fileName, stored);
    // Each message holds at most 127 characters, so nine failures with eight separators can reach
    // 1151 and are cut to 1023.
    if (joined.size() > 1023)
        joined.resize(1023);
    answerWithLength(r, status, joined);
    return TRUE;
}

boolean HandleSupportSave(TSession *r)
{
    if (!isPath(r, kSupportSavePath))
        return FALSE;
    if (!RequestAgentAuth(r, kRealm, nullptr))
        return TRUE;
    if (agentPrivateDir().empty())
        return TRUE;  // the error page (500)
    std::string archive = agentPrivateDir() + "/" + kSupportArchiveName;
    if (libCreateSupportsaveFile(&archive[0]) != 0)
        return TRUE;
    // The archive is sent as a static file, with the static files' rules for methods.
    if (ServerAnswerOtherMethods(r))
        return TRUE;
    struct stat status;
    // Success from the library is not taken as proof of a file: without a regular file at that
    // path, no archive is sent.
    if (stat(archive.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return TRUE;
    TDate date;
    DateFromGMT(&date, status.st_mtime);
    return ServerFileHandler(r, archive.c_str(), &date);
}

// Reads the login page from disk on each call, relative to the working directory, and falls back
// to a minimal page. The refusal goes out with status 200, as a page to show.
void getInvalidUserCredentialData(TSession *r)
{
    std::string page;
    std::ifstream in(kLoginPage, std::ios::binary);
    if (in.is_open()) {
        std::ostringstream content;
        content << in.rdbuf();
        page = content.str();
    } else {
        page = "<html><body><div  class=\"agentform\">\n</div></body></html>\n";
    }
    // The last marker counts, and the message goes in at the end of its line. A page without the
    // marker is sent unchanged.
    size_t marker = page.rfind(kLoginMarker);
    if (marker != std::string::npos) {
        size_t lineEnd = page.find('\n', marker);
        if (lineEnd == std::string::npos)
            lineEnd = page.size();
        page.insert(lineEnd, "\n<font color=red><B>Invalid User Name or Password</B></font>\n");
    }
    answerChunked(r, 200, "text/html", page, "no-store");
}

boolean HandleJnlp(TSession *r)
{
    if (!isPath(r, kWebStartPath))
        return FALSE;
    // Done before anything can return, so refused requests are logged with the password masked
    // too.
    maskPasswordInRequestLine(r);
    // The form is read before any credential check, so only from memory: the waiting room
    // takes in bodies up to its bound, and a larger one is refused unread.
    uint64 length = 0;
    if (r->method == m_post && RequestContentLength(r, &length) &&
        length > CONN_WAITING_BODY_BYTES) {
        ResponseStatus(r, 413);
        return TRUE;
    }
    if (!RequestQueryRead(r))
        return TRUE;
    std::string user;
    std::string password;
    // The flags tell a field sent empty from one not sent. When a field is repeated, its last
    // value wins.
    bool haveUser = false;
    bool havePassword = false;
    TTable fields;
    TableInit(&fields);
    if (splitQuery(r->query, &fields)) {
        for (uint16 i = 0; i < fields.size; i++) {
            const char *value = fields.item[i].value != nullptr ? fields.item[i].value : "";
            if (startsWith(fields.item[i].name, "agentUser")) {
                user = value;
                haveUser = true;
            } else if (startsWith(fields.item[i].name, "agentPasswd")) {
                password = value;
                havePassword = true;
            }
        }
    }
    TableFree(&fields);
    // The password file is consulted only when both fields arrived; a missing field and a wrong
    // password get the same page.
    if (!haveUser || !havePassword ||
        !CredentialManager(kAgentPasswordFile).authenticate(user, password)) {
        getInvalidUserCredentialData(r);
        return TRUE;
    }
    std::string host = r->host != nullptr && r->host[0] != '\0' ? r->host : "localhost";
    // Set only after the check succeeded, so the log does not name a user who merely claimed to be
    // one.
    setLoggedUser(r, user);
    writeDescriptor(r, host, r->port, user, password);
    return TRUE;
}

void ExtensionAddHandlers(TServer *server)
{
    ServerAddHandler(server, HandleJSONRpc);
    ServerAddHandler(server, HandleSupportSave);
    ServerAddHandler(server, HandleJnlp);
    ServerAddHandler(server, jsonrpc_tarsel_put_handler);
}
