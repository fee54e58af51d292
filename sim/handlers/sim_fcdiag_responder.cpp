// Fabric diagnostics answers of the simulated fabric and remote ports.
#include "sim_fcdiag_responder.h"

#include <string.h>

#include <string>

#include "qvt_ids.h"
#include "qvt_status.h"
#include "sim_login_model.h"

namespace qvtsim {

namespace {

const uint16_t kFcsTraceRoute = 0x0400;
const uint16_t kFcsPing = 0x0401;
const uint8_t kElsEcho = 0x10;
const uint8_t kElsBeacon = 0x81;
const size_t kCtHdrLen = 16;

void put_be32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back((uint8_t)(v >> s));
}

std::string knob(const FunctionView &fn, const char *key)
{
    return fn[key].asString();
}

// A made-up WWN of switch `domain`: its name (`port` 0) or one of its ports.
void put_switch_wwn(std::vector<uint8_t> &out, uint8_t domain, uint8_t port)
{
    const uint8_t w[8] = {(uint8_t)(port ? 0x20 : 0x10), port, 0x0a, 0x7e, 0x51, 0x5f, 0, domain};
    out.insert(out.end(), w, w + 8);
}

// The accept of a ping (token) or trace route (revision, token, vendor
// fields, no reject, the path).
std::vector<uint8_t> fcs_accept(const FunctionView &fn, const FrameExchange &x, bool trace,
                                bool bad_token)
{
    std::vector<uint8_t> out = ct_reply(x, 0x8002, 0);
    uint32_t token = bad_token ? ~QVT_FCPING_TOKEN : QVT_FCPING_TOKEN;
    if (!trace) {
        put_be32(out, token);
        return out;
    }
    put_be32(out, 1);
    put_be32(out, token);
    out.resize(out.size() + 16, 0);  // vendor id and information
    put_be32(out, 0);                // completed
    const Json::Value &path = fn["fabric_path"];
    put_be32(out, path.size());
    for (const Json::Value &d : path) {
        uint8_t domain = (uint8_t)d.asUInt();
        put_switch_wwn(out, domain, 0);
        put_be32(out, domain);
        put_switch_wwn(out, domain, 1);
        put_be32(out, 1);
        put_switch_wwn(out, domain, 2);
        put_be32(out, 2);
    }
    return out;
}

}  // namespace

bool answer_fcdiag_ct(const FunctionView &fn, const FrameExchange &x, std::vector<uint8_t> &out)
{
    if (x.req_len < kCtHdrLen || x.req[4] != 0xFA || x.req[5] != 0x01)
        return false;
    uint16_t cmd = (uint16_t)(x.req[8] << 8 | x.req[9]);
    bool trace = cmd == kFcsTraceRoute;
    if (!trace && cmd != kFcsPing) {
        out = ct_reply(x, 0x8001, 0x0B);  // command not supported
        return true;
    }
    // The destination port's WWN: the ping's port value, the trace route's
    // second one.
    size_t dst = kCtHdrLen + (trace ? 20 : 8);
    wwn_t wwn = 0;
    if (x.req_len >= dst + 8)
        memcpy(&wwn, x.req + dst, 8);
    std::string how = knob(fn, trace ? "fctrace_reply" : "fcping_reply");
    if (how == "reject" || find_rport(fn, wwn, 0) < 0)
        out = ct_reply(x, 0x8001, 0x09);  // unable to perform
    else
        out = fcs_accept(fn, x, trace, how == "bad_token");
    return true;
}

bool answer_fcdiag_els(const FunctionView &fn, const FrameExchange &x, std::vector<uint8_t> &out,
                       uint32_t *status)
{
    if (x.req_len < 1 || (x.req[0] != kElsEcho && x.req[0] != kElsBeacon))
        return false;
    const bool echo = x.req[0] == kElsEcho;
    std::string how = knob(fn, echo ? "echo_reply" : "swbeacon_reply");
    out.clear();
    *status = QVT_STATUS_OK;
    if (how == "none") {
        // A remote port that ignores the ECHO leaves the exchange to the
        // driver's timer.
        if (echo)
            *status = QVT_STATUS_ETIMER;
        return true;
    }
    uint8_t reason = how == "single" ? 0x09 : how == "unsupported" ? 0x0B : 0x03;
    uint8_t expl = how == "single" ? 0x19 : 0;
    if (how != "accept") {
        out = {0x01, 0, 0, 0, 0, reason, expl, 0};
        return true;
    }
    out = {0x02, 0, 0, 0};
    if (x.req[0] == kElsEcho && x.req_len > 4)
        out.insert(out.end(), x.req + 4, x.req + x.req_len);
    return true;
}

}  // namespace qvtsim
