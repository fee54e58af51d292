// The simulated drivers' device nodes: the FC character device, the FC
// transport bsg nodes and the Ethernet driver's device. Each command is
// journalled with its raw bytes, then answered by its handler unless the
// state forces an errno or a status for its code.
#include <errno.h>
#include <linux/bsg.h>
#include <scsi/sg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "qvt_ids.h"
#include "qvt_ioctl.h"
#include "qvt_aen_records.h"
#include "qvt_passthru_records.h"
#include "qvt_status.h"
#include "qvtl_bsg_map.h"
#include "qvtl_fc_bsg.h"
#include "sim_commands.h"
#include "sim_instance.h"
#include "sim_journal_line.h"
#include "handlers/sim_fcpt_responder.h"
#include "handlers/sim_scsi_devices.h"
#include "handlers/sim_scsi_target.h"

namespace qvtsim {

namespace {

bool starts_with(const char *s, const char *prefix)
{
    return strncmp(s, prefix, strlen(prefix)) == 0;
}

// `path` is `dir` itself or lies under it.
bool under(const char *path, const char *dir)
{
    size_t n = strlen(dir);
    return strncmp(path, dir, n) == 0 && (path[n] == '\0' || path[n] == '/');
}

// Bytes a command exchanges on the character and Ethernet devices: what its
// row declares (null: none), else its code's size field.
size_t device_payload_len(const CommandRow *row, uint32_t request)
{
    return row ? row->payload : QVT_IOCMD_SIZE(request);
}

const char *transport_name(Transport t)
{
    return t == Transport::chr ? "chr" : t == Transport::bsg ? "bsg" : "eth";
}

// The function a command addresses: by SCSI host on a bsg node, else by the
// driver instance in the header on the device's driver side; -1 when none.
int addressed_function(const StateView &s, Transport t, int host, uint16_t qvtd_num)
{
    if (t == Transport::bsg)
        return s.find_by_host(host);
    return s.find_by_instance(t == Transport::eth, qvtd_num);
}

struct Request {
    Transport transport;
    const char *transport_text = nullptr;  // journal name when not the transport's own
    const std::string *node;               // the node's plain path
    uint32_t request;                      // ioctl request as received
    uint32_t code;                         // library code, 0 when unknown
    const CommandRow *row = nullptr;       // the row of `code` (null: none, or a pass-through)
    uint32_t number = 0;                   // bsg vendor command number
    const uint8_t *bsg_request = nullptr;  // the FC transport request of a bsg command
    uint8_t *payload;
    size_t len;
    int host;
    const void *data = nullptr;  // request data of a pass-through
    size_t data_len = 0;
    // Answers a pass-through in place of the handler table; returns the status.
    std::function<uint32_t(const Json::Value &state)> answer;
    const uint8_t *reply = nullptr;  // what a pass-through answered
    size_t reply_len = 0;
    bool status_in_payload = true;  // the status word leads the payload
    // Where the status word and the function's instance sit: the common
    // header's places, except in the event fetch.
    size_t status_at = offsetof(qvt_ioctl_gen_t, status);
    size_t instance_at = offsetof(qvt_ioctl_gen_t, qvtd_num);
    std::array<std::pair<const char *, int64_t>, 3> extra;  // further journal fields
    size_t extras = 0;
};

// The event fetch on the character and Ethernet devices: the instance at
// offset 0, the status at 12, and 24 + 64 x min(room, 64) bytes exchanged.
void headerless_event_fetch(Request &rq)
{
    uint32_t room = 0;
    memcpy(&room, rq.payload + offsetof(qvt_ioctl_aen_t, aen_count), sizeof room);
    rq.len = QVT_AEN_FETCH_BYTES(std::min<uint32_t>(room, QVT_AEN_FETCH_MAX));
    rq.instance_at = offsetof(qvt_ioctl_aen_t, qvtd_num);
    rq.status_at = offsetof(qvt_ioctl_aen_t, status);
}

// Writes into `line` the journal fields of a command as received: its
// status and errno follow once it is answered. `row` may blank part of the
// payload (a secret).
void journal_start(JournalLine &line, const Request &rq, const CommandRow *row, bool payload)
{
    line.num("pid", current_pid())
        .str("node", *rq.node)
        .str("transport", rq.transport_text ? rq.transport_text : transport_name(rq.transport))
        .num("request", rq.request)
        .num("code", rq.code);
    if (rq.transport == Transport::bsg && rq.bsg_request) {
        line.num("number", rq.number);
        line.hex("bsg_request", rq.bsg_request, payload ? QVT_FC_BSG_REQUEST_LEN : 0);
    }
    if (payload && row && row->journal_scrub) {
        std::vector<uint8_t> kept(rq.payload, rq.payload + rq.len);
        row->journal_scrub(kept.data(), kept.size());
        line.hex("payload", kept.data(), kept.size());
    } else {
        line.hex("payload", rq.payload, payload ? rq.len : 0);
    }
    if (rq.data && payload)
        line.hex("data", rq.data, rq.data_len);
    for (size_t i = 0; i < rq.extras; i++)
        line.num(rq.extra[i].first, rq.extra[i].second);
}

// Serves one command under one lock round trip: shared for read-only rows
// and pass-through, exclusive for rows that change the state.
int serve(Instance &inst, Request &rq)
{
    const CommandRow *row = rq.answer ? nullptr : rq.row;
    int result = 0, err = 0;
    unsigned delay_ms = 0;
    std::vector<uint64_t> copy;  // the payload, aligned for the handler
    bool counted = false;        // a status forced for a number of answers
    auto body = [&](const Json::Value &state, Json::Value *edit) {
        static const Json::Value kNone;
        const ControlFacts &facts = inst.store.facts();
        const Json::Value &forced = facts.forced ? member(member(member(state, "control"), "force"),
                                                          code_key(rq.code).c_str())
                                                 : kNone;
        // Read now: a forced status that runs out is removed below.
        delay_ms = forced.isMember("delay_ms") ? forced["delay_ms"].asUInt() : facts.delay_ms;
        if (forced.isMember("count") && !edit) {
            counted = true;  // answered again under the exclusive lock
            return false;
        }
        uint32_t status = QVT_STATUS_OK;
        bool changed = false;
        const bool journal = facts.journal;
        JournalLine line;
        if (journal)
            journal_start(line, rq, row, facts.journal_payload);
        if (forced["errno"].asInt() > 0) {
            err = forced["errno"].asInt();
            result = -1;
        } else if (rq.code == 0) {
            err = EINVAL;  // the driver knows no such command
            result = -1;
        } else if (forced.isMember("status")) {
            status = forced["status"].asUInt();
            if (forced.isMember("count") && edit) {
                const unsigned left = forced["count"].asUInt();
                Json::Value &entry = (*edit)["control"]["force"];
                if (left <= 1)
                    entry.removeMember(code_key(rq.code));
                else
                    entry[code_key(rq.code)]["count"] = left - 1;
                changed = true;
            }
        } else if (rq.answer) {
            status = rq.answer(state);
        } else if (!row) {
            status = QVT_STATUS_CMD_NOTSUPP;
        } else if (rq.len < row->record) {
            err = EINVAL;  // shorter than the command's record
            result = -1;
        } else {
            uint16_t qvtd_num = 0;
            if (rq.len >= rq.instance_at + 2)
                memcpy(&qvtd_num, rq.payload + rq.instance_at, 2);
            StateView view(state, &inst.store.index());
            int fn = addressed_function(view, rq.transport, rq.host, qvtd_num);
            const ReplyCache::Key key =
                ReplyCache::key_of(rq.code, fn, (int)rq.transport, rq.payload, rq.len);
            if (edit || !inst.replies.find(key, inst.store.generation(), rq.payload, &status)) {
                copy.assign((rq.len + 7) / 8 + 1, 0);
                memcpy(copy.data(), rq.payload, rq.len);
                uint8_t *record = reinterpret_cast<uint8_t *>(copy.data());
                Command cmd(state, inst.store.index(), edit, fn, rq.code, record, rq.len,
                            rq.transport, inst.root, inst.store.shared());
                status = dispatch(*row, cmd);
                changed = cmd.changed;
                if (!edit && cmd.cacheable())
                    inst.replies.keep(key, inst.store.generation(), rq.payload, record, status);
                memcpy(rq.payload, record, rq.len);
            }
        }
        if (result == 0 && rq.status_in_payload && rq.len >= rq.status_at + 4)
            memcpy(rq.payload + rq.status_at, &status, sizeof status);
        if (journal) {
            // A pass-through's reply exists only once it is answered.
            if (rq.reply && facts.journal_payload)
                line.hex("reply", rq.reply, rq.reply_len);
            inst.store.journal(line.num("status", status).num("errno", err).finish());
        }
        return changed;
    };
    bool ok = row && !row->read_only
                  ? inst.store.with_state([&](Json::Value &s) { return body(s, &s); })
                  : inst.store.read_state([&](const Json::Value &s) { body(s, nullptr); });
    if (ok && counted)
        ok = inst.store.with_state([&](Json::Value &s) { return body(s, &s); });
    if (delay_ms)
        usleep(delay_ms * 1000u);
    if (!ok)
        return -1;
    if (result < 0) {
        errno = err;
        return -1;
    }
    return 0;
}

// The remote port of a node "...rport-H:B-K", -1 for any other node.
int node_rport(const std::string &path)
{
    size_t at = path.rfind("rport-");
    int h, b, k;
    char tail;
    if (at == std::string::npos ||
        sscanf(path.c_str() + at, "rport-%d:%d-%d%c", &h, &b, &k, &tail) != 3)
        return -1;
    return k;
}

// An ELS or CT frame on a bsg node: the 60-byte pass-through record the
// request points at is journalled with the request, its data and the reply.
// The responder answers into the response buffer; din_resid is what it left
// unfilled.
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
    rq.node = &node.path;
    rq.request = SG_IO;
    rq.code = QVT_IOCMD_FC_PASSTHRU;
    rq.host = node.host;
    rq.bsg_request = req;
    rq.payload = reinterpret_cast<uint8_t *>((uintptr_t)rec_addr);
    rq.len = QVT_BSG_FCPT_LEN;
    if (hdr->dout_xferp && hdr->dout_xfer_len) {
        rq.data = reinterpret_cast<const void *>((uintptr_t)hdr->dout_xferp);
        rq.data_len = hdr->dout_xfer_len;
    }
    rq.extra = {{{"dout_xfer_len", hdr->dout_xfer_len}, {"din_xfer_len", hdr->din_xfer_len}}};
    rq.extras = 2;
    uint64_t rec_dpwwn;
    memcpy(&rec_dpwwn, rq.payload + QVT_BSG_FCPT_OFF_DPWWN, 8);
    std::string path = node.path;
    rq.answer = [hdr, &rq, rec_dpwwn, path, host = node.host](const Json::Value &state) {
        FrameExchange x;
        x.fn = StateView(state).find_by_host(host);
        x.rport = node_rport(path);
        x.fchs = rq.payload + QVT_BSG_FCPT_OFF_FCHS;
        x.dpwwn = rec_dpwwn;
        x.req = static_cast<const uint8_t *>(rq.data);
        x.req_len = rq.data_len;
        x.rsp = reinterpret_cast<uint8_t *>((uintptr_t)hdr->din_xferp);
        x.rsp_cap = hdr->din_xfer_len;
        uint32_t status = answer_fc_frame(state, x);
        // A reported length beyond the buffer is a negative residue.
        const int64_t resid = (int64_t)x.rsp_cap - (int64_t)x.rsp_reported;
        hdr->din_resid = (int32_t)std::max<int64_t>(resid, INT32_MIN);
        rq.reply = x.rsp;
        rq.reply_len = x.rsp_len;
        return status;
    };
    return serve(inst, rq);
}

// The 0xC060BA02 ioctl on the FC driver's device (addressed by the driver
// instance, the header's D_ID or destination WWN naming the far side) or on
// a remote port's character node: the 96-byte record as the library sent
// it, answered by the responder; `rspsz` becomes the reply's length.
int serve_frame_chr(Instance &inst, const OpenNode &node, uint8_t *arg)
{
    qvt_ioctl_fcpt_t rec;
    memcpy(&rec, arg, sizeof rec);
    Request rq;
    rq.transport = Transport::chr;
    rq.node = &node.path;
    rq.request = QVT_IOCMD_FC_PASSTHRU;
    rq.code = QVT_IOCMD_FC_PASSTHRU;
    rq.host = node.host;
    rq.payload = arg;
    rq.len = sizeof rec;
    if (rec.reqbuf_ptr && rec.reqsz) {
        rq.data = reinterpret_cast<const void *>((uintptr_t)rec.reqbuf_ptr);
        rq.data_len = rec.reqsz;
    }
    bool rport_node = node.kind == NodeKind::fc_rpt;
    std::string path = node.path;
    rq.answer = [&rq, rec, rport_node, path, host = node.host](const Json::Value &state) {
        StateView view(state);
        FrameExchange x;
        x.fn = rport_node ? view.find_by_host(host) : view.find_by_instance(false, rec.qvtd_num);
        x.rport = rport_node ? node_rport(path) : -1;
        x.fchs = rec.fchs.bytes;
        x.dpwwn = rec.dpwwn;
        x.req = static_cast<const uint8_t *>(rq.data);
        x.req_len = rq.data_len;
        x.rsp = reinterpret_cast<uint8_t *>((uintptr_t)rec.rspbuf_ptr);
        x.rsp_cap = rec.rspsz;
        uint32_t status = answer_fc_frame(state, x);
        uint32_t rspsz = (uint32_t)x.rsp_reported;
        memcpy(rq.payload + offsetof(qvt_ioctl_fcpt_t, rspsz), &rspsz, 4);
        rq.reply = x.rsp;
        rq.reply_len = x.rsp_len;
        return status;
    };
    return serve(inst, rq);
}

// N of a SCSI generic node "/dev/sgN", -1 for any other path.
int sg_number(const std::string &path)
{
    static const char kPrefix[] = "/dev/sg";
    const size_t n = sizeof kPrefix - 1;
    if (path.compare(0, n, kPrefix) != 0 || path.size() == n || path.size() > n + 9 ||
        path.find_first_not_of("0123456789", n) != std::string::npos)
        return -1;
    return atoi(path.c_str() + n);
}

// The most data-in bytes of a SCSI answer kept for the same command again.
const uint32_t kKeptScsiData = 4096;

// Answers a SCSI command to LUN node `sg` into `x`: the outcome kept for the
// same command, transfer shape and state, else the target model's (kept
// when small). The outcome is the status bytes, the sense and the data read.
void answer_sg(Instance &inst, const Json::Value &state, int sg, ScsiExchange &x)
{
    // What the answer depends on besides the state: the CDB, the direction
    // and the buffers' sizes.
    uint8_t request[256 + 10];
    size_t n = x.cdb_len;
    memcpy(request, x.cdb, n);
    int32_t direction = x.direction;
    memcpy(request + n, &direction, 4);
    memcpy(request + n + 4, &x.data_len, 4);
    request[n + 8] = x.data != nullptr;
    request[n + 9] = x.sense ? x.sense_cap : 0;
    n += 10;
    const ReplyCache::Key key = ReplyCache::key_of(QVT_IOCMD_SCSI_PASSTHRU, sg, -1, request, n);
    const size_t kHead = 8;  // status, host, driver, sense length, data-in bytes
    static thread_local std::vector<uint8_t> outcome;
    if (sg >= 0 && inst.replies.find_reply(key, inst.store.generation(), request, outcome) &&
        outcome.size() >= kHead) {
        x.status = outcome[0];
        x.host_status = outcome[1];
        x.driver_status = outcome[2];
        x.sense_len = outcome[3];
        memcpy(&x.data_in, &outcome[4], 4);
        if (x.sense_len)
            memcpy(x.sense, &outcome[kHead], x.sense_len);
        if (x.data_in)
            memcpy(x.data, &outcome[kHead + x.sense_len], x.data_in);
        return;
    }
    answer_scsi(state, scsi_device_by_sg(state, sg), x);
    if (sg < 0 || x.data_in > kKeptScsiData)
        return;
    outcome.assign({x.status, x.host_status, x.driver_status, x.sense_len, 0, 0, 0, 0});
    memcpy(&outcome[4], &x.data_in, 4);
    outcome.insert(outcome.end(), x.sense, x.sense + x.sense_len);
    outcome.insert(outcome.end(), x.data, x.data + x.data_in);
    inst.replies.keep_reply(key, inst.store.generation(), request, outcome);
}

// A SCSI command on a SCSI generic node "/dev/sgN": the CDB is journalled
// with the data written (the reply: the data read), and the LUN's target
// model answers. The journal's status is the SCSI status byte.
int serve_scsi(Instance &inst, const OpenNode &node, struct sg_io_hdr *hdr)
{
    if (!hdr || hdr->interface_id != 'S' || !hdr->cmdp || hdr->cmd_len == 0) {
        errno = EINVAL;
        return -1;
    }
    int sg = sg_number(node.path);
    uint8_t cdb[256];  // the journal's copy, as received
    memcpy(cdb, hdr->cmdp, hdr->cmd_len);
    Request rq;
    rq.transport = Transport::chr;
    rq.transport_text = "sg";
    rq.node = &node.path;
    rq.request = SG_IO;
    rq.code = QVT_IOCMD_SCSI_PASSTHRU;
    rq.host = -1;
    rq.payload = cdb;
    rq.len = hdr->cmd_len;
    rq.status_in_payload = false;
    if (hdr->dxfer_direction == SG_DXFER_TO_DEV && hdr->dxferp && hdr->dxfer_len) {
        rq.data = hdr->dxferp;
        rq.data_len = hdr->dxfer_len;
    }
    rq.extra = {{{"direction", hdr->dxfer_direction},
                 {"dxfer_len", hdr->dxfer_len},
                 {"timeout", hdr->timeout}}};
    rq.extras = 3;
    struct Exchange {
        Instance &inst;
        struct sg_io_hdr *hdr;
        int sg;
        Request &rq;
    } ex{inst, hdr, sg, rq};
    rq.answer = [&ex](const Json::Value &state) {
        struct sg_io_hdr *hdr = ex.hdr;
        ScsiExchange x;
        x.cdb = hdr->cmdp;
        x.cdb_len = hdr->cmd_len;
        x.direction = hdr->dxfer_direction;
        x.data = static_cast<uint8_t *>(hdr->dxferp);
        x.data_len = hdr->dxferp ? hdr->dxfer_len : 0;
        x.sense = hdr->sbp;
        x.sense_cap = hdr->mx_sb_len;
        answer_sg(ex.inst, state, ex.sg, x);
        hdr->status = x.status;
        hdr->masked_status = (unsigned char)(x.status >> 1);
        hdr->host_status = x.host_status;
        hdr->driver_status = x.driver_status;
        hdr->resid = (int)(hdr->dxfer_len - x.data_in);
        hdr->sb_len_wr = x.sense_len;
        if (x.data_in) {
            ex.rq.reply = x.data;
            ex.rq.reply_len = x.data_in;
        }
        return (uint32_t)x.status;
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
    if (sscanf(path.c_str(), "/dev/rport-%d:%d-%d%c", &h, &c, &t, &tail) == 3) {
        *host = h;
        return NodeKind::fc_rpt;
    }
    if (sscanf(path.c_str(), "/dev/sg%d%c", &h, &tail) == 1)
        return NodeKind::scsi_sg;
    return NodeKind::file;
}

const char *driver_of_path(const char *path)
{
    if (under(path, "/sys/bus/pci/drivers/qvt") || strcmp(path, "/dev/qvt") == 0 ||
        strcmp(path, "/dev/qvtipfc") == 0 || starts_with(path, "/dev/bsg/fc_host") ||
        starts_with(path, "/dev/fc_host"))
        return "qvt";
    if (under(path, "/sys/bus/pci/drivers/rzn") || strcmp(path, "/dev/rzn") == 0)
        return "rzn";
    return nullptr;
}

bool driver_absent(Instance &inst, const char *driver)
{
    return inst.store.driver_absent(ControlFacts::driver_bit(driver));
}

bool path_of_absent_driver(Instance &inst, const char *path)
{
    const char *driver = driver_of_path(path);
    return driver && driver_absent(inst, driver);
}

int device_ioctl(Instance &inst, const OpenNode &node, unsigned long request, void *arg)
{
    if (!arg) {
        errno = EFAULT;
        return -1;
    }
    Request rq;
    rq.node = &node.path;
    rq.request = (uint32_t)request;
    rq.host = node.host;
    switch (node.kind) {
    case NodeKind::fc_rpt:
        if (request != QVT_IOCMD_FC_PASSTHRU) {
            errno = ENOTTY;
            return -1;
        }
        return serve_frame_chr(inst, node, static_cast<uint8_t *>(arg));
    case NodeKind::fc_chr:
        if (request == QVT_IOCMD_FC_PASSTHRU)
            return serve_frame_chr(inst, node, static_cast<uint8_t *>(arg));
        rq.transport = Transport::chr;
        rq.code = (uint32_t)request;
        rq.row = find_row(rq.code);
        rq.payload = static_cast<uint8_t *>(arg);
        rq.len = device_payload_len(rq.row, (uint32_t)request);
        break;
    case NodeKind::eth:
        if (QVT_IOCMD_TYPE(request) != QVT_IOC_TYPE_ETH_DRIVER) {
            errno = ENOTTY;
            return -1;
        }
        rq.transport = Transport::eth;
        rq.code = code_for_eth_request((uint32_t)request);
        rq.row = rq.code ? find_row(rq.code) : nullptr;
        rq.payload = static_cast<uint8_t *>(arg);
        rq.len = device_payload_len(rq.row, (uint32_t)request);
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
        if (msgcode != QVT_FC_BSG_HST_VENDOR)
            return serve_frame(inst, node, hdr, req);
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
        rq.code = code_for_bsg_number(number);
        rq.row = rq.code ? find_row(rq.code) : nullptr;
        rq.bsg_request = req;
        rq.payload = reinterpret_cast<uint8_t *>((uintptr_t)hdr->dout_xferp);
        rq.len = hdr->dout_xfer_len;
        break;
    }
    case NodeKind::scsi_sg:
        if (request != SG_IO) {
            errno = ENOTTY;
            return -1;
        }
        return serve_scsi(inst, node, static_cast<struct sg_io_hdr *>(arg));
    default:
        errno = ENOTTY;
        return -1;
    }
    if (rq.code == QVT_IOCMD_AEN_GET && rq.transport != Transport::bsg)
        headerless_event_fetch(rq);
    return serve(inst, rq);
}

}  // namespace qvtsim
