/*
 * Turns the texts that name a port or an adapter (WWNs, MACs, index strings, PCI functions) into
 * positions, ids, handles or copied records. A lookup asks the position maps for one zero-based
 * position per level, then steps through hba_cache from adapter to port to IOC, each step checking
 * its range. Some lookups call others while holding the inventory's read side, so one thread must
 * be able to take it again. A returned handle outlives the guard taken here: a caller that goes on
 * to use it needs a hold of its own, taken before the lookup.
 */
#include "AgtLibLookup.h"

#include <cstdio>
#include <cstring>

#include "AgtLibResult.h"
#include "AgtLibCommon.h"
#include "AgtLibLog.h"
#include "IndexString.h"
#include "qvtl_discovery.h"
#include "qvtl_ioc.h"
#include "qvtl_port_ioc.h"

namespace {

// The records at the positions, or null when any is out of range (a map and
// the lists always agree; this only guards against an emptied inventory).
pvtAdapterInfo_t *adapterAt(int a)
{
    // The sign test also catches a missed map lookup, which arrives here as a negative position.
    if (a < 0 || static_cast<size_t>(a) >= hba_cache.adapterInfo.size())
        return nullptr;
    // The pointer leads into hba_cache itself, so it is good only while the caller holds the
    // guard.
    return &hba_cache.adapterInfo[static_cast<size_t>(a)];
}

pvtPortInfo_t *portAt(int a, int p)
{
    // A bad adapter position ends here, so p is compared only with the port list of an adapter
    // that exists.
    pvtAdapterInfo_t *ad = adapterAt(a);
    if (ad == nullptr || p < 0 || static_cast<size_t>(p) >= ad->portList.size())
        return nullptr;
    return &ad->portList[static_cast<size_t>(p)];
}

pvtIocInfo_t *iocAt(int a, int p, int i)
{
    pvtPortInfo_t *port = portAt(a, p);
    if (port == nullptr || i < 0 || static_cast<size_t>(i) >= port->iocList.size())
        return nullptr;
    return &port->iocList[static_cast<size_t>(i)];
}

// The records a port WWN or port MAC names through the maps' chain, or null.
pvtPortInfo_t *portByWwn(const char *pwwn)
{
    // Both maps take the same key: one gives the adapter's position, the other the port's position
    // within that adapter. Positions 1 and 0 mean the first port of the second adapter.
    return portAt(agtIndexPos(portPosInAdapterListWwnMap, pwwn),
                  agtIndexPos(portPosInPortListWwnMap, pwwn));
}

pvtPortInfo_t *portByMac(const char *mac)
{
    return portAt(agtIndexPos(portPosInAdapterListMacMap, mac),
                  agtIndexPos(portPosInPortListMacMap, mac));
}

pvtIocInfo_t *iocByWwn(const char *pwwn)
{
    // The third map gives the position in the port's iocList, so the WWN leads to its own IOC and
    // not simply to the port's first.
    return iocAt(agtIndexPos(portPosInAdapterListWwnMap, pwwn),
                 agtIndexPos(portPosInPortListWwnMap, pwwn),
                 agtIndexPos(iocPosInIocListWwnMap, pwwn));
}

pvtIocInfo_t *iocByMac(const char *mac)
{
    return iocAt(agtIndexPos(portPosInAdapterListMacMap, mac),
                 agtIndexPos(portPosInPortListMacMap, mac),
                 agtIndexPos(iocPosInIocListMacMap, mac));
}

// A miss is an ordinary outcome, hence the debug level: getPhyPortIndexStringsByAdapter, for one,
// tries a text as a WWN and then as a MAC.
void miss(const char *text)
{
    AGT_LOG(AGT_LOG_DEBUG, "%s", text);
}

// The one-based adapter id of adapter position a, or 0 after logging `text`
// when there is no such position.
uint32_t adapterIdAt(int a, const char *text)
{
    if (a < 0) {
        miss(text);
        return 0;
    }
    // Position 0 becomes id 1, which leaves 0 free to mean "not found".
    return static_cast<uint32_t>(a) + 1;
}

// Whether adapter position a is a mezzanine card; false after logging `text`
// when there is no such adapter.
bool mezzAt(int a, const char *text)
{
    // False has two meanings, "not a mezzanine card" and "no such adapter"; only the log line
    // tells them apart.
    pvtAdapterInfo_t *ad = adapterAt(a);
    if (ad == nullptr) {
        miss(text);
        return false;
    }
    return ad->mezz;
}

// The handle of `ioc`, or null after logging `text` when there is no IOC.
qvtl_t *handleOrMiss(const pvtIocInfo_t *ioc, const char *text)
{
    if (ioc == nullptr) {
        miss(text);
        return nullptr;
    }
    return ioc->pQvtl;
}

// Handle of IOC 0 of port 0 of adapter position a, or null.
qvtl_t *firstHandle(int a)
{
    // An adapter without ports, or whose first port has no IOCs, gives null through the range
    // checks, just as an unknown adapter does.
    pvtIocInfo_t *ioc = iocAt(a, 0, 0);
    return ioc ? ioc->pQvtl : nullptr;
}

// Steps 4 and 5 of the first-Ethernet-IOC lookups.
qvtl_t *firstEthOfAdapter(qvtl_adapter_t *adapter)
{
    // Null is accepted so that callers can pass on the result of qvtl_adapter_get_by_idx
    // unchecked.
    if (adapter == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Unable to find Adapter details");
        return nullptr;
    }
    // Only port 0 is asked; the adapter's other ports are not tried when it has no Ethernet IOC.
    qvtl_port_t *port = qvtl_adapter_get_port(adapter, 0);
    if (port == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Unable to find first port of Adapter");
        return nullptr;
    }
    qvtl_t *eth = qvtl_port_get_first_ethioc(port);
    if (eth == nullptr)
        AGT_LOG(AGT_LOG_ERROR, "Unable to find first Eth IOC");
    return eth;
}

// The first Ethernet IOC of the adapter an adapter map names by `key`.
qvtl_t *firstEthOfAdapterKey(const std::map<std::string, int> &map, const char *key)
{
    AgtInventoryReadGuard guard;
    int a = agtIndexPos(map, key);
    if (a < 0) {
        AGT_LOG(AGT_LOG_ERROR, "Unable to find Adapter.");
        return nullptr;
    }
    // The map holds zero-based positions, while the access library is asked by one-based number:
    // position 0 asks for adapter 1.
    return firstEthOfAdapter(qvtl_adapter_get_by_idx(a + 1));
}

}  // namespace

int get_port_index_by_pwwn(const char *pwwn)
{
    AgtInventoryReadGuard guard;
    // The position counts within the port's own adapter, from zero, so ports of different adapters
    // can share a number.
    int p = agtIndexPos(portPosInPortListWwnMap, pwwn);
    if (p < 0)
        miss("get_port_index_by_pwwn() returns -1.");
    return p;
}

qvtl_t *get_qvtl_handler_by_pwwn(const char *pwwn)
{
    AgtInventoryReadGuard guard;
    return handleOrMiss(iocByWwn(pwwn), "get_qvtl_handler_by_pwwn() returns NULL.");
}

qvtl_t *get_eth_qvtl_handler_by_mac(const char *mac)
{
    AgtInventoryReadGuard guard;
    // The IOC's type is not tested: the MAC map's position alone decides which IOC is meant.
    return handleOrMiss(iocByMac(mac), "get_eth_qvtl_handler_by_mac() returns NULL.");
}

qvtl_t *get_fc_qvtl_handler_by_mac(const char *mac)
{
    AgtInventoryReadGuard guard;
    // The MAC serves only to find the port; the IOC is then chosen by type, the first match in
    // list order. A MAC can therefore lead to a different IOC here than in
    // get_eth_qvtl_handler_by_mac.
    pvtPortInfo_t *port = portByMac(mac);
    if (port != nullptr)
        for (pvtIocInfo_t &ioc : port->iocList)
            if (ioc.iocType == QVT_IOC_TYPE_FC || ioc.iocType == QVT_IOC_TYPE_FCoE)
                return ioc.pQvtl;
    // Reached for an unknown MAC and also for a known port that has no FC or FCoE IOC.
    miss("get_fc_qvtl_handler_by_mac() returns NULL.");
    return nullptr;
}

qvtl_t *get_qvtl_handler_by_awwn(const char *awwn)
{
    AgtInventoryReadGuard guard;
    qvtl_t *h = firstHandle(agtIndexPos(adapterPosInAdapterListWwnMap, awwn));
    if (h == nullptr)
        miss("get_qvtl_handler_by_awwn() returns NULL.");
    return h;
}

qvtl_t *get_qvtl_handler_by_amac(const char *amac)
{
    AgtInventoryReadGuard guard;
    qvtl_t *h = firstHandle(agtIndexPos(adapterPosInAdapterListMacMap, amac));
    if (h == nullptr)
        miss("get_qvtl_handler_by_amac() returns NULL.");
    return h;
}

uint32_t get_adapter_id(const char *awwn)
{
    AgtInventoryReadGuard guard;
    return adapterIdAt(agtIndexPos(adapterPosInAdapterListWwnMap, awwn),
                       "get_adapter_id() returns 0.");
}

uint32_t get_adapter_id_by_mac(const char *amac)
{
    AgtInventoryReadGuard guard;
    return adapterIdAt(agtIndexPos(adapterPosInAdapterListMacMap, amac),
                       "get_adapter_id_by_mac() returns 0.");
}

uint32_t get_adapter_id_by_pwwn(const char *pwwn)
{
    AgtInventoryReadGuard guard;
    // The port map already holds the adapter's position, so no port record is read.
    return adapterIdAt(agtIndexPos(portPosInAdapterListWwnMap, pwwn),
                       "get_adapter_id_by_pwwn() returns 0.");
}

uint32_t get_adapter_id_by_port_mac(const char *mac)
{
    AgtInventoryReadGuard guard;
    return adapterIdAt(agtIndexPos(portPosInAdapterListMacMap, mac),
                       "get_adapter_id_by_port_mac() returns 0.");
}

void get_adapterId_by_mac(const char *mac, uint32_t *adapterId, uint32_t *portPos)
{
    AgtInventoryReadGuard guard;
    int a = agtIndexPos(portPosInAdapterListMacMap, mac);
    // An unknown MAC leaves both outputs untouched. A caller can preset *adapterId to 0, which is
    // never a valid id, to notice this.
    if (a < 0) {
        miss("get_adapterId_by_mac(): no adapter with this MAC.");
        return;
    }
    // The id is one-based and the port position below zero-based: the first port of the second
    // adapter gives 2 and 0. The id is already written if the port lookup then fails.
    if (adapterId != nullptr)
        *adapterId = static_cast<uint32_t>(a) + 1;
    int p = agtIndexPos(portPosInPortListMacMap, mac);
    if (p < 0) {
        miss("get_adapterId_by_mac(): no port with this MAC.");
        return;
    }
    if (portPos != nullptr)
        *portPos = static_cast<uint32_t>(p);
}

bool is_it_cna_port(const char *pwwn)
{
    AgtInventoryReadGuard guard;
    pvtPortInfo_t *port = portByWwn(pwwn);
    if (port == nullptr) {
        miss("is_it_cna_port() returns NULL.");
        return false;
    }
    return port->portMode == QVT_MODE_CNA;
}

bool is_it_mezz(const char *pwwn)
{
    AgtInventoryReadGuard guard;
    return mezzAt(agtIndexPos(portPosInAdapterListWwnMap, pwwn), "is_it_mezz() returns NULL.");
}

bool is_it_mezz_by_mac(const char *mac)
{
    AgtInventoryReadGuard guard;
    return mezzAt(agtIndexPos(portPosInAdapterListMacMap, mac),
                  "is_it_mezz_by_mac() returns NULL.");
}

void get_fcoe_mac_by_pwwn(const char *pwwn, char *fcoeMac)
{
    if (fcoeMac == nullptr)
        return;
    // Cleared before the lookup, so an unknown WWN leaves an empty text and not the caller's old
    // one.
    fcoeMac[0] = '\0';
    AgtInventoryReadGuard guard;
    pvtIocInfo_t *ioc = iocByWwn(pwwn);
    if (ioc == nullptr) {
        miss("get_fcoe_mac_by_pwwn(): no port with this WWN.");
        return;
    }
    // Copies the whole field, however short its text, so the caller's buffer must be at least that
    // large.
    memcpy(fcoeMac, ioc->fcoeMacStr, sizeof ioc->fcoeMacStr);
}

int get_pvt_adapter(const char *pwwn, pvtAdapterInfo_t *out)
{
    // The guard spans the copy into *out, so no change of the inventory can fall in the middle of
    // it.
    AgtInventoryReadGuard guard;
    pvtAdapterInfo_t *ad = adapterAt(agtIndexPos(portPosInAdapterListWwnMap, pwwn));
    if (ad == nullptr || out == nullptr) {
        miss("get_pvt_adapter() returns ADAPTER_NOT_FOUND.");
        return AGT_LIB_ADAPTER_NOT_FOUND;
    }
    *out = *ad;
    return AGT_LIB_OK;
}

int get_adapter_mac_by_eth_mac(const char *mac, char *adapterMac)
{
    AgtInventoryReadGuard guard;
    pvtAdapterInfo_t *ad = adapterAt(agtIndexPos(portPosInAdapterListMacMap, mac));
    if (ad == nullptr || adapterMac == nullptr) {
        miss("get_adapter_mac_by_eth_mac() returns ADAPTER_NOT_FOUND.");
        return AGT_LIB_ADAPTER_NOT_FOUND;
    }
    // The full field size is copied here as well, and on failure the buffer is left as it was.
    memcpy(adapterMac, ad->adapterMacStr, sizeof ad->adapterMacStr);
    return AGT_LIB_OK;
}

int get_pvt_iocList_by_mac(const char *mac, std::list<pvtIocInfo_t> &list)
{
    AgtInventoryReadGuard guard;
    int a = agtIndexPos(portPosInAdapterListMacMap, mac);
    // portAt would refuse a bad adapter position too; the separate test only gives the log its own
    // text, as both failures return the same code.
    if (adapterAt(a) == nullptr) {
        miss("get_pvt_iocList_by_mac() returns NULL. Couldnt find adapter with the port");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    pvtPortInfo_t *port = portAt(a, agtIndexPos(portPosInPortListMacMap, mac));
    if (port == nullptr) {
        miss("get_pvt_iocList_by_mac() returns NULL. Couldnt find port with this mac.");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    // Appends copies and keeps what the list already held. The pQvtl in a copy still points to the
    // inventory's handle, so using it needs a hold.
    list.insert(list.end(), port->iocList.begin(), port->iocList.end());
    return AGT_LIB_OK;
}

qvtl_t *get_first_eth_qvtl_handler_by_pci_funciton(const char *pciFn)
{
    if (pciFn == nullptr || !validatePciFn(pciFn)) {
        AGT_LOG(AGT_LOG_ERROR, "Invalid pciFnStr");
        return nullptr;
    }
    int adapter = 0, port = 0, fn = 0;
    // For "2/1/0" the adapter is 2, passed on below without adding one. The port and function
    // numbers must be present but do not affect the result.
    if (sscanf(pciFn, "%d/%d/%d", &adapter, &port, &fn) != 3) {
        AGT_LOG(AGT_LOG_ERROR, "Invalid pciFnStr");
        return nullptr;
    }
    AgtInventoryReadGuard guard;
    return firstEthOfAdapter(qvtl_adapter_get_by_idx(adapter));
}

qvtl_t *get_first_eth_qvtl_handler_by_awwn(const char *awwn)
{
    return firstEthOfAdapterKey(adapterPosInAdapterListWwnMap, awwn);
}

qvtl_t *get_first_eth_qvtl_handler_by_amac(const char *amac)
{
    return firstEthOfAdapterKey(adapterPosInAdapterListMacMap, amac);
}

qvtl_t *get_first_eth_qvtl_handler_by_index(const char *indexStr)
{
    // Held to the end because h is used after the nested lookup has released its own guard.
    AgtInventoryReadGuard guard;
    // The text itself is the key here, uncut.
    const bool isMac = indexStr != nullptr && strlen(indexStr) == kMacTextLength;
    // A text of any other length, or null, goes to the WWN lookup.
    qvtl_t *h = isMac ? get_eth_qvtl_handler_by_mac(indexStr) : get_qvtl_handler_by_pwwn(indexStr);
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Unable to find QVTL handler");
        return nullptr;
    }
    // The IOC found serves only to name its adapter, so the result can belong to another port than
    // the one the text named.
    qvtl_adapter_t *adapter = qvtl_adapter_get_by_idx(qvtl_ioc_get_adapter_id(h));
    if (adapter == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Unable to find Adapter");
        return nullptr;
    }
    return firstEthOfAdapter(adapter);
}

std::string agtIndexKey(const char *indexStr, bool *isMac)
{
    const bool mac = indexStr != nullptr && strlen(indexStr) == kMacTextLength;
    if (isMac != nullptr)
        *isMac = mac;
    if (indexStr == nullptr)
        return std::string();
    // A longer text is cut to the WWN length: of 30 characters the first 23 form the key. A text
    // of exactly 17 is a MAC and stays whole; shorter ones stay whole but count as WWNs.
    return std::string(indexStr, strnlen(indexStr, mac ? kMacTextLength : kWwnTextLength));
}

uint32_t getNumberOfAdapters()
{
    AgtInventoryReadGuard guard;
    return static_cast<uint32_t>(hba_cache.adapterInfo.size());
}

int getAdapterIndexStrings(std::list<std::string> &list)
{
    AgtInventoryReadGuard guard;
    // An adapter without a WWN text is listed under its MAC; getAdapterIdByIndexStr later tells
    // the two apart by length.
    for (const pvtAdapterInfo_t &ad : hba_cache.adapterInfo)
        list.push_back(ad.adapterWwnStr[0] != '\0' ? ad.adapterWwnStr : ad.adapterMacStr);
    return 0;
}

int getPhyPortIndexStringsByAdapter(const char *indexStr, qvtj_port_type_t kind,
                                    std::list<std::string> &list)
{
    // Keeps the id valid from the nested lookups until the port list has been read.
    AgtInventoryReadGuard guard;
    uint32_t id = get_adapter_id(indexStr);
    if (id == 0)
        id = get_adapter_id_by_mac(indexStr);
    // Id 2 is position 1; an id of 0, when both lookups missed, becomes -1, which adapterAt
    // refuses.
    pvtAdapterInfo_t *ad = adapterAt(static_cast<int>(id) - 1);
    if (ad == nullptr)
        return 1;
    for (const pvtPortInfo_t &port : ad->portList) {
        // A CNA port passes for both kinds, a NIC port only for Ethernet and an HBA port only for
        // the other.
        bool eth = kind == QVTJ_ETH_PORT;
        bool modeOk = eth ? (port.portMode == QVT_MODE_CNA || port.portMode == QVT_MODE_NIC)
                          : (port.portMode == QVT_MODE_CNA || port.portMode == QVT_MODE_HBA);
        if (!modeOk)
            continue;
        for (const pvtIocInfo_t &ioc : port.iocList) {
            const char *text = eth ? ioc.ethMacStr : ioc.portWwnStr;
            if (text[0] != '\0') {
                list.push_back(text);
                // One text per port: without the break, a port with several IOCs would be listed
                // more than once.
                break;
            }
        }
    }
    return 0;
}

uint32_t getAdapterIdByPortIndexStr(const char *indexStr)
{
    bool isMac = false;
    const std::string key = agtIndexKey(indexStr, &isMac);
    // The lookup takes the guard itself; the key is a local copy and needs none.
    return isMac ? get_adapter_id_by_port_mac(key.c_str()) : get_adapter_id_by_pwwn(key.c_str());
}

uint32_t getAdapterIdByIndexStr(const char *indexStr)
{
    bool isMac = false;
    const std::string key = agtIndexKey(indexStr, &isMac);
    // Uses the adapters' own maps, so a port's WWN or MAC is looked up by
    // getAdapterIdByPortIndexStr instead.
    return isMac ? get_adapter_id_by_mac(key.c_str()) : get_adapter_id(key.c_str());
}
