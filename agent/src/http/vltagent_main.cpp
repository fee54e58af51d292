// vltagent: the agent daemon. Reads its command line, brings up the HTTP
// server, the credential store and the URL handlers, binds the agent library
// and hands over to the service, which never returns while serving.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <log4cxx/logger.h>

#include "AgentLoggerManager.h"
#include "AgentPrivateDir.h"
#include "AgentSignals.h"
#include "AgentUploadSpace.h"
#include "AgentUrlHandlers.h"
#include "CredentialManager.h"
#include "LeftoverFiles.h"
#include "QvtjRoutines.h"
#include "UnixAgent.h"
#include "conf.h"
#include "door.h"
#include "mime.h"
#include "report.h"

namespace {

const char kDefaultConfigFile[] = "../conf/tarsel.conf";

struct termios prev;
bool echoIsOff = false;

// The HTTP server's counts of what unauthenticated peers caused (failed TLS handshakes and
// the like), at most one line a minute: into the agent's own log, whose appender rotates.
void logServerReport(const char *line)
{
    try {
        LOG4CXX_WARN(log4cxx::Logger::getLogger("HttpServer"), std::string(line));
    } catch (...) {
    }
}

void printBanner()
{
    printf("TARSEL Web Server version 0.4.5.9 SSL\n");
    printf("Embedded HTTP/HTTPS server of the qvt management agent\n");
    printf("Serving the Nexilar console over JSON-RPC\n");
    printf("\n");
}

void help(const char *program)
{
    printBanner();
    printf("Usage: %s  [-d] [-h] [-i] [-u] [-c configuration file] [-s username]\n\n", program);
    printf("%s", " -c configuration file : Specify configuration file path\n"
                 " -s username           : Set password for username\n"
                 " -h                    : Show help\n"
                 " -d                    : Run as daemon/service\n"
                 " -i                    : Install service   (Windows only)\n"
                 " -u                    : Uninstall service (Windows only)\n"
                 " -v                    : Displays the version\n\n");
}

// Switches echo off while a password is typed; only on a terminal, and
// nothing else about the terminal changes, so the line can still be edited.
void agt_echo_off()
{
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &prev) != 0)
        return;
    agentRememberTerminal(&prev);
    struct termios quiet = prev;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0)
        echoIsOff = true;
}

void agt_echo_on()
{
    if (echoIsOff)
        tcsetattr(STDIN_FILENO, TCSANOW, &prev);
    echoIsOff = false;
    agentRememberTerminal(nullptr);
}

// One line of at most 1023 characters, cut at its first CR or LF.
std::string readPasswordLine()
{
    char line[1024] = "";
    if (fgets(line, sizeof(line), stdin) == nullptr)
        line[0] = '\0';
    line[strcspn(line, "\r\n")] = '\0';
    return std::string(line);
}

// -s user: sets the password of user from two typed entries, then exits 0.
[[noreturn]] void change_password(const char *program, const char *user)
{
    std::string dir(program);
    size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? std::string("../") : dir.substr(0, slash + 1) + "../";
    if (chdir(dir.c_str()) != 0) {
        // The password file is then looked for in the current directory.
    }
    InitCredentialManager();
    printf("Changing password for %s.\n", user);
    printf("New password: ");
    fflush(stdout);
    agt_echo_off();
    std::string first = readPasswordLine();
    printf("\nRe-type new password: ");
    fflush(stdout);
    std::string second = readPasswordLine();
    agt_echo_on();
    if (first != second) {
        printf("\nvltagent: password verification error\n");
    } else if (first.empty()) {
        printf("\nvltagent: an empty password is refused\n");
    } else {
        switch (CredentialManager(kAgentPasswordFile).store(user, first, nullptr)) {
        case CredentialManager::StoreResult::Stored:
            printf("\nUpdating password for user %s\n", user);
            break;
        case CredentialManager::StoreResult::BadName:
            printf("\nvltagent: invalid user name. %s\n", kNewUserNameRule);
            break;
        default:
            printf("\nvltagent: unable to update the password file\n");
            break;
        }
    }
    fflush(stdout);
    exit(0);
}

}  // namespace

int main(int argc, char **argv)
{
    CUnixAgent agent;
    agentInstallSignalHandlers();

    const char *configFile = kDefaultConfigFile;
    bool asDaemon = false;
    bool usage = false;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (strlen(arg) != 2 || arg[0] != '-') {
            usage = true;
            continue;
        }
        switch (arg[1]) {
        case 'c':
            if (i + 1 < argc)
                configFile = argv[++i];
            else
                usage = true;
            break;
        case 'd':
            asDaemon = true;
            break;
        case 'h':
            help(argv[0]);
            exit(0);
        case 'i':
            exit(agent.install());
        case 'u':
            exit(agent.uninstall());
        case 's':
            if (i + 1 < argc)
                change_password(argv[0], argv[i + 1]);
            usage = true;
            break;
        case 'v':
            printf("%s\n", vltagent_version);
            exit(0);
        case 'l':
            setupDLLEntryPoints();
            printf("Library version : %s\n", qvtjLibraryVersion());
            printf("Agent version   : %s\n", vltagent_version);
            exit(0);
        default:
            usage = true;
            break;
        }
    }
    if (usage) {
        help(argv[0]);
        exit(1);
    }

    MIMETypeInit();
    ReportSetHook(logServerReport);
    ServerCreate(&srv, "HTTPServer", 80, "../htdocs", nullptr, "0.0.0.0");
    InitCredentialManager();
    ExtensionAddHandlers(&srv);
    ConfReadServerFile(configFile, &srv);
    // A rewrite killed half way leaves its temporary file; none is under way yet.
    CredentialManager::removeLeftoverTemporaries(kAgentPasswordFile);
    AgentLoggerManager::removeLeftoverTemporary();
    // The scratch folder of a heartbeat-failure archive cut short.
    removeMkdtempLeftovers("log", ".vltagt.");
    agentPreparePrivateDir(srv.filespath);
    uploadSpaceSetLimits(srv.uploadspace, srv.uploadfiles);
    // As servers commonly do: a login shell's or a service's soft limit (often 1,024) would
    // bound the waiting room far below what the hard limit allows.
    DoorRaiseDescriptorLimit(&srv);
    ServerInit(&srv);
    if (!asDaemon) {
        printBanner();
        printf("\nPress Ctrl+C to stop the server\n");
    }
    setupDLLEntryPoints();
    return agent.run(&srv, asDaemon);
}
