#ifndef QVTSIM_FCDIAG_RESPONDER_H
#define QVTSIM_FCDIAG_RESPONDER_H

// The fabric's answers to the diagnostics frames: FC ping and trace route
// at the fabric configuration server, the switch port's link beacon at the
// fabric controller, and ELS ECHO at a remote port. The function's
// topology says how each is answered:
//   "fabric_path"    domains of the switches a trace route crosses
//   "fcping_reply"   "accept", "reject" (CT reject) or "bad_token"
//   "fctrace_reply"  the same for trace route
//   "echo_reply"     "accept" (payload echoed), "reject" or "none" (the
//                    remote port does not answer: the driver's timer runs
//                    out, QVT_STATUS_ETIMER)
//   "swbeacon_reply" "accept", "single" (one beacon at a time),
//                    "unsupported" or "reject"

#include <cstdint>
#include <vector>

#include "../sim_views.h"
#include "sim_fcpt_responder.h"

namespace qvtsim {

// True when `x` is a fabric configuration server request (CT, type FA 01);
// `out` gets its answer.
bool answer_fcdiag_ct(const FunctionView &fn, const FrameExchange &x, std::vector<uint8_t> &out);
// True when `x` is an ECHO or a link beacon ELS; `out` gets its answer and
// `*status` the driver's status for the exchange.
bool answer_fcdiag_els(const FunctionView &fn, const FrameExchange &x, std::vector<uint8_t> &out,
                       uint32_t *status);

}  // namespace qvtsim

#endif
