#ifndef QVTSIM_LOGIN_MODEL_H
#define QVTSIM_LOGIN_MODEL_H

// The FC login model of a simulated function, shared by the logical-port,
// remote-port, virtual-port, ITN and pass-through handlers: the base port
// and the virtual ports that the fc_host vport_create file made, and the
// remote ports of the topology (the same ones for every logical port).

#include <cstdint>
#include <string>

#include "qvt_defs.h"
#include "qvt_lport_records.h"
#include "../sim_commands.h"

namespace qvtsim {

struct Lport {
    bool base = true;
    unsigned vport = 0;  // index in the function's "vports" when not base
    wwn_t pwwn = 0;
    wwn_t nwwn = 0;
    uint32_t number = 0;  // k of vport-H:0-k
};

// The logical port of WWN `pwwn` (0: the base port); false when none.
bool find_lport(const FunctionView &fn, wwn_t pwwn, Lport *out);
// The index of the remote port of WWN `rpwwn` (and address `pid` when not
// 0) in the function's "rports", skipping removed ones; -1 when none.
int find_rport(const FunctionView &fn, wwn_t rpwwn, uint32_t pid);
// Whether a remote port of the topology is an FCP initiator ("role":
// "initiator"); any other is a target.
bool rport_is_initiator(const Json::Value &rport);
// Whether the remote port at `index` is listed (not removed).
bool rport_listed(const FunctionView &fn, unsigned index);
// Its address as the driver reports it: wire order in the low three bytes.
uint32_t rport_pid(const FunctionView &fn, unsigned index);
// The listed remote port whose address is the three wire-order bytes
// `addr`; -1 when none.
int find_by_address(const FunctionView &fn, const uint8_t addr[3]);
// A logical port's address: 0 while the port is not up.
uint32_t lport_pid(const FunctionView &fn, const Lport &lp);
// The attributes of a logical port; `root` locates a virtual port's
// symbolic_name file.
void fill_lport_attr(const std::string &root, const FunctionView &fn, const Lport &lp,
                     qvt_lport_attr_t &a);
// The virtual port's state: online while the port is up and it is started.
uint32_t vport_state(const FunctionView &fn, const Lport &lp);
// Whether target resets of the ITN (lpwwn, rpwwn) are blocked.
bool trs_blocked(const FunctionView &fn, wwn_t lpwwn, wwn_t rpwwn);
// Fills `len` bytes of a statistics block with 32-bit counters that start
// from `base` and differ from one another.
void fill_counters(void *block, size_t len, uint64_t base);
// "xx:xx:xx:xx:xx:xx:xx:xx" of a WWN in wire order.
std::string wwn_text(wwn_t w);
// A WWN from 16 hex digits (the form of the fc_host files), wire order.
wwn_t wwn_of_hex(const std::string &hex);

}  // namespace qvtsim

#endif
