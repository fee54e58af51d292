// The port data layer's setters: the flagged settings of a physical port or
// of a PCI function (vHBA), the port alias and the port's driver log.
//
// Nothing is read back or rolled back: settings applied before a failure
// stay applied. Failure texts go to a caller-owned list, one per failed
// property: its name ending in a colon, then the status text.
#ifndef AGENT_LIB_AGTLIBPORTSETTINGS_H
#define AGENT_LIB_AGTLIBPORTSETTINGS_H

#include <list>
#include <string>

#include "AgtLibPort.hpp"
#include "qvt_boot_records.h"

// The boot configuration that the port setter sends for `bos`: version 1,
// the console's option as the driver's, speed 0 as automatic, and only with
// option 2 the boot LUNs (at most the configuration's four slots; entries
// beyond them are not sent).
qvt_boot_cfg_t agtBootConfigFromRecord(const bosCfg_t &bos);

// Applies every flagged property of `info` (ext_attribs.valid) in the
// setter's fixed order to the port named by wwn_str (else fcoe_mac_str),
// going on after a failure. Returns 0 when every flagged property was
// applied; else the status of the last failed one (1 when the port-mode
// adapter lookup failed); -1 for a null record; -4 when no port matches.
// maxFrameSize 0 is replaced by 2112 in the record.
int hba_setPortAttributes(hbaPortInfo_t *info, std::list<std::string> &errors);

// Applies the flagged settings (valid[0]) of a PCI function named by wwn_str
// (else the FC function of fcoeMac): status, path time-out, interrupt
// coalescing and IO throttle. Every flagged one is tried. Returns 0 when
// all succeeded (or none was flagged); else the first failing status; -1
// for a null record; -4 when no function matches.
int hba_setvhbaPortAttributes(vhbaPortInfo_t *info);

// Sets the alias of the port named by indexStr (a 17-character MAC: its FC
// function, else its Ethernet one; otherwise a port WWN). Returns the
// command's status; -1 for a null text; -4 when no port matches.
int hba_setPortAlias(const char *indexStr, const char *alias);

// Clears the driver log of the port named by indexStr (a MAC's FC function,
// else a port WWN). Returns 0; -1 for a null text ("Invalid Input" listed);
// -4 ("<index>| Port Not Found" listed); else the command's status
// ("<index>| <status text>" listed).
int adapter_clearPortLog(const char *indexStr, std::list<std::string> &errors);

// The text of a status for failure lists; never null.
const char *agtStatusText(int status);

#endif
