/*
 * Loads the agent library at run time and points one global function pointer per row of
 * ConsoleMethods.def at the matching symbol. The same rows are expanded three times: into a list
 * of kinds checked at compile time, into the pointer definitions, and into the bind calls of
 * setupDLLEntryPoints. A row's kind selects both the pointer type and the stub, so a pointer and
 * its fallback share one signature. A missing library or symbol leaves the stub in place.
 */
#include "QvtjRoutines.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

const char kLibraryName[] = "libdqvtj.so";

// The entry points' kinds in binding order, counted once so that a slip in
// the rows cannot go unnoticed.
#define QVTJ_ENTRY_POINT(kind, name, pointer) #kind,
constexpr const char *kEntryKinds[] = {
#include "ConsoleMethods.def"
};

// Compares by hand because strcmp cannot be relied on in a constant expression. The walk stops at
// the first difference or at the end of entry, so "Json" against "JsonReq" ends on '\0' versus 'R'
// and is not counted.
constexpr int countKind(const char *kind)
{
    int count = 0;
    for (const char *entry : kEntryKinds) {
        int i = 0;
        while (entry[i] != '\0' && entry[i] == kind[i])
            ++i;
        count += entry[i] == kind[i] ? 1 : 0;
    }
    return count;
}

static_assert(sizeof(kEntryKinds) / sizeof(kEntryKinds[0]) == 112,
              "the daemon binds 112 entry points");
static_assert(countKind("JsonReq") == 103, "103 entry points take a JSON request");

}  // namespace

// kind -> stub.
#define QVTJ_STUB_JsonReq default_JsonReqFP
#define QVTJ_STUB_VoidRetInt default_voidRetIntFP
#define QVTJ_STUB_VoidRetStr default_voidRetStrFP
#define QVTJ_STUB_FlashUpgrade default_flashUpgradeFP
#define QVTJ_STUB_UpdateDriver default_updateDriverFP
#define QVTJ_STUB_StrRetInt default_strRetIntFP
#define QVTJ_STUB_EvtProcessCB default_evtProcessCBRetVoidFP
#define QVTJ_STUB_AgentStop default_updateAgentStopRetVoidFP
#define QVTJ_STUB_LogMsgCb default_log4cxxMsgRetVoidFP

// Every pointer starts as its stub, so even a call made before binding is safe.
#define QVTJ_ENTRY_POINT(kind, name, pointer) Qvtj##kind##FP pointer = QVTJ_STUB_##kind;
#include "ConsoleMethods.def"

bool gQvtjLibLoaded = false;

namespace {

// Kept open once loaded, since the bound pointers lead into the library's code.
void *libHandle = nullptr;

// Directory of the running program file, or "" if it cannot be read.
std::string programDirectory()
{
    char path[PATH_MAX];
    // readlink writes no terminator, so one byte of the buffer is held back for it.
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return std::string();
    path[n] = '\0';
    std::string exe(path);
    size_t slash = exe.rfind('/');
    // "/opt/x/bin/prog" gives "/opt/x/bin"; a program directly under "/" gives "", and openLibrary
    // then tries only the plain name.
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

void *openLibrary()
{
    std::string dir = programDirectory();
    if (!dir.empty()) {
        std::string beside = dir + "/../lib/" + kLibraryName;
        // RTLD_NOW resolves the library's function references here, so an unresolved one makes the
        // load fail now instead of ending the process at a later call.
        if (void *handle = dlopen(beside.c_str(), RTLD_NOW))
            return handle;
    }
    return dlopen(kLibraryName, RTLD_NOW);
}

// Looks one name up; null (after printing the name) when the library lacks it.
void *lookUp(const char *name)
{
    // Clears any earlier error, so that the text read after dlsym belongs to this lookup.
    dlerror();
    void *symbol = dlsym(libHandle, name);
    const char *error = dlerror();
    if (error != nullptr || symbol == nullptr) {
        printf("%s not found\n", name);
        return nullptr;
    }
    return symbol;
}

// The cast cannot check the symbol's real signature: a row with the wrong kind still compiles, and
// the call then goes through the wrong type. FP is named explicitly by the caller, taken from the
// row's kind.
template <typename FP>
void bind(FP &pointer, FP stub, const char *name)
{
    pointer = stub;
    if (libHandle == nullptr)
        return;
    if (void *symbol = lookUp(name))
        pointer = reinterpret_cast<FP>(symbol);
}

}  // namespace

Json::Value default_JsonReqFP(const Json::Value &)
{
    return Json::Value();
}
int default_voidRetIntFP(void)
{
    return -1;
}
char *default_voidRetStrFP(void)
{
    return nullptr;
}
int default_flashUpgradeFP(char *, char *, uint32_t, int, char *, uint32_t)
{
    return -1;
}
int default_updateDriverFP(char *, char *, uint32_t)
{
    return -1;
}
int default_strRetIntFP(char *)
{
    return -1;
}
void default_evtProcessCBRetVoidFP(evtProcessCB) {}
void default_updateAgentStopRetVoidFP(agentStop) {}
void default_log4cxxMsgRetVoidFP(logMsgCallback *) {}

void setupDLLEntryPoints()
{
    // A repeated call keeps the handle it has; after a failed load it tries again.
    if (libHandle == nullptr)
        libHandle = openLibrary();
    if (libHandle != nullptr)
        gQvtjLibLoaded = true;
#define QVTJ_ENTRY_POINT(kind, name, pointer)                                                      \
    bind<Qvtj##kind##FP>(pointer, QVTJ_STUB_##kind, #name);
#include "ConsoleMethods.def"
    fflush(stdout);
}

const char *qvtjLibraryVersion()
{
    // Null comes from the stub as well as from a library without a text, so the flag below tells
    // the two apart.
    const char *version = libGetAgtVersion();
    if (version != nullptr)
        return version;
    return gQvtjLibLoaded ? "Unknown" : "NOT Loaded";
}
