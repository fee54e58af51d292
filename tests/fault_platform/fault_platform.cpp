// The fault platform library (fault_platform.h): the simulator's operations
// table with ioctl, read and readlink wrapped. Before a driver command goes
// on, the parts of its reply are located from the request (the buffers the
// caller gave, with their sizes); after the simulator answered, the script's
// rules that match the call strike those parts. Faults stay within what a
// driver can do: bytes inside the buffers it was given, any value in the
// fields it fills, and never more sense or response bytes than the kernel
// lets through.
#include <dlfcn.h>
#include <errno.h>
#include <linux/bsg.h>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <scsi/sg.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "fault_script.h"
#include "qvt_ioctl.h"
#include "qvt_passthru_records.h"
#include "qvt_platform_ops.h"
#include "qvtl_fc_bsg.h"

#define FAULT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using qvtfault::Kind;
using qvtfault::Part;
using qvtfault::Rule;

// One integer field a reply carries: where, how wide, the size of what it
// measures, and the most the kernel lets it say.
struct Field {
    void *at;
    size_t width;
    size_t room;
    uint64_t most;
};

// The parts of one command's reply, located before the command goes on.
struct Reply {
    uint8_t *record = nullptr;
    size_t record_len = 0;
    uint8_t *data = nullptr;
    size_t data_len = 0;
    uint8_t *sense = nullptr;
    size_t sense_len = 0;
    std::vector<Field> header;
    int code = -1;  // the code byte rules may name
};

template <class T>
Field field(T &f, size_t room = 0, uint64_t most = ~0ull)
{
    return Field{&f, sizeof f, room, most};
}

uint8_t *pointer(uint64_t address)
{
    return reinterpret_cast<uint8_t *>((uintptr_t)address);
}

void locate_sg_v3(sg_io_hdr_t &h, Reply &r)
{
    if (h.dxfer_direction == SG_DXFER_FROM_DEV || h.dxfer_direction == SG_DXFER_TO_FROM_DEV) {
        r.data = static_cast<uint8_t *>(h.dxferp);
        r.data_len = h.dxfer_len;
    }
    r.sense = h.sbp;
    r.sense_len = h.mx_sb_len;
    r.code = h.cmdp && h.cmd_len ? h.cmdp[0] : -1;
    r.header = {field(h.status),
                field(h.masked_status),
                field(h.msg_status),
                field(h.sb_len_wr, h.mx_sb_len, h.mx_sb_len),
                field(h.host_status),
                field(h.driver_status),
                field(h.resid, h.dxfer_len),
                field(h.duration),
                field(h.info)};
}

void locate_sg_v4(sg_io_v4 &h, Reply &r)
{
    r.data = pointer(h.din_xferp);
    r.data_len = h.din_xfer_len;
    r.sense = pointer(h.response);
    r.sense_len = h.max_response_len;
    const uint8_t *req = pointer(h.request);
    uint32_t msgcode = 0;
    if (req && h.request_len >= QVT_FC_BSG_REQUEST_LEN)
        memcpy(&msgcode, req + QVT_FC_BSG_OFF_MSGCODE, sizeof msgcode);
    if (msgcode == QVT_FC_BSG_HST_VENDOR) {
        // A driver command: its record travels as the data both ways.
        r.record = r.data;
        r.record_len = r.data_len;
        r.code = req[QVT_FC_BSG_OFF_VENDOR_CMD];
    } else if (msgcode == QVT_FC_BSG_RPT_ELS || msgcode == QVT_FC_BSG_RPT_CT ||
               msgcode == QVT_FC_BSG_HST_ELS_NOLOGIN || msgcode == QVT_FC_BSG_HST_CT) {
        // A frame pass-through: the request points at its record.
        uint64_t rec = 0;
        memcpy(&rec, req + 24, sizeof rec);
        r.record = pointer(rec);
        r.record_len = r.record ? QVT_BSG_FCPT_LEN : 0;
        const uint8_t *out = pointer(h.dout_xferp);
        r.code = out && h.dout_xfer_len ? out[0] : -1;
    }
    r.header = {field(h.driver_status),
                field(h.transport_status),
                field(h.device_status),
                field(h.retry_delay),
                field(h.info),
                field(h.duration),
                field(h.response_len, h.max_response_len, h.max_response_len),
                field(h.din_resid, h.din_xfer_len),
                field(h.dout_resid, h.dout_xfer_len)};
}

void locate_ethtool(struct ifreq &ifr, Reply &r)
{
    auto *eeprom = reinterpret_cast<struct ethtool_eeprom *>(ifr.ifr_data);
    if (!eeprom)
        return;
    r.code = (uint8_t)eeprom->cmd;
    if (eeprom->cmd == ETHTOOL_GEEPROM) {
        r.record = reinterpret_cast<uint8_t *>(eeprom);
        r.record_len = sizeof *eeprom + eeprom->len;
        r.data = eeprom->data;
        r.data_len = eeprom->len;
    }
}

Reply locate(unsigned long request, void *arg)
{
    Reply r;
    if (!arg)
        return r;
    if (request == SG_IO) {
        if (*static_cast<int *>(arg) == 'Q')
            locate_sg_v4(*static_cast<sg_io_v4 *>(arg), r);
        else
            locate_sg_v3(*static_cast<sg_io_hdr_t *>(arg), r);
    } else if (request == SIOCETHTOOL) {
        locate_ethtool(*static_cast<struct ifreq *>(arg), r);
    } else {
        r.record = static_cast<uint8_t *>(arg);
        r.record_len = QVT_IOCMD_SIZE(request);
        r.code = (int)(request & 0xFF);
        if (request == QVT_IOCMD_FC_PASSTHRU) {
            auto *fcpt = static_cast<qvt_ioctl_fcpt_t *>(arg);
            r.data = pointer(fcpt->rspbuf_ptr);
            r.data_len = fcpt->rspsz;
        }
    }
    return r;
}

// The script and the calls counted since it was set.
struct Script {
    std::mutex mutex;
    std::vector<Rule> rules;
    unsigned calls[3] = {0, 0, 0};

    // The rules that strike this call of `kind` (its code byte `code`, -1
    // for none), counting the call.
    std::vector<Rule> strikes(Kind kind, int code)
    {
        std::lock_guard<std::mutex> hold(mutex);
        const unsigned n = calls[(int)kind]++;
        std::vector<Rule> hit;
        for (const Rule &rule : rules)
            if (qvtfault::kind_of(rule.part) == kind &&
                (rule.by_code ? code == rule.which : n == rule.which))
                hit.push_back(rule);
        return hit;
    }
};
Script g_script;

const qvt_platform_ops_t *g_below;  // the simulator's table
qvt_platform_ops_t g_ops;

void strike_reply(const Rule &rule, const Reply &r)
{
    switch (rule.part) {
    case Part::record:
        qvtfault::strike(rule, r.record, r.record_len);
        break;
    case Part::data:
        qvtfault::strike(rule, r.data, r.data_len);
        break;
    case Part::sense:
        qvtfault::strike(rule, r.sense, r.sense_len);
        break;
    case Part::header:
        if (!r.header.empty()) {
            const Field &f = r.header[rule.offset % r.header.size()];
            qvtfault::strike_field(rule, f.at, f.width, f.room);
            uint64_t v = 0;
            memcpy(&v, f.at, f.width);
            if (v > f.most)
                memcpy(f.at, &f.most, f.width);
        }
        break;
    default:
        break;
    }
}

int fault_ioctl(void *self, int fd, unsigned long request, void *arg)
{
    const Reply reply = locate(request, arg);
    const std::vector<Rule> hit = g_script.strikes(Kind::command, reply.code);
    for (const Rule &rule : hit)
        if (rule.part == Part::fail_command) {
            errno = qvtfault::errno_of(rule);
            return -1;
        }
    const int rc = g_below->ioctl(self, fd, request, arg);
    if (rc >= 0)
        for (const Rule &rule : hit)
            strike_reply(rule, reply);
    return rc;
}

// Strikes the `got` bytes a read of `len` bytes at `buf` returned; a length
// action changes how many it returned (never past `len`; bytes it adds carry
// the rule's value byte).
ssize_t strike_text(const std::vector<Rule> &hit, Part part, void *buf, size_t len, ssize_t got)
{
    uint8_t *bytes = static_cast<uint8_t *>(buf);
    for (const Rule &rule : hit) {
        if (rule.part != part || got < 0)
            continue;
        if (rule.action == qvtfault::Action::length) {
            const size_t now = (size_t)std::min<uint64_t>(qvtfault::value_of(rule, len), len);
            if (now > (size_t)got)
                memset(bytes + got, rule.value, now - (size_t)got);
            got = (ssize_t)now;
        } else {
            qvtfault::strike(rule, bytes, (size_t)got);
        }
    }
    return got;
}

ssize_t fault_read(void *self, int fd, void *buf, size_t len)
{
    const std::vector<Rule> hit = g_script.strikes(Kind::read, -1);
    for (const Rule &rule : hit)
        if (rule.part == Part::fail_read) {
            errno = qvtfault::errno_of(rule);
            return -1;
        }
    return strike_text(hit, Part::file, buf, len, g_below->read(self, fd, buf, len));
}

ssize_t fault_readlink(void *self, const char *path, char *buf, size_t len)
{
    const std::vector<Rule> hit = g_script.strikes(Kind::link, -1);
    return strike_text(hit, Part::link, buf, len, g_below->readlink(self, path, buf, len));
}

// The simulator's table with the three calls wrapped; null when the
// simulator's library cannot be loaded.
const qvt_platform_ops_t *build()
{
    void *lib = dlopen(QVTSIM_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    auto get =
        lib ? reinterpret_cast<qvt_platform_get_ops_fn>(dlsym(lib, QVT_PLATFORM_ENTRY)) : nullptr;
    g_below = get ? get() : nullptr;
    if (!g_below || g_below->size > sizeof g_ops)
        return nullptr;
    memcpy(&g_ops, g_below, g_below->size);
    g_ops.ioctl = fault_ioctl;
    g_ops.read = fault_read;
    g_ops.readlink = fault_readlink;
    return &g_ops;
}

}  // namespace

FAULT_EXPORT const qvt_platform_ops_t *qvt_platform_get_ops(void)
{
    static const qvt_platform_ops_t *ops = build();
    return ops;
}

FAULT_EXPORT size_t qvt_fault_script_set(const uint8_t *data, size_t size)
{
    std::vector<Rule> rules;
    const size_t used = qvtfault::parse(data, size, &rules);
    std::lock_guard<std::mutex> hold(g_script.mutex);
    g_script.rules.swap(rules);
    std::fill(std::begin(g_script.calls), std::end(g_script.calls), 0);
    return used;
}

FAULT_EXPORT void qvt_fault_script_clear(void)
{
    std::lock_guard<std::mutex> hold(g_script.mutex);
    g_script.rules.clear();
}
