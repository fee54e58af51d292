#ifndef QVTSIM_FCPT_RESPONDER_H
#define QVTSIM_FCPT_RESPONDER_H

// The far side of ELS and CT pass-through: the fabric's name server and the
// remote ports of the topology, answering the frames that reach the
// simulated FC driver in any of its three forms (bsg ELS/CT requests on
// remote-port and host nodes, the 0xC060BA02 ioctl on the FC driver's device
// and on the character nodes of remote ports).

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qvt_defs.h"

namespace qvtsim {

struct FrameExchange {
    int fn;               // the addressed function, -1 when none
    int rport;            // the remote port of the node, -1 for the host node
    const uint8_t *fchs;  // 24-byte frame header
    wwn_t dpwwn;          // destination port, 0 for none
    const uint8_t *req;
    size_t req_len;
    uint8_t *rsp;
    size_t rsp_cap;
    size_t rsp_len = 0;  // out: the bytes answered
    // out: the response length the driver reports: rsp_len, or what the
    // control's "fcpt_rsp_len" makes it claim
    size_t rsp_reported = 0;
};

// A CT header answering `x`'s request (its first 8 bytes) with `code`
// (0x8002 accept, 0x8001 reject) and reject reason `reason`.
std::vector<uint8_t> ct_reply(const FrameExchange &x, uint16_t code, uint8_t reason);

// Answers one frame: the fabric diagnostics frames as the function's
// topology says (sim_fcdiag_responder.h), GSPN_ID gets an accept (0x8002) with the symbolic name
// of the port whose address it carries, RLS to a remote port an LS_ACC with
// its six link error counters, SRL an LS_ACC, LIRR to a remote port an
// LS_ACC, RNID to a remote port an LS_ACC with the asked data format and
// the port's port and node names (bytes 8-15, 16-23), anything else LS_RJT or a CT reject (0x8001).
// The control's "fcpt_reply" ("reject", "empty", "short") overrides the
// answer; a nonzero "fcpt_rsp_len" is the response length the driver then
// reports, whatever arrived. Returns the driver's status for the exchange.
uint32_t answer_fc_frame(const Json::Value &state, FrameExchange &x);

}  // namespace qvtsim

#endif
