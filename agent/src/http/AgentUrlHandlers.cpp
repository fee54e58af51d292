#include "AgentUrlHandlers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "AgentPrivateDir.h"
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
const char kLoginMarker[] = "<div  class=\"agentform\">";
const char kRealm[] = "Agent";
const uint64 kMaxUpload = 0xFFFFFFFFull;  // 4 GiB - 1
const uint32 kUploadBlock = 4096;

bool startsWith(const char *text, const char *prefix)
{
    return text != nullptr && strncmp(text, prefix, strlen(prefix)) == 0;
}

bool isPath(TSession *r, const char *path)
{
    return r->uri != nullptr && strcmp(r->uri, path) == 0;
}

// Answers status with text as a body of announced length.
void answerText(TSession *r, uint16 status, const std::string &text)
{
    ResponseStatus(r, status);
    ResponseContentLength(r, text.size());
    ResponseWrite(r);
    if (!text.empty() && r->method != m_head)
        HTTPWrite(r, text.data(), static_cast<uint32>(text.size()));
}

// Splits a copy of text into table; false for a bad escape.
bool splitQuery(const char *text, TTable *table)
{
    if (text == nullptr)
        return false;
    std::string copy(text);
    return RequestQuerySplit(&copy[0], table) == TRUE;
}

// Receives the body of r into a new file at target: streamed through a
// private temporary file that only becomes target once the whole body
// arrived. Returns 0, or the HTTP status of the failure (nothing is left).
uint16 receiveUpload(TSession *r, const std::string &target, uint64 length)
{
    const std::string &dir = agentPrivateDir();
    if (dir.empty())
        return 500;
    std::string temp = dir + "/.upload-XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0)
        return 500;
    char buffer[kUploadBlock];
    uint64 remaining = length;
    uint16 failure = 0;
    while (remaining > 0 && failure == 0) {
        uint32 n = remaining < kUploadBlock ? static_cast<uint32>(remaining) : kUploadBlock;
        if (!ConnReadBlock(r->conn, buffer, n, 2 * r->server->timeout)) {
            failure = 400;
            break;
        }
        for (uint32 done = 0; done < n && failure == 0;) {
            ssize_t w = write(fd, buffer + done, n - done);
            if (w <= 0)
                failure = 500;
            else
                done += static_cast<uint32>(w);
        }
        remaining -= n;
    }
    if (close(fd) != 0 && failure == 0)
        failure = 500;
    if (failure == 0 && rename(temp.c_str(), target.c_str()) != 0)
        failure = 500;
    if (failure != 0) {
        unlink(temp.c_str());
        // A short body leaves unread bytes behind; the connection must close.
        r->keepalive = FALSE;
    }
    return failure;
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
        if (eq == std::string::npos || (end != std::string::npos && end < eq)) {
            pos += 11;
            continue;
        }
        size_t valueEnd = line.find_first_of("& ", eq + 1);
        if (valueEnd == std::string::npos)
            valueEnd = line.size();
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
    std::string text = d.str();
    ResponseChunked(r);
    ResponseContentType(r, "application/x-java-jnlp-file");
    ResponseAddField(r, "Cache-Control", "no-store");
    ResponseStatus(r, 200);
    ResponseWrite(r);
    HTTPWrite(r, text.data(), static_cast<uint32>(text.size()));
    HTTPWriteEnd(r);
}

}  // namespace

bool isValidUploadName(const std::string &name)
{
    if (name.empty() || name[0] == '.')
        return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '_' || c == '+' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

boolean RequestAgentAuth(TSession *r, const char *credential, std::string *user)
{
    const char *header = RequestHeaderValue(r, "authorization");
    const char *blank = header != nullptr ? strchr(header, ' ') : nullptr;
    if (blank != nullptr) {
        std::string decoded = CredentialManager::base64Decode(blank + 1);
        size_t colon = decoded.find(':');
        if (colon != std::string::npos) {
            std::string name = decoded.substr(0, colon);
            std::string password = decoded.substr(colon + 1);
            if (CredentialManager(kAgentPasswordFile).authenticate(name, password)) {
                if (user != nullptr)
                    *user = name;
                return TRUE;
            }
        }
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

    std::string body(r->query, static_cast<size_t>(r->content_length));
    JsonRpcManager::response answer;
    CredentialManager::setRequestUser(&user);
    JsonRpcManager::instance().process(body, answer);
    CredentialManager::setRequestUser(nullptr);

    ResponseChunked(r);
    ResponseContentType(r, "application/json");
    ResponseStatus(r, static_cast<uint16>(answer.code));
    ResponseWrite(r);
    if (!answer.data.empty())
        HTTPWrite(r, answer.data.data(), static_cast<uint32>(answer.data.size()));
    HTTPWriteEnd(r);
    return TRUE;
}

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
    if (!RequestAgentAuth(r, kRealm, nullptr))
        return TRUE;
    uint64 length = 0;
    if (!RequestContentLength(r, &length)) {
        ResponseStatus(r, 400);
        return TRUE;
    }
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
    std::string path = agentPrivateDir() + "/" + fileName;
    uint16 failure = receiveUpload(r, path, length);
    if (failure != 0) {
        ResponseStatus(r, failure);
        return TRUE;
    }

    if (driverUpdate) {
        char errorText[1024] = "";
        int result = libAgtUpdateDriver(&path[0], errorText, sizeof(errorText));
        errorText[sizeof(errorText) - 1] = '\0';
        answerText(r, result != 0 ? 500 : 200, errorText);
        return TRUE;
    }

    uint16 status = 200;
    std::string joined;
    TTable fields;
    TableInit(&fields);
    if (splitQuery(r->query, &fields)) {
        for (uint16 i = 0; i < fields.size; i++) {
            const char *field = fields.item[i].name;
            if (!startsWith(field, "AdapterWWN"))
                continue;
            char errorText[128] = "";
            std::string wwn(fields.item[i].value != nullptr ? fields.item[i].value : "");
            int result = libHbaFlashUpgrade(&wwn[0], &path[0], static_cast<uint32_t>(length), 0,
                                            errorText, sizeof(errorText));
            errorText[sizeof(errorText) - 1] = '\0';
            if (result != 0) {
                status = 500;
                joined += errorText;
                if (fields.size > 1 && i + 1 < fields.size)
                    joined += "|";
            }
        }
    }
    TableFree(&fields);
    if (joined.size() > 1023)
        joined.resize(1023);
    answerText(r, status, joined);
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
    std::string archive = agentPrivateDir() + "/supportsave.zip";
    if (libCreateSupportsaveFile(&archive[0]) != 0)
        return TRUE;
    // The archive is sent as a static file, with the static files' rules for methods.
    if (ServerAnswerOtherMethods(r))
        return TRUE;
    struct stat status;
    if (stat(archive.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return TRUE;
    TDate date;
    DateFromGMT(&date, status.st_mtime);
    return ServerFileHandler(r, archive.c_str(), &date);
}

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
    size_t marker = page.rfind(kLoginMarker);
    if (marker != std::string::npos) {
        size_t lineEnd = page.find('\n', marker);
        if (lineEnd == std::string::npos)
            lineEnd = page.size();
        page.insert(lineEnd, "\n<font color=red><B>Invalid User Name or Password</B></font>\n");
    }
    ResponseChunked(r);
    ResponseContentType(r, "text/html");
    ResponseAddField(r, "Cache-Control", "no-store");
    ResponseStatus(r, 200);
    ResponseWrite(r);
    HTTPWrite(r, page.data(), static_cast<uint32>(page.size()));
    HTTPWriteEnd(r);
}

boolean HandleJnlp(TSession *r)
{
    if (!isPath(r, kWebStartPath))
        return FALSE;
    maskPasswordInRequestLine(r);
    if (!RequestQueryRead(r))
        return TRUE;
    std::string user;
    std::string password;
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
    if (!haveUser || !havePassword ||
        !CredentialManager(kAgentPasswordFile).authenticate(user, password)) {
        getInvalidUserCredentialData(r);
        return TRUE;
    }
    std::string host = r->host != nullptr && r->host[0] != '\0' ? r->host : "localhost";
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
