// The agent library's entry points as the daemon sees them: one process-wide
// function pointer per entry point, bound at start by setupDLLEntryPoints.
//
// Every pointer always holds something callable: its entry point when the
// library has it, otherwise a stub of the same type (a JSON entry point then
// returns null, an integer one -1, a text one a null pointer, a registration
// nothing). Callers therefore never check whether the library is present.
// The pointers are written only on the main thread before the accept loop
// starts and only read afterwards.
#ifndef AGENT_SRC_QVTJROUTINES_H
#define AGENT_SRC_QVTJROUTINES_H

#include <cstdint>

#include <json/json.h>

#include "AgentCallbacks.h"

// Shapes of the entry points (the entry-point rows of ConsoleMethods.def name
// them by kind).
typedef Json::Value (*JsonReqFP)(const Json::Value &request);
typedef int (*voidRetIntFP)(void);
typedef char *(*voidRetStrFP)(void);
typedef int (*flashUpgradeFP)(char *wwn, char *file, uint32_t size, int flag, char *pErrStr,
                              uint32_t len);
typedef int (*updateDriverFP)(char *pFile, char *pErrStr, uint32_t len);
typedef int (*strRetIntFP)(char *ssfile);

// Daemon-side names of the callback types the library is handed.
typedef void (*evtProcessCB)(const char *eventDetails);
typedef void (*agentStop)(void);

typedef void (*evtProcessCBRetVoidFP)(evtProcessCB cb);
typedef void (*updateAgentStopRetVoidFP)(agentStop cb);
typedef void (*log4cxxMsgRetVoidFP)(logMsgCallback *cb);

// kind -> pointer type, for the generated declarations.
typedef JsonReqFP QvtjJsonReqFP;
typedef voidRetIntFP QvtjVoidRetIntFP;
typedef voidRetStrFP QvtjVoidRetStrFP;
typedef flashUpgradeFP QvtjFlashUpgradeFP;
typedef updateDriverFP QvtjUpdateDriverFP;
typedef strRetIntFP QvtjStrRetIntFP;
typedef evtProcessCBRetVoidFP QvtjEvtProcessCBFP;
typedef updateAgentStopRetVoidFP QvtjAgentStopFP;
typedef log4cxxMsgRetVoidFP QvtjLogMsgCbFP;

// One pointer per entry-point row: libGetHost, libGetPortByWwn, libInitHbaLib, ...
#define QVTJ_ENTRY_POINT(kind, name, pointer) extern Qvtj##kind##FP pointer;
#include "ConsoleMethods.def"

// The stubs, one per shape.
Json::Value default_JsonReqFP(const Json::Value &request);
int default_voidRetIntFP(void);
char *default_voidRetStrFP(void);
int default_flashUpgradeFP(char *wwn, char *file, uint32_t size, int flag, char *pErrStr,
                           uint32_t len);
int default_updateDriverFP(char *pFile, char *pErrStr, uint32_t len);
int default_strRetIntFP(char *ssfile);
void default_evtProcessCBRetVoidFP(evtProcessCB cb);
void default_updateAgentStopRetVoidFP(agentStop cb);
void default_log4cxxMsgRetVoidFP(logMsgCallback *cb);

// True once the library has been loaded.
extern bool gQvtjLibLoaded;

// Loads "libdqvtj.so" (first from ../lib beside the program file by absolute
// path, then by plain name through the loader's search) and binds every
// pointer, printing "%s not found\n" for each entry point the library lacks.
// Without a library every pointer holds its stub and nothing is printed.
// Binding again gives the same values.
void setupDLLEntryPoints();

// The library's version text, or "NOT Loaded" without a library, or
// "Unknown" when a loaded library gives none. Never null.
const char *qvtjLibraryVersion();

#endif
