// Upload names as they arrive: an authenticated PUT of a boot-code image or a
// driver package under any URL, through the embedded server's request loop
// and the daemon's upload handler, in a scratch run tree. The first input
// byte picks the upload kind (bit 0: driver package); the rest is the URL
// after the kind's prefix, up to the first blank or line break.
//
// Whatever the URL, an upload lands only as a regular file directly in
// private/, under a name the upload rule accepts and that the agent library
// takes for an upload; nothing else in the tree changes.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "../common/DroppingLog.h"
#include "../common/FuzzScratch.h"
#include "AgentPrivateDir.h"
#include "AgentUpload.h"
#include "AgentUploadSpace.h"
#include "AgentUrlHandlers.h"
#include "AgtLibUploadPath.h"
#include "memory_transport.h"

// The daemon's start-up code owns the stop-server callback; nothing calls it here.
void agentStopServer() {}

namespace {

std::string g_run;  // the run tree: conf/agent.passwd, htdocs/, private/
TServer g_server;

// Every entry of the run tree, by path relative to it.
void listTree(const std::string &rel, std::set<std::string> &out)
{
    DIR *dir = opendir((g_run + "/" + rel).c_str());
    if (!dir)
        return;
    while (struct dirent *d = readdir(dir)) {
        std::string name = d->d_name;
        if (name == "." || name == "..")
            continue;
        std::string child = rel.empty() ? name : rel + "/" + name;
        out.insert(child);
        if (d->d_type == DT_DIR)
            listTree(child, out);
    }
    closedir(dir);
}

std::set<std::string> g_tree;  // the run tree before any upload

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qvttest::renderAndDropLogs();
    qvttest::dropStandardOutput();
    g_run = qvttest::fuzzScratchDir("upload-fuzz-");
    char here[4096];
    if (!getcwd(here, sizeof here) || chdir(g_run.c_str()) != 0 || mkdir("conf", 0700) != 0 ||
        mkdir("htdocs", 0755) != 0)
        abort();
    FILE *passwd = fopen("conf/agent.passwd", "we");
    if (!passwd || fputs("admin:secret\n", passwd) < 0 || fclose(passwd) != 0 ||
        !agentPreparePrivateDir("htdocs"))
        abort();
    ServerCreate(&g_server, "HTTPServer", 80, "htdocs", nullptr, nullptr);
    ServerAddHandler(&g_server, jsonrpc_tarsel_put_handler);
    listTree("", g_tree);
    // libFuzzer's own paths (corpus, artifacts) resolve from where it started.
    if (chdir(here) != 0)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    std::string url(reinterpret_cast<const char *>(data) + 1, size - 1);
    url = url.substr(0, url.find_first_of(" \t\r\n"));
    const std::string request =
        std::string("PUT /JSONRPCServiceApp/") + (data[0] & 1 ? "DriverUpdate/" : "EfiUpload/") +
        url +
        " HTTP/1.1\r\nAuthorization: Basic YWRtaW46c2VjcmV0\r\nContent-Length: 4\r\n"
        "Connection: close\r\n\r\nBODY";

    char here[4096];
    if (!getcwd(here, sizeof here) || chdir(g_run.c_str()) != 0)
        abort();
    RunMemoryConnection(&g_server, request.data(), request.size(), 0);

    std::set<std::string> now;
    listTree("", now);
    for (const std::string &entry : now) {
        if (g_tree.count(entry))
            continue;
        const std::string name = entry.substr(entry.find('/') + 1);
        const std::string path = agentPrivateDir() + "/" + name;
        struct stat st;
        if (entry.compare(0, 8, "private/") != 0 || name.find('/') != std::string::npos ||
            lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !isValidUploadName(name) ||
            !agtIsUploadedFile(path.c_str()))
            abort();  // an upload lands as a file in private/ that the library takes
        if (unlink(path.c_str()) == 0)
            uploadSpaceRemoved(name);  // the room it held, or later uploads meet the bounds
    }
    if (chdir(here) != 0)
        abort();
    return 0;
}
