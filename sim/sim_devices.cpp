// The simulated drivers' device nodes: the FC character device, the FC
// transport bsg nodes and the Ethernet driver's device. Each command is
// journalled with its raw bytes, then answered by its handler unless the
// state forces an errno or a status for its code.
#include <errno.h>
#include <linux/bsg.h>
#include <scsi/sg.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "qvt_ids.h"
#include "qvt_ioctl.h"
#include "qvt_passthru_records.h"
#include "qvt_status.h"
#include "qvtl_bsg_map.h"
#include "qvtl_fc_bsg.h"
#include "sim_commands.h"
#include "sim_instance.h"

namespace qvtsim {

namespace {

bool starts_with(const std::string &s, const char *prefix)
{
    return s.compare(0, strlen(prefix), prefix) == 0;
}

// `path` is `dir` itself or lies under it.
bool under(const std::string &path, const std::string &dir)
{
    return path == dir || (starts_with(path, dir.c_str()) && path[dir.size()] == '/');
}

std::string hex(const void *data, size_t len)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(len * 2);
    const uint8_t *p = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < len; i++) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

std::string code_key(uint32_t code)
{
    char b[16];
    snprintf(b, sizeof b, "0x%08X", code);
    return b;
}

const char *transport_name(Transport t)
{
    return t == Transport::chr ? "chr" : t == Transport::bsg ? "bsg" : "eth";
}

// The function a command addresses: by SCSI host on a bsg node, else by the
// driver instance in the header.
Json::Value *addressed_function(Json::Value &state, Transport t, int host, uint16_t qvtd_num)
{
    for (Json::Value &fn : state["functions"]) {
        bool eth = fn["driver"].asString() == "rzn";
        if (t == Transport::eth) {
            if (eth && fn["instance"].isUInt() && fn["instance"].asUInt() == qvtd_num)
                return &fn;
        } else if (!eth && fn["instance"].isUInt()) {
            if (t == Transport::bsg ? fn["host"].asInt() == host
                                    : fn["instance"].asUInt() == qvtd_num)
                return &fn;
        }
    }
    return nullptr;
}

struct Request {
    Transport transport;
    const char *transport_text = nullptr;  // journal name when not the transport's own
    std::string node;
    uint32_t request;     // ioctl request as received
    uint32_t code;        // library code, 0 when unknown
    uint32_t number = 0;  // bsg vendor command number
    std::string bsg_request;
    uint8_t *payload;
    size_t len;
    int host;
    std::string data;  // request data of a pass-through, hex
    // Answers a pass-through in place of the handler table; returns the status.
    std::function<uint32_t(Json::Value &)> answer;
    bool status_in_payload = true;  // the status word leads the payload
    Json::Value extra;              // further journal fields
};

int serve(Instance &inst, Request &rq)
{
    int result = 0, err = 0;
    bool ok = inst.store.with_state([&](Json::Value &state) {
        const Json::Value &control = state["control"];
        Json::Value entry;
        entry["pid"] = (Json::UInt)getpid();
        entry["node"] = rq.node;
        entry["transport"] = rq.transport_text ? rq.transport_text : transport_name(rq.transport);
        entry["request"] = rq.request;
        entry["code"] = rq.code;
        if (rq.transport == Transport::bsg) {
            entry["number"] = rq.number;
            entry["bsg_request"] = rq.bsg_request;
        }
        entry["payload"] = hex(rq.payload, rq.len);
        if (!rq.data.empty())
            entry["data"] = rq.data;
        for (const std::string &k : rq.extra.getMemberNames())
            entry[k] = rq.extra[k];

        const Json::Value &forced = control["force"][code_key(rq.code)];
        uint32_t status = QVT_STATUS_OK;
        bool changed = false;
        if (forced["errno"].asInt() > 0) {
            err = forced["errno"].asInt();
            result = -1;
        } else if (rq.code == 0) {
            err = EINVAL;  // the driver knows no such command
            result = -1;
        } else if (forced.isMember("status")) {
            status = forced["status"].asUInt();
        } else if (rq.answer) {
            status = rq.answer(state);
        } else if (Handler h = find_handler(rq.code)) {
            // The handler works on an aligned copy of the payload.
            std::vector<uint64_t> copy((rq.len + 7) / 8 + 1, 0);
            memcpy(copy.data(), rq.payload, rq.len);
            uint16_t qvtd_num = 0;
            if (rq.len >= sizeof(qvt_ioctl_gen_t))
                qvtd_num = reinterpret_cast<qvt_ioctl_gen_t *>(copy.data())->qvtd_num;
            Json::Value *fn = addressed_function(state, rq.transport, rq.host, qvtd_num);
            Json::Value *ad = fn ? &state["adapters"][fn->get("adapter", 0).asUInt()] : nullptr;
            Command cmd{state,  fn,          ad, rq.code, reinterpret_cast<uint8_t *>(copy.data()),
                        rq.len, rq.transport};
            status = h(cmd);
            changed = cmd.changed;
            memcpy(rq.payload, copy.data(), rq.len);
        } else {
            status = QVT_STATUS_CMD_NOTSUPP;
        }
        if (result == 0 && rq.status_in_payload && rq.len >= 4)
            memcpy(rq.payload, &status, sizeof status);
        entry["status"] = status;
        entry["errno"] = err;
        if (control.get("journal", true).asBool())
            inst.store.journal(entry);
        return changed;
    });
    if (!ok)
        return -1;
    if (result < 0) {
        errno = err;
        return -1;
    }
    return 0;
}

// Waits the command delay the state asks for.
void command_delay(Instance &inst)
{
    unsigned ms = 0;
    inst.store.with_state([&](Json::Value &state) {
        ms = state["control"]["delay_ms"].asUInt();
        return false;
    });
    if (ms)
        usleep(ms * 1000u);
}

// An ELS or CT frame on a bsg node: the 60-byte pass-through record the
// request points at is journalled with the request and its data. The frame
// is accepted with an empty response.
int serve_frame(Instance &inst, const OpenNode &node, struct sg_io_v4 *hdr, const uint8_t *req)
{
    uint32_t rec_len;
    uint64_t rec_addr;
    memcpy(&rec_len, req + 20, 4);
    memcpy(&rec_addr, req + 24, 8);
    uint32_t msgcode;
    memcpy(&msgcode, req, 4);
    bool known = msgcode == QVT_FC_BSG_RPT_ELS || msgcode == QVT_FC_BSG_RPT_CT ||
                 msgcode == QVT_FC_BSG_HST_ELS_NOLOGIN || msgcode == QVT_FC_BSG_HST_CT;
    if (!known || rec_len != QVT_BSG_FCPT_LEN || !rec_addr) {
        errno = EINVAL;
        return -1;
    }
    Request rq;
    rq.transport = Transport::bsg;
    rq.node = node.path;
    rq.request = SG_IO;
    rq.code = QVT_IOCMD_FC_PASSTHRU;
    rq.host = node.host;
    rq.bsg_request = hex(req, QVT_FC_BSG_REQUEST_LEN);
    rq.payload = reinterpret_cast<uint8_t *>((uintptr_t)rec_addr);
    rq.len = QVT_BSG_FCPT_LEN;
    if (hdr->dout_xferp && hdr->dout_xfer_len)
        rq.data =
            hex(reinterpret_cast<const void *>((uintptr_t)hdr->dout_xferp), hdr->dout_xfer_len);
    rq.extra["dout_xfer_len"] = hdr->dout_xfer_len;
    rq.extra["din_xfer_len"] = hdr->din_xfer_len;
    rq.answer = [hdr](Json::Value &) {
        hdr->din_resid = (int32_t)hdr->din_xfer_len;  // nothing came back
        return (uint32_t)QVT_STATUS_OK;
    };
    return serve(inst, rq);
}

// A SCSI command on a SCSI generic node: the CDB is journalled; the LUN
// answers GOOD without data.
int serve_scsi(Instance &inst, const OpenNode &node, struct sg_io_hdr *hdr)
{
    if (!hdr || hdr->interface_id != 'S' || !hdr->cmdp || hdr->cmd_len == 0) {
        errno = EINVAL;
        return -1;
    }
    std::vector<uint8_t> cdb(hdr->cmdp, hdr->cmdp + hdr->cmd_len);
    Request rq;
    rq.transport = Transport::chr;
    rq.transport_text = "sg";
    rq.node = node.path;
    rq.request = SG_IO;
    rq.code = QVT_IOCMD_SCSI_PASSTHRU;
    rq.host = -1;
    rq.payload = cdb.data();
    rq.len = cdb.size();
    rq.status_in_payload = false;
    if (hdr->dxfer_direction == SG_DXFER_TO_DEV && hdr->dxferp && hdr->dxfer_len)
        rq.data = hex(hdr->dxferp, hdr->dxfer_len);
    rq.extra["direction"] = hdr->dxfer_direction;
    rq.extra["dxfer_len"] = hdr->dxfer_len;
    rq.extra["timeout"] = hdr->timeout;
    rq.answer = [hdr](Json::Value &) {
        hdr->status = 0;  // GOOD
        hdr->host_status = 0;
        hdr->driver_status = 0;
        hdr->resid = (int)hdr->dxfer_len;
        hdr->sb_len_wr = 0;
        return (uint32_t)QVT_STATUS_OK;
    };
    return serve(inst, rq);
}

}  // namespace

NodeKind device_kind(const std::string &path, int *host)
{
    int h = -1;
    char tail;
    if (path == "/dev/qvt")
        return NodeKind::fc_chr;
    if (path == "/dev/qvtipfc")
        return NodeKind::fc_ipfc;
    if (path == "/dev/rzn")
        return NodeKind::eth;
    int c = 0, t = 0;
    if (sscanf(path.c_str(), "/dev/bsg/fc_host%d%c", &h, &tail) == 1 ||
        sscanf(path.c_str(), "/dev/fc_host%d%c", &h, &tail) == 1 ||
        sscanf(path.c_str(), "/dev/bsg/rport-%d:%d-%d%c", &h, &c, &t, &tail) == 3) {
        *host = h;
        return NodeKind::fc_bsg;
    }
    if (sscanf(path.c_str(), "/dev/sg%d%c", &h, &tail) == 1)
        return NodeKind::scsi_sg;
    return NodeKind::file;
}

bool path_of_absent_driver(Instance &inst, const std::string &path)
{
    bool fc = under(path, "/sys/bus/pci/drivers/qvt") || path == "/dev/qvt" ||
              path == "/dev/qvtipfc" || starts_with(path, "/dev/bsg/fc_host") ||
              starts_with(path, "/dev/fc_host");
    bool eth = under(path, "/sys/bus/pci/drivers/rzn") || path == "/dev/rzn";
    if (!fc && !eth)
        return false;
    bool absent = false;
    inst.store.with_state([&](Json::Value &state) {
        for (const Json::Value &d : state["control"]["absent"])
            if (d.asString() == (fc ? "qvt" : "rzn"))
                absent = true;
        return false;
    });
    return absent;
}

int device_ioctl(Instance &inst, const OpenNode &node, unsigned long request, void *arg)
{
    if (!arg) {
        errno = EFAULT;
        return -1;
    }
    Request rq;
    rq.node = node.path;
    rq.request = (uint32_t)request;
    rq.host = node.host;
    switch (node.kind) {
    case NodeKind::fc_chr:
        rq.transport = Transport::chr;
        rq.code = (uint32_t)request;
        rq.payload = static_cast<uint8_t *>(arg);
        rq.len = payload_len(rq.code, (uint32_t)request);
        break;
    case NodeKind::eth:
        if (QVT_IOCMD_TYPE(request) != QVT_IOC_TYPE_ETH_DRIVER) {
            errno = ENOTTY;
            return -1;
        }
        rq.transport = Transport::eth;
        rq.code = code_for_eth_request((uint32_t)request);
        rq.payload = static_cast<uint8_t *>(arg);
        rq.len = payload_len(rq.code, (uint32_t)request);
        break;
    case NodeKind::fc_bsg: {
        if (request != SG_IO) {
            errno = ENOTTY;
            return -1;
        }
        auto *hdr = static_cast<struct sg_io_v4 *>(arg);
        if (hdr->guard != 'Q' || hdr->protocol != BSG_PROTOCOL_SCSI ||
            hdr->subprotocol != BSG_SUB_PROTOCOL_SCSI_TRANSPORT ||
            hdr->request_len < QVT_FC_BSG_REQUEST_LEN || !hdr->request) {
            errno = EINVAL;
            return -1;
        }
        const uint8_t *req = reinterpret_cast<const uint8_t *>((uintptr_t)hdr->request);
        uint32_t msgcode, number;
        uint64_t vendor;
        memcpy(&msgcode, req + QVT_FC_BSG_OFF_MSGCODE, 4);
        memcpy(&vendor, req + QVT_FC_BSG_OFF_VENDOR_ID, 8);
        memcpy(&number, req + QVT_FC_BSG_OFF_VENDOR_CMD, 4);
        if (msgcode != QVT_FC_BSG_HST_VENDOR) {
            command_delay(inst);
            return serve_frame(inst, node, hdr, req);
        }
        if (vendor != QVT_PCI_VENDOR_ID) {
            errno = EINVAL;
            return -1;
        }
        if (hdr->dout_xferp != hdr->din_xferp || hdr->dout_xfer_len != hdr->din_xfer_len ||
            !hdr->dout_xferp) {
            errno = EINVAL;
            return -1;
        }
        rq.transport = Transport::bsg;
        rq.number = number;
        rq.code = qvtl_bsg_code_of_number(number);
        rq.bsg_request = hex(req, QVT_FC_BSG_REQUEST_LEN);
        rq.payload = reinterpret_cast<uint8_t *>((uintptr_t)hdr->dout_xferp);
        rq.len = hdr->dout_xfer_len;
        break;
    }
    case NodeKind::scsi_sg:
        if (request != SG_IO) {
            errno = ENOTTY;
            return -1;
        }
        command_delay(inst);
        return serve_scsi(inst, node, static_cast<struct sg_io_hdr *>(arg));
    default:
        errno = ENOTTY;
        return -1;
    }
    command_delay(inst);
    return serve(inst, rq);
}

}  // namespace qvtsim
