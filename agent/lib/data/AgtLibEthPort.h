// The Ethernet data layer of converged and NIC ports: vNIC management and
// attributes, the Ethernet log level and PXE boot settings, the Ethernet port
// counters and the class and state of PCI functions.
//
// Ports and functions are named by MAC texts as the inventory writes them
// (upper-case hexadecimal): a text in another form finds nothing. Results are
// 0, -1 (a missing argument), -4 (no handle for the MAC or index) or the
// qvt_status_t of the failed adapter-access call. Failure texts go to a
// caller-owned list or string; nothing is rolled back after a failure.
#ifndef AGENT_LIB_AGTLIBETHPORT_H
#define AGENT_LIB_AGTLIBETHPORT_H

#include <cstdint>
#include <list>
#include <string>

#include <json/json.h>

#include "AgtLibPort.hpp"
#include "qvt_pcifn_records.h"

// One vNIC's attributes, as the Ethernet port data reports them. The caller
// value-initialises it.
typedef struct _vnicInfo_s {
    uint16_t mtu;
    uint16_t iscsi_prio;  // 0xffff: none
    uint16_t def_nw_prio;
    uint16_t num_txf;
    uint16_t num_rxf;
    char txIPv4HeaderChecksumState[12];  // "Enabled" or "Disabled"
    char txTCPChecksumState[12];
    char txUDPChecksumState[12];
    char LSOState[12];
    char rxIPv4HeaderChecksumState[12];
    char rxTCPChecksumState[12];
    char rxUDPChecksumState[12];
    char stateStr[255];    // IOC state text, or "unknown"
    char bandwidth[16];    // maximum bandwidth as text, "--" when none
    int32_t minBandwidth;  // Mbps, -1 when none
    int32_t maxBandwidth;  // Mbps, -1 when none
    bool defFunc;          // the adapter's default function
    char friendlyName[256];
} vnicInfo_t;

// PXE boot settings of an Ethernet function.
typedef struct _pxeBoot_s {
    int vlanID;
    bool vlanMode;  // not filled
    bool pxeBootEnabled;
} pxeBoot_t;

// Change bits of hbaPortInfo_t::ext_attribs.valid that the Ethernet setter
// applies (bit n is bit n % 8 of byte n / 8).
enum {
    ETH_VALID_LOG_LEVEL_BIT = 23,
    ETH_VALID_PXE_BOOT_BIT = 24,
};

// ---- Bandwidth -----------------------------------------------------------------

// The console speaks whole Mbps, the driver units of 100 Mbps in 16 bits.
// True when `mbps` / 100 (truncated towards zero) fits the driver's 16 bits
// without being cut: -99 .. 6553599.
bool cnaBandwidthFits(int mbps);

// The text of a maximum bandwidth in units of 100 Mbps: "--" for -1 (or any
// negative), "%d Mbps" up to 9 units, "%d.%d Gbps" or "%d Gbps" above.
std::string cnaBandwidthText(int units);

// ---- vNICs -----------------------------------------------------------------------

// Create a vNIC on the port of `mac`; the command goes through the first IOC
// of port 0 of the MAC's adapter, naming the MAC's port. The new function's
// number is not reported. A failure's status text goes to `errors`.
int cna_createvNIC(const char *mac, int minBandwidth, int maxBandwidth,
                   std::list<std::string> &errors);
// Delete function `pcifn` of the port of `mac`, sent as above.
int cna_deletevNIC(const char *mac, int pcifn, std::list<std::string> &errors);
// Change the bandwidth of function `pcifn` of the port of `mac`, sent as
// above; a failure's status text is assigned to `error`.
int cna_modifyvNIC(const char *mac, int pcifn, int minBandwidth, int maxBandwidth,
                   std::string &error);
// Fills `info` for the Ethernet function of `mac`. Returns 0, -4 or the
// status of the vNIC attribute read (then `info` is untouched). A failed IOC
// or bandwidth read only degrades its own fields.
int cna_getvNICInfo(const char *mac, vnicInfo_t &info);

// ---- Ethernet settings ---------------------------------------------------------

// Applies the Ethernet log level (bit 23) and the PXE boot settings (bit 24)
// of `info` to the function of eth_mac_str. Every flagged step is tried;
// each failure appends "ethLogLevel:" or "pxeBootConfig:" and the status
// text. Returns 0, -1, -4, or the status of the last failed step. An enable
// or disable that finds the boot state already as asked is no failure.
int cna_setPortAttributes(hbaPortInfo_t *info, std::list<std::string> &errors);

// Reads the PXE boot settings of the function of `mac` into `cfg`. Returns
// 0, -4 or the status of the query (`cfg` then untouched).
int cna_getPXEBootAttributes(const char *mac, pxeBoot_t &cfg);

// ---- Ethernet port counters ----------------------------------------------------

// Appends the Ethernet port counters of the function of `mac` to `out`.
// Returns 0, -4 or the status of the read (`out` then untouched).
int cna_getEthPortStatistics(const char *mac, Json::Value &out);
// Clears them. Returns 0, -4 (nothing listed) or the status, whose text goes
// to `errors`.
int cna_resetEthPortStatistics(const char *mac, std::list<std::string> &errors);

// ---- PCI function class and state ----------------------------------------------

// The class a console type text selects: "nic..." in any case, "eth" and
// "ethernet" select Ethernet; "fc", "fcoe", "hba" and "vhba" FC (any case).
// False, `cls` untouched, for any other text, the empty one included.
bool cnaPciFnClassOfType(const std::string &type, qvi_pcifn_class_t &cls);

// Sets the class of function `pciFn` of the adapter that owns `indexStr` (a
// MAC of 17 characters, else a port WWN), through the first Ethernet
// function of its port 0. Returns 0; -1 for a type text that selects no
// class (nothing sent); -4; or the status. `error` gets the failure's text.
int cna_setPciFunctionType(const std::string &indexStr, int pciFn, const std::string &mode,
                           std::string &error);

// Enables (`status` true) or disables the function named by the PCI function
// string, through the first Ethernet function of port 0 of the adapter the
// string's first number names. Returns 0, -4 or the status; `error` gets the
// failure's text.
int cna_setPciFunctionStatus(const std::string &pciFnStr, bool status, std::string &error);

#endif
