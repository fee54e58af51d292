// The adapter inventory: adapters, their physical ports and each port's IOCs
// with their access-library handles, built once by init_hba_lib and indexed
// by the text forms of WWNs and MACs.
//
// Only the build writes it (under agtRescanAdapters). Readers (lookups,
// attribute assembly, entry points, event callbacks) hold an
// AgtInventoryReadGuard for as long as they use inventory data, an adapter id
// or a handle taken from it, down to the access library's records behind
// them; free_hba_lib empties the inventory under the exclusive side of the
// same lock, so it waits for requests that are still reading.
//
// The library's lock order: the start and end calls' lock (AgtLibLifecycle.h),
// the event state's (AgtLibEventState.h), this one, then the access
// library's own. A request takes this one alone.
#ifndef AGENT_LIB_AGTLIBINVENTORY_H
#define AGENT_LIB_AGTLIBINVENTORY_H

#include <pthread.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <hbaapi.h>

#include "AgtLibHost.h"
#include "Mutex.h"
#include "qvt_defs.h"
#include "qvt_ioc_records.h"
#include "qvtl_types.h"

typedef char wwn_str_t[24];
typedef char mac_str_t[18];

typedef struct _pvtIocInfo_s {
    uint32_t iocIndex;
    qvtl_t *pQvtl;
    qvt_ioc_type_t iocType;
    wwn_str_t nodeWwnStr;
    wwn_str_t portWwnStr;
    mac_str_t ethMacStr;
    mac_str_t fcoeMacStr;
} pvtIocInfo_t;

typedef struct _pvtPortInfo_s {
    uint32_t pIndex;
    qvt_mode_t portMode;
    std::vector<pvtIocInfo_t> iocList;
    uint32_t numOfIocs;
} pvtPortInfo_t;

typedef struct _pvtAdapterInfo_s {
    uint32_t index;
    wwn_str_t adapterWwnStr;
    mac_str_t adapterMacStr;
    char adapterName[1028];
    char adapterType[32];
    char rznDriverVersion[64];
    char rznDriverName[16];
    char qvtDriverVersion[64];
    char qvtDriverName[16];
    HBA_ADAPTERATTRIBUTES stdAttrib;
    qvt_ioc_attr_t attr;
    std::vector<pvtPortInfo_t> portList;
    bool cna;
    bool fc;
    bool fcoe;
    bool eth;
    bool mezz;
    bool bFlash;
    uint32_t flashStatus;
    uint32_t numOfPorts;
    // Set for an adapter whose first IOC could not be read at start: it keeps
    // its position (so adapter ids still name the same adapters) but has no
    // ports and answers no query.
    bool unreadable;
} pvtAdapterInfo_t;

typedef struct _hba_cache_s {
    hostInfo_t hostInfo;
    std::vector<pvtAdapterInfo_t> adapterInfo;
} hba_cache_t;

typedef std::map<std::string, int> WwnToIndexMap;
typedef std::map<std::string, int> MacToIndexMap;

// The inventory and its index maps are made once, when the library is
// loaded, and never destroyed: a request thread still inside a call when the
// process exits never reads one that the exit destroys.
extern hba_cache_t &hba_cache;

extern WwnToIndexMap &adapterPosInAdapterListWwnMap;
extern WwnToIndexMap &portPosInAdapterListWwnMap;
extern WwnToIndexMap &portPosInPortListWwnMap;
extern WwnToIndexMap &iocPosInAdapterListWwnMap;
extern WwnToIndexMap &iocPosInPortListWwnMap;
extern WwnToIndexMap &iocPosInIocListWwnMap;
extern MacToIndexMap &adapterPosInAdapterListMacMap;
extern MacToIndexMap &portPosInAdapterListMacMap;
extern MacToIndexMap &portPosInPortListMacMap;
extern MacToIndexMap &iocPosInAdapterListMacMap;
extern MacToIndexMap &iocPosInPortListMacMap;
extern MacToIndexMap &iocPosInIocListMacMap;

// The value of `key` in one of the index maps, or kAgtNoIndexPos. A null or empty key
// is never found: the empty text stands for "no such value" in a record and
// names nothing.
constexpr int kAgtNoIndexPos = -1;
int agtIndexPos(const std::map<std::string, int> &map, const char *key);

// Held by init_hba_lib around the build; never destroyed either.
extern RecursiveMutex &agtRescanAdapters;

// Builds the inventory over the access library. Returns 0, 1 when an
// adapter handle cannot be had, 70 when the driver interface version does
// not match, else the status of the failed step. Adapters read before a
// failure stay in the inventory. The caller holds an AgtInventoryWriteGuard.
int init_for_qvtl(qvt_aen_app_t appId);

// Empties the twelve index maps. The caller holds an AgtInventoryWriteGuard.
void cleanCacheAndMap();

// Dump the inventory and the maps at level 0.
void print_cache();
void print_maplist();

// Shared hold on the inventory for a reader; may be taken again by a thread
// that already holds it.
class AgtInventoryReadGuard {
public:
    AgtInventoryReadGuard();
    ~AgtInventoryReadGuard();
    AgtInventoryReadGuard(const AgtInventoryReadGuard &) = delete;
    AgtInventoryReadGuard &operator=(const AgtInventoryReadGuard &) = delete;
};

// Whether the calling thread holds the inventory (either side), or its
// exclusive side. For the assertions of functions that require the hold.
bool agtInventoryHeld();
bool agtInventoryWriteHeld();

// Exclusive hold, for the build and for emptying the inventory.
class AgtInventoryWriteGuard {
public:
    AgtInventoryWriteGuard();
    ~AgtInventoryWriteGuard();
    AgtInventoryWriteGuard(const AgtInventoryWriteGuard &) = delete;
    AgtInventoryWriteGuard &operator=(const AgtInventoryWriteGuard &) = delete;
};

// The fork handler's part for the inventory's lock, in the child: the copy
// may be read-held by threads the child does not have, so a new lock takes
// its place, held as the forking thread held it. The fork handler holds the
// start and end calls' lock over the fork, so no writer was inside.
void agtInventoryForkChild();

#endif
