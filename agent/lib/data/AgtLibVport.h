// Logical ports of a physical FC port: its base port and the NPIV virtual
// ports created on it, listed per virtual fabric; creating and deleting
// virtual ports. The physical port is named by its WWN text.
#ifndef AGENT_LIB_AGTLIBVPORT_H
#define AGENT_LIB_AGTLIBVPORT_H

#include <list>
#include <string>
#include <vector>

#include "AgtLibPort.hpp"
#include "qvtl_types.h"

// Fills `info` for logical port `lpwwn` of virtual fabric `vfId` behind
// `handle`. Returns 0, or the status of the logical-port query (`info` then
// untouched). Failed state queries only leave the state fields empty.
qvt_status_t agt_get_lport_attr(qvtl_t *handle, uint16_t vfId, wwn_t lpwwn, vPortInfo_t *info);

// Appends a record for each logical port of virtual fabric `vfId` that could
// be read, in the adapter's order; an unreadable one is left out. Returns 0
// when the fabric has no logical port or at least one was read; -4 when no
// port matches; the listing's status; else the status of the last failure.
int hba_getVportsByVF(const char *pwwn, uint16_t vfId, std::vector<vPortInfo_t> &list);
// The same for virtual fabric 0.
int hba_getAllVports(const char *pwwn, std::vector<vPortInfo_t> &list);

// One logical port. Returns 0; -1 for a null record; -4 when no port
// matches; else the status of the logical-port query.
int hba_getVportByVF(const char *pwwn, uint16_t vfId, const char *lpwwn, vPortInfo_t *info);
int hba_getVport(const char *pwwn, const char *lpwwn, vPortInfo_t *info);

// Creates the virtual port `vpwwn` (node WWN `nwwn`, empty: the adapter's)
// with the FCP initiator role. Returns 0; -4 ("Physical Port not found
// <pwwn>" listed); else the create command's status (its text listed).
int hba_createVport(const char *pwwn, uint16_t vfId, const char *nwwn, const char *vpwwn,
                    const std::string &symName, std::list<std::string> &errors);

// Deletes the virtual port `vpwwn`. Returns 0; -4 ("<vpwwn>| | Physical
// Port not found <pwwn>" listed); else the delete command's status
// ("<vpwwn>| <status text>" listed).
int hba_deleteVport(const char *pwwn, uint16_t vfId, const char *vpwwn,
                    std::list<std::string> &errors);

#endif
