// Lookups over the inventory: a WWN, MAC, index string or PCI function
// string to a handle, adapter id, position, flag or copy of inventory data.
// Keys are compared exactly (upper-case text as the library writes it); a
// text in another form misses. Misses are logged at level 1.
//
// Each lookup holds the inventory's read side while it runs. A caller that
// keeps using a handle it got holds an AgtInventoryReadGuard itself. The
// lookups are exported under their plain names; agtIndexKey is the
// library's own.
#ifndef AGENT_LIB_AGTLIBLOOKUP_H
#define AGENT_LIB_AGTLIBLOOKUP_H

#include <cstdint>
#include <list>
#include <string>

#include "AgtLibExport.h"
#include "AgtLibInventory.h"

typedef enum qvtj_port_type_e {
    QVTJ_FC_PORT = 0,
    QVTJ_FC0E_PORT = 1,
    QVTJ_ETH_PORT = 2,
} qvtj_port_type_t;

AGT_EXPORTS_BEGIN

int get_port_index_by_pwwn(const char *pwwn);          // position or -1
qvtl_t *get_qvtl_handler_by_pwwn(const char *pwwn);    // or null
qvtl_t *get_eth_qvtl_handler_by_mac(const char *mac);  // or null
qvtl_t *get_fc_qvtl_handler_by_mac(const char *mac);   // or null
qvtl_t *get_qvtl_handler_by_awwn(const char *awwn);    // or null
qvtl_t *get_qvtl_handler_by_amac(const char *amac);    // or null
uint32_t get_adapter_id(const char *awwn);             // id or 0
uint32_t get_adapter_id_by_mac(const char *amac);      // id or 0
uint32_t get_adapter_id_by_pwwn(const char *pwwn);     // id or 0
uint32_t get_adapter_id_by_port_mac(const char *mac);  // id or 0
// Writes the adapter id and port position; an output whose map misses is
// left unchanged.
void get_adapterId_by_mac(const char *mac, uint32_t *adapterId, uint32_t *portPos);
bool is_it_cna_port(const char *pwwn);
bool is_it_mezz(const char *pwwn);
bool is_it_mezz_by_mac(const char *mac);
// Copies the FCoE MAC of the port's IOC (18 bytes); empty on a miss.
void get_fcoe_mac_by_pwwn(const char *pwwn, char *fcoeMac);
// 0 and a copy of the adapter record, or -3.
int get_pvt_adapter(const char *pwwn, pvtAdapterInfo_t *out);
// 0 and the adapter MAC (18 bytes), or -3.
int get_adapter_mac_by_eth_mac(const char *mac, char *adapterMac);
// 0 and the port's IOC records appended to `list`, or -4.
int get_pvt_iocList_by_mac(const char *mac, std::list<pvtIocInfo_t> &list);

// The first Ethernet IOC of port 0 of the adapter named in several ways.
qvtl_t *get_first_eth_qvtl_handler_by_pci_funciton(const char *pciFn);
qvtl_t *get_first_eth_qvtl_handler_by_awwn(const char *awwn);
qvtl_t *get_first_eth_qvtl_handler_by_amac(const char *amac);
qvtl_t *get_first_eth_qvtl_handler_by_index(const char *indexStr);

uint32_t getNumberOfAdapters();
// Appends per adapter its WWN, else its MAC; returns 0.
int getAdapterIndexStrings(std::list<std::string> &list);
// Appends the port WWNs (FC kinds) or Ethernet MACs of the adapter's ports;
// 0, or 1 when no adapter matches.
int getPhyPortIndexStringsByAdapter(const char *indexStr, qvtj_port_type_t kind,
                                    std::list<std::string> &list);
uint32_t getAdapterIdByPortIndexStr(const char *indexStr);
uint32_t getAdapterIdByIndexStr(const char *indexStr);

AGT_EXPORTS_END

// The key an index string is looked up by: a 17-character text is a MAC,
// any other a WWN, cut to the inventory's 23 characters. *isMac (when not
// null) says which. A null text gives "", which names nothing.
std::string agtIndexKey(const char *indexStr, bool *isMac);

#endif
