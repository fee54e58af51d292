/*
 * Builds the adapter inventory from the access library, keeps the index maps that turn WWN and MAC
 * texts into list positions, and guards both with one read-write lock. init_for_qvtl() drives the
 * build in two passes: buildAdapter() appends a record for each adapter id with its ports, IOCs
 * and map entries, then completeAdapter() fills in what is derived from those IOCs. The build and
 * the clearing of the maps assert that the calling thread has the exclusive side of the lock.
 * Readers look a key up with agtIndexPos() and use the result as a position in the nested lists.
 * The rule that ties it together is that adapter id n sits at position n - 1, so failed adapters
 * keep a place.
 */
#include "AgtLibInventory.h"

#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "AgtLibAdapterVpd.h"
#include "AgtLibCommon.h"
#include "AgtLibLog.h"
#include "FixedText.h"
#include "qvtl_adapter.h"
#include "qvtl_cee.h"
#include "qvtl_discovery.h"
#include "qvtl_flash.h"
#include "qvtl_ioc.h"
#include "qvtl_port.h"
#include "qvtl_port_ioc.h"
#include "qvtl_status.h"

// Allocated once and never freed (AgtLibInventory.h says why).
hba_cache_t &hba_cache = *new hba_cache_t();

// Besides the port WWNs that addKey() puts in all six WWN maps, this map gets an adapter's node
// WWN from completeAdapter(). A node WWN can therefore lead to an adapter here without leading to
// a port or an IOC through the other maps.
WwnToIndexMap &adapterPosInAdapterListWwnMap = *new WwnToIndexMap();
WwnToIndexMap &portPosInAdapterListWwnMap = *new WwnToIndexMap();
WwnToIndexMap &portPosInPortListWwnMap = *new WwnToIndexMap();
WwnToIndexMap &iocPosInAdapterListWwnMap = *new WwnToIndexMap();
WwnToIndexMap &iocPosInPortListWwnMap = *new WwnToIndexMap();
WwnToIndexMap &iocPosInIocListWwnMap = *new WwnToIndexMap();
// Besides the IOC MACs from addKey(), this map gets the adapter's own MAC from buildPort() once a
// port's CEE data was read.
MacToIndexMap &adapterPosInAdapterListMacMap = *new MacToIndexMap();
MacToIndexMap &portPosInAdapterListMacMap = *new MacToIndexMap();
MacToIndexMap &portPosInPortListMacMap = *new MacToIndexMap();
MacToIndexMap &iocPosInAdapterListMacMap = *new MacToIndexMap();
MacToIndexMap &iocPosInPortListMacMap = *new MacToIndexMap();
MacToIndexMap &iocPosInIocListMacMap = *new MacToIndexMap();

RecursiveMutex &agtRescanAdapters = *new RecursiveMutex();

namespace {

// Readers may nest (a lookup inside an entry point); the default rwlock
// prefers readers, so a nested read lock never waits for a queued writer.
pthread_rwlock_t inventoryLock = PTHREAD_RWLOCK_INITIALIZER;

// What the calling thread holds of inventoryLock, for the assertions.
thread_local int readHolds = 0;
// Both marks change only while the lock is held, so they describe the current thread exactly; they
// say nothing of other threads.
thread_local bool writeHeld = false;

// The six maps of one key kind, in the order the build writes them.
void addKey(const std::string &key, int adapterPos, int portPos, int iocPos, bool mac)
{
    // The three IOC maps together give the full path to a record. A key of the IOC at position 1
    // on port position 0 of adapter position 2 stores 1, 0 and 2 here. The port and adapter maps
    // repeat the last two values. Assignment overwrites, so when two IOCs carry the same key the
    // one built later wins in all six maps.
    if (mac) {
        iocPosInIocListMacMap[key] = iocPos;
        iocPosInPortListMacMap[key] = portPos;
        iocPosInAdapterListMacMap[key] = adapterPos;
        portPosInPortListMacMap[key] = portPos;
        adapterPosInAdapterListMacMap[key] = adapterPos;
        portPosInAdapterListMacMap[key] = adapterPos;
    } else {
        iocPosInIocListWwnMap[key] = iocPos;
        iocPosInPortListWwnMap[key] = portPos;
        iocPosInAdapterListWwnMap[key] = adapterPos;
        portPosInPortListWwnMap[key] = portPos;
        adapterPosInAdapterListWwnMap[key] = adapterPos;
        portPosInAdapterListWwnMap[key] = adapterPos;
    }
}

// Reads the CEE attributes of `qvtl`; logs a failure.
bool readCee(qvtl_t *qvtl, qvt_cee_attr_t *cee)
{
    // Zeroed first, so that a field the call does not fill reads as zero.
    memset(cee, 0, sizeof *cee);
    qvt_status_t st = qvtl_cee_get_attr(qvtl, cee);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_cee_get_attr is failed with %d - %s\n", static_cast<int>(st),
                qvtl_status_to_string(st));
        return false;
    }
    return true;
}

// Which keys an IOC record gives the maps.
struct IocKeys {
    // An FC IOC sets wwn, an FCoE IOC sets wwn and fcoeMac, and an LL IOC sets ethMac. One FCoE
    // IOC thus leads to two addKey() calls, one for each key kind.
    bool wwn = false;
    bool fcoeMac = false;
    bool ethMac = false;
};

// Fills the WWN and MAC texts of IOC `h` by its type and says which keys it
// gives; an FCoE IOC marks the adapter converged. False for a type the
// inventory does not keep.
bool fillIocIdentity(qvtl_t *h, pvtIocInfo_t &ioc, IocKeys &keys, pvtAdapterInfo_t &ad)
{
    // Written for every type before the switch, but not a key in itself: completeAdapter() later
    // takes the adapter WWN from it, and only from FC and FCoE IOCs.
    wwn_to_str(qvtl_ioc_get_nwwn(h), ioc.nodeWwnStr, sizeof ioc.nodeWwnStr);
    switch (ioc.iocType) {
    case QVT_IOC_TYPE_FC:
        wwn_to_str(qvtl_ioc_get_pwwn(h), ioc.portWwnStr, sizeof ioc.portWwnStr);
        keys.wwn = true;
        return true;
    case QVT_IOC_TYPE_FCoE:
        wwn_to_str(qvtl_ioc_get_pwwn(h), ioc.portWwnStr, sizeof ioc.portWwnStr);
        keys.wwn = true;
        mac_to_str(qvtl_ioc_get_mac(h), ioc.fcoeMacStr, sizeof ioc.fcoeMacStr);
        keys.fcoeMac = true;
        ad.cna = true;
        return true;
    case QVT_IOC_TYPE_LL: {
        mac_to_str(qvtl_ioc_get_mac(h), ioc.ethMacStr, sizeof ioc.ethMacStr);
        qvt_cee_attr_t cee;
        readCee(h, &cee);
        keys.ethMac = true;
        return true;
    }
    // buildPort() drops the record on false, so the lists hold only the three types above;
    // print_cache() relies on that when it names the type.
    default:
        return false;
    }
}

// The adapter MAC prefers the CEE source address of a port that is not in
// HBA mode: the first IOC of such a port whose CEE data can be read gives it
// (when the adapter has none yet) and marks the port's CEE step done.
void takeCeeAdapterMac(qvtl_t *h, const pvtPortInfo_t &p, bool &ceeDone, pvtAdapterInfo_t &ad)
{
    if (ceeDone || p.portMode == QVT_MODE_HBA)
        return;
    qvt_cee_attr_t cee;
    // A failed read leaves ceeDone false, so the next IOC of the port gets a try.
    if (!readCee(h, &cee))
        return;
    ceeDone = true;
    // The first port to get here decides the MAC. A second port outside HBA mode still marks its
    // own CEE step done but leaves the text alone.
    if (ad.adapterMacStr[0] == '\0')
        mac_to_str(cee.src_mac, ad.adapterMacStr, sizeof ad.adapterMacStr);
}

// One port of adapter position adPos: its IOCs, mode and map entries.
void buildPort(pvtAdapterInfo_t &ad, qvtl_port_t *port, int adPos, int *lastIocCount)
{
    pvtPortInfo_t p{};
    // The size before the push at the end is the position this port will take. With ports 0, 1 and
    // 2 of which 1 has no handle, the last gets pIndex 1, not 2.
    p.pIndex = static_cast<uint32_t>(ad.portList.size());
    const int portPos = static_cast<int>(p.pIndex);
    bool ceeDone = false;
    int count = qvtl_port_get_ioc_count(port);
    *lastIocCount = count;

    for (int k = 0; k < count; ++k) {
        qvtl_t *h = qvtl_port_get_ioc(port, k);
        if (h == nullptr) {
            AGT_LOG(AGT_LOG_ERROR, "Error: qvtl_adapter_get_ioc failed for ioc# %d/%d", adPos + 1,
                    port->id);
            continue;
        }
        pvtIocInfo_t ioc{};
        ioc.pQvtl = h;
        // The index in the access library, which can differ from the position in iocList: if IOC 0
        // is skipped, IOC 1 is stored with iocIndex 1 at position 0. The maps hold the position.
        ioc.iocIndex = static_cast<uint32_t>(k);
        ioc.iocType = qvtl_ioc_get_ioc_type(h);

        // Starts from the mode found so far, so a call that writes nothing leaves the port's mode
        // as the previous IOC set it. This has to come before takeCeeAdapterMac(), which tests the
        // mode.
        qvt_mode_t mode = p.portMode;
        qvtl_port_mode_get(h, QVT_TRUE, &mode);
        p.portMode = mode;

        IocKeys keys;
        if (!fillIocIdentity(h, ioc, keys, ad))
            continue;  // no record, no key, no position
        p.iocList.push_back(ioc);
        // Taken after the push, so the new record's position is the size less one.
        const int iocPos = static_cast<int>(p.iocList.size()) - 1;
        takeCeeAdapterMac(h, p, ceeDone, ad);

        if (keys.wwn)
            addKey(ioc.portWwnStr, adPos, portPos, iocPos, false);
        if (keys.fcoeMac)
            addKey(ioc.fcoeMacStr, adPos, portPos, iocPos, true);
        if (keys.ethMac)
            addKey(ioc.ethMacStr, adPos, portPos, iocPos, true);
        // Once the CEE step is done, each further IOC kept on this port writes the same key and
        // value again.
        if (ceeDone)
            adapterPosInAdapterListMacMap[ad.adapterMacStr] = adPos;
    }
    ad.portList.push_back(std::move(p));
}

// Reads the attributes of the adapter's first IOC into ad.attr, then its
// flash state. Returns the status of the attribute read; on failure the IOC
// is closed and the flash is not asked.
qvt_status_t readFirstIoc(qvtl_adapter_t *adapter, pvtAdapterInfo_t &ad)
{
    qvtl_t *first = qvtl_adapter_get_first_ioc(adapter);
    // A missing first IOC is turned into a status, so both failures share the path below; that
    // path has to check the pointer before using it.
    qvt_status_t st = first ? qvtl_ioc_get_attr(first, &ad.attr) : QVT_STATUS_NO_ADAPTER;
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "Error: qvtl_ioc_get_attr failed with code %d - %s. iocType=%d",
                static_cast<int>(st), qvtl_status_to_string(st),
                first ? static_cast<int>(qvtl_ioc_get_ioc_type(first)) : 0);
        if (first)
            qvtl_ioc_close(first);
        return st;
    }

    // Assumed true and withdrawn if the read fails; flashStatus then keeps the zero that the
    // record started with.
    ad.bFlash = true;
    qvt_flash_attr_t flash;
    memset(&flash, 0, sizeof flash);
    qvt_status_t flashSt = qvtl_flash_get_attr(first, &flash);
    if (flashSt != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "Error: qvtl_flash_get_attr failed with code %d - %s",
                static_cast<int>(flashSt), qvtl_status_to_string(flashSt));
        ad.bFlash = false;
    } else {
        ad.flashStatus = flash.status;
    }
    return QVT_STATUS_OK;
}

// Logs the OEM identity that the first IOC's VPD carries, if any.
void logOemIdentity(const pvtAdapterInfo_t &ad)
{
    hbaOemInfo_t oem;
    memset(&oem, 0, sizeof oem);
    if (get_oem_info(&ad.attr.adapter_attr, &oem))
        AGT_LOG(AGT_LOG_INFO, "OEM is %s PN: %s SN: %s", agtFieldText(oem.oemName).c_str(),
                agtFieldText(oem.partNumber).c_str(), agtFieldText(oem.sn).c_str());
    else
        AGT_LOG(AGT_LOG_INFO, "OEM information is NOT available");
}

// First pass for adapter id `id`. Returns 0, or the failure that made the
// adapter a placeholder.
int buildAdapter(int id, pvtAdapterInfo_t &ad)
{
    // The id counts from 1, while list positions and map values count from 0.
    ad.index = static_cast<uint32_t>(id);
    qvtl_adapter_t *adapter = qvtl_adapter_get_by_idx(id);
    if (adapter == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "ERROR: Unable to open handle to Adapter id %d\n", id);
        ad.unreadable = true;
        return 1;
    }
    int ports = qvtl_adapter_get_port_count(id);
    // A negative count is stored as 0, and the signed loop below does not run for it either. Ports
    // without a handle are still counted here, so this can exceed portList.size().
    ad.numOfPorts = ports > 0 ? static_cast<uint32_t>(ports) : 0;

    // Serial number, model and hardware path are read for the log line only.
    char serial[64] = {0};
    // The calls below are given no length, so these sizes may not be reduced without knowing the
    // longest text each call writes.
    char model[128] = {0};
    char hwpath[32] = {0};
    qvtl_adapter_get_serial_num(adapter, serial);
    // A first byte above 127 is taken to mean there is no usable text, and the serial number is
    // logged as empty. The cast keeps such a byte from reaching isascii() as a negative value.
    if (!isascii(static_cast<unsigned char>(serial[0])))
        serial[0] = '\0';
    qvtl_adapter_get_model(adapter, model);
    qvtl_adapter_get_hw_path(adapter, hwpath);
    qvtl_adapter_get_type(adapter, ad.adapterType);

    qvt_status_t st = readFirstIoc(adapter, ad);
    if (st != QVT_STATUS_OK) {
        // Kept in its place without ports, so later adapters keep their ids.
        ad.unreadable = true;
        return static_cast<int>(st);
    }
    // Depends on readFirstIoc() having filled ad.attr.
    ad.mezz = ad.attr.adapter_attr.is_mezz != 0;
    const char *name = qvtl_adapter_get_name(id);
    if (name != nullptr)
        agtCopyText(ad.adapterName, name);

    int lastIocCount = 0;
    for (int j = 0; j < ports; ++j) {
        qvtl_port_t *port = qvtl_adapter_get_port(adapter, j);
        if (port == nullptr)
            continue;  // takes no position
        buildPort(ad, port, id - 1, &lastIocCount);
    }

    AGT_LOG(AGT_LOG_INFO,
            "Id=%2d #PORTs = %d #IOCs = %d hwpath=%-15s model=%-12s sn#=%-11s name=%-15s\n", id,
            ports, lastIocCount, hwpath, model, serial, ad.adapterName);
    logOemIdentity(ad);
    return 0;
}

// Second pass: adapter WWN and MAC, flags, network driver, SNIA attributes.
int completeAdapter(int pos, pvtAdapterInfo_t &ad)
{
    // Turns the position back into the id that buildAdapter() used.
    qvtl_adapter_t *adapter = qvtl_adapter_get_by_idx(pos + 1);
    if (adapter == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "ERROR: Unable to open handle to Adapter id %d\n", pos + 1);
        return 1;
    }
    // Each item comes from the first IOC that can give it, in port and IOC order.
    bool gotWwn = false, gotMac = false, gotNetDriver = false;
    for (pvtPortInfo_t &port : ad.portList) {
        // Ends the walk early only when all three are found. An adapter with FC IOCs alone never
        // sets gotMac, so all its ports are visited.
        if (gotWwn && gotMac && gotNetDriver)
            break;
        for (pvtIocInfo_t &ioc : port.iocList) {
            bool storage = ioc.iocType == QVT_IOC_TYPE_FC || ioc.iocType == QVT_IOC_TYPE_FCoE;
            if (storage && !gotWwn) {
                agtCopyText(ad.adapterWwnStr, ioc.nodeWwnStr);
                // Makes the adapter findable by its node WWN as well; the first pass entered port
                // WWNs only.
                adapterPosInAdapterListWwnMap[ioc.nodeWwnStr] = pos;
                gotWwn = true;
                ad.fc = true;
            }
            if (ioc.iocType == QVT_IOC_TYPE_FCoE && !gotMac) {
                // A MAC that the first pass took from the CEE data has precedence; the IOC's own
                // MAC is the fallback.
                if (ad.adapterMacStr[0] == '\0')
                    agtCopyText(ad.adapterMacStr, ioc.fcoeMacStr);
                gotMac = true;
                ad.fc = true;
                ad.fcoe = true;
            }
            if (ioc.iocType == QVT_IOC_TYPE_LL && !gotNetDriver) {
                qvt_ioc_attr_t attr;
                memset(&attr, 0, sizeof attr);
                qvt_status_t st = qvtl_ioc_get_attr(ioc.pQvtl, &attr);
                if (st == QVT_STATUS_OK) {
                    agtCopyText(ad.rznDriverVersion, attr.driver_attr.driver_ver);
                    agtCopyText(ad.rznDriverName, attr.driver_attr.driver);
                } else {
                    AGT_LOG(AGT_LOG_ERROR,
                            "Error: qvtl_ioc_get_attr failed with code %d - %s. iocType=%d",
                            static_cast<int>(st), qvtl_status_to_string(st),
                            static_cast<int>(ioc.iocType));
                }
                // Set after a failed read too, so no later Ethernet IOC is asked and the driver
                // texts stay empty.
                gotNetDriver = true;
                if (ad.adapterMacStr[0] == '\0')
                    agtCopyText(ad.adapterMacStr, ioc.ethMacStr);
                gotMac = true;
                ad.eth = true;
            }
        }
    }
    // Comes after the loop, when the WWN, MAC, driver texts and type flags of the record are
    // settled.
    conv_ioc_to_std_attribs(adapter, &ad);
    return 0;
}

}  // namespace

// The count goes up after the lock is taken and down before it is released, so it is above zero
// only during a real hold. Do not open one under a write guard on the same thread: the lock does
// not support taking the shared side on top of the exclusive one.
AgtInventoryReadGuard::AgtInventoryReadGuard()
{
    pthread_rwlock_rdlock(&inventoryLock);
    ++readHolds;
}

AgtInventoryReadGuard::~AgtInventoryReadGuard()
{
    --readHolds;
    pthread_rwlock_unlock(&inventoryLock);
}

// The thread must hold neither side already, since it would wait for its own hold to end. This
// guard does not nest, which is why a flag is enough where readers need a count.
AgtInventoryWriteGuard::AgtInventoryWriteGuard()
{
    pthread_rwlock_wrlock(&inventoryLock);
    writeHeld = true;
}

AgtInventoryWriteGuard::~AgtInventoryWriteGuard()
{
    writeHeld = false;
    pthread_rwlock_unlock(&inventoryLock);
}

// The two thread-local marks survive the fork with the thread and tell which holds to take again.
// A thread that forked with two nested read guards has readHolds at 2 and takes two shared holds,
// so that each guard has one to release when it ends in the child.
void agtInventoryForkChild()
{
    pthread_rwlock_init(&inventoryLock, nullptr);
    if (writeHeld)
        pthread_rwlock_wrlock(&inventoryLock);
    for (int i = 0; i < readHolds; i++)
        pthread_rwlock_rdlock(&inventoryLock);
}

bool agtInventoryHeld()
{
    return writeHeld || readHolds > 0;
}

bool agtInventoryWriteHeld()
{
    return writeHeld;
}

int agtIndexPos(const std::map<std::string, int> &map, const char *key)
{
    // The null test has to come before find(), which would build a std::string from the pointer.
    if (key == nullptr || key[0] == '\0')
        return kAgtNoIndexPos;
    // find() adds no entry for an unknown key, as operator[] would, so a lookup is fit for the
    // shared side of the lock.
    auto it = map.find(key);
    return it == map.end() ? kAgtNoIndexPos : it->second;
}

// Clears the maps alone; the records in hba_cache.adapterInfo stay.
void cleanCacheAndMap()
{
    assert(agtInventoryWriteHeld());
    for (auto *m :
         {&adapterPosInAdapterListWwnMap, &portPosInAdapterListWwnMap, &portPosInPortListWwnMap,
          &iocPosInAdapterListWwnMap, &iocPosInPortListWwnMap, &iocPosInIocListWwnMap,
          &adapterPosInAdapterListMacMap, &portPosInAdapterListMacMap, &portPosInPortListMacMap,
          &iocPosInAdapterListMacMap, &iocPosInPortListMacMap, &iocPosInIocListMacMap})
        m->clear();
    AGT_LOG(AGT_LOG_TRACE, "Cleared the Map");
}

// Appends to hba_cache.adapterInfo, while buildAdapter() enters positions computed as id - 1. The
// two agree only if the list is empty on entry.
int init_for_qvtl(qvt_aen_app_t appId)
{
    assert(agtInventoryWriteHeld());
    AGT_LOG(AGT_LOG_TRACE, "Entering init_for_qvtl()..");
    cleanCacheAndMap();
    // A failure here is only logged; the scan and the count below decide what the build finds.
    if (qvtl_libinit(appId) != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_WARN, "Warning: qvtl_libinit() failed.");
    qvtl_adapter_scan();
    int n = qvtl_adapter_get_count();
    // The version error counts only when no adapter was found. An empty count with another error
    // goes on, builds nothing and returns 0.
    if (n == 0 && qvtl_get_last_error() == QVT_STATUS_VERSION_FAIL) {
        qvt_status_t st = qvtl_get_last_error();
        AGT_LOG(AGT_LOG_ERROR, "ERROR: qvtl_get_last_error returns %d - %s\n", static_cast<int>(st),
                qvtl_status_to_string(st));
        return QVT_STATUS_VERSION_FAIL;
    }

    int rc = 0;
    for (int i = 1; i <= n; ++i) {
        // Value-initialised, so all texts start empty and all flags false; the tests for an empty
        // adapterMacStr depend on it.
        pvtAdapterInfo_t ad{};
        int adRc = buildAdapter(i, ad);
        // The first failure is the one returned, but the loop goes on. If adapter 2 of 3 has no
        // handle, adapter 3 is still built and the result is 1.
        if (adRc != 0 && rc == 0)
            rc = adRc;
        // Pushed even after a failure, as a placeholder; leaving it out would shift the later
        // adapters away from the positions already in the maps.
        hba_cache.adapterInfo.push_back(std::move(ad));
    }
    for (size_t p = 0; p < hba_cache.adapterInfo.size(); ++p) {
        pvtAdapterInfo_t &ad = hba_cache.adapterInfo[p];
        // The placeholder has no ports to derive anything from, and its failure is already in rc.
        if (ad.unreadable)
            continue;
        int adRc = completeAdapter(static_cast<int>(p), ad);
        if (adRc != 0 && rc == 0)
            rc = adRc;
    }
    AGT_LOG(AGT_LOG_TRACE, "Leaving init_for_qvtl()..");
    return rc;
}

// Takes no lock itself, so the caller must hold the inventory while it runs. Without a log
// callback it returns before formatting anything.
void print_cache()
{
    if (agtGetLogMsgCb() == nullptr)
        return;
    if (hba_cache.adapterInfo.empty()) {
        AGT_LOG(AGT_LOG_TRACE, "No Adapters.\n");
        return;
    }
    AGT_LOG(AGT_LOG_TRACE, "Number Of Adapters = %u",
            static_cast<unsigned>(hba_cache.adapterInfo.size()));
    static const char kStars[] = "*******************************";
    for (const pvtAdapterInfo_t &ad : hba_cache.adapterInfo) {
        std::string type = std::string(ad.mezz ? "Mezzanine " : "") + ad.adapterType;
        AGT_LOG(AGT_LOG_TRACE,
                "Adapter Index = %d Name = %s Adapter WWN = %s Adapter Mac = %s Serial# = %s  "
                "Adapter Type = %s\n",
                ad.index, ad.adapterName, ad.adapterWwnStr, ad.adapterMacStr,
                reinterpret_cast<const char *>(ad.stdAttrib.SerialNumber), type.c_str());
        AGT_LOG(AGT_LOG_TRACE, "Number of Ports in Adapter[%u]= %u", ad.index,
                static_cast<unsigned>(ad.portList.size()));
        AGT_LOG(AGT_LOG_TRACE, "%s", kStars);
        for (const pvtPortInfo_t &port : ad.portList) {
            AGT_LOG(AGT_LOG_TRACE, "Port# = %u IOCCount on port[%u] = %u", port.pIndex, port.pIndex,
                    static_cast<unsigned>(port.iocList.size()));
            for (size_t k = 0; k < port.iocList.size(); ++k) {
                const pvtIocInfo_t &ioc = port.iocList[k];
                // Only FC, FCoE and LL records are ever stored, so what is left after the first
                // two is Ethernet.
                const char *type = ioc.iocType == QVT_IOC_TYPE_FC     ? "FC"
                                   : ioc.iocType == QVT_IOC_TYPE_FCoE ? "FCoE"
                                                                      : "Ethernet";
                AGT_LOG(AGT_LOG_TRACE,
                        "Port# %u Details:\n\t IOC id = %u IOC Type = %s  Port WWN = %s FCoE "
                        "MAC=%s Ethernet MAC = %s \n",
                        port.pIndex, ioc.iocIndex, type, ioc.portWwnStr, ioc.fcoeMacStr,
                        ioc.ethMacStr);
                if (ioc.pQvtl != nullptr)
                    AGT_LOG(AGT_LOG_TRACE, "pQvtl pointer at ioc[%u] is valid ",
                            static_cast<unsigned>(k));
            }
        }
        AGT_LOG(AGT_LOG_TRACE, "%s", kStars);
    }
    AGT_LOG(AGT_LOG_TRACE, "\nEnd Of Cache Info\n");
}

void print_maplist()
{
    if (agtGetLogMsgCb() == nullptr)
        return;
    struct Named {
        const char *name;
        const std::map<std::string, int> *map;
    };
    // Holds pointers to the maps, so nothing is copied; a map added to the inventory needs a row
    // here to be dumped, and a place in the list in cleanCacheAndMap() to be emptied.
    const Named maps[] = {
        {"iocPosInIocListWwnMap", &iocPosInIocListWwnMap},
        {"iocPosInPortListWwnMap", &iocPosInPortListWwnMap},
        {"iocPosInAdapterListWwnMap", &iocPosInAdapterListWwnMap},
        {"portPosInPortListWwnMap", &portPosInPortListWwnMap},
        {"adapterPosInAdapterListWwnMap", &adapterPosInAdapterListWwnMap},
        {"portPosInAdapterListWwnMap", &portPosInAdapterListWwnMap},
        {"iocPosInIocListMacMap", &iocPosInIocListMacMap},
        {"iocPosInPortListMacMap", &iocPosInPortListMacMap},
        {"iocPosInAdapterListMacMap", &iocPosInAdapterListMacMap},
        {"portPosInPortListMacMap", &portPosInPortListMacMap},
        {"adapterPosInAdapterListMacMap", &adapterPosInAdapterListMacMap},
        {"portPosInAdapterListMacMap", &portPosInAdapterListMacMap},
    };
    for (const Named &m : maps) {
        AGT_LOG(AGT_LOG_TRACE, "%s Details", m.name);
        AGT_LOG(AGT_LOG_TRACE, "\t%s size = %d", m.name, static_cast<int>(m.map->size()));
        for (const auto &kv : *m.map)
            AGT_LOG(AGT_LOG_TRACE, "\t\t%s[%s] = %d", m.name, kv.first.c_str(), kv.second);
    }
}
