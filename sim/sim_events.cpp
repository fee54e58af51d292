// Driver events: built from the topology, sent as the kernel's vendor event,
// queued per function and application.
#include "sim_events.h"

#include <fcntl.h>
#include <linux/netlink.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "qvt_defs.h"
#include "sim_codec.h"
#include "sim_store.h"

namespace qvtsim {

namespace {

// Turns a function in the state document into a binary event entry, wraps such an entry in a
// netlink message, and keeps entries in queue files. build_event fills the entry from the topology
// first and then applies the named overrides, using the field table to find each field's offset
// and format. Queues are plain arrays of entries on disk, and both queue_event and drain_events
// hold an exclusive file lock while they read and rewrite the whole file.
enum class FieldKind {
    wwn,
    mac,
    u8,
    u16,
    u32,
    serial
};

struct Field {
    const char *name;
    size_t offset;  // within the data union
    FieldKind kind;
};

// The member's own name becomes the text accepted before the equals sign, so renaming a record
// member also changes the accepted field name. Offsets within a record serve as offsets within the
// union because every union member starts at its beginning.
#define AEN_FIELD(rec, member, kind)                                                               \
    {                                                                                              \
#member, offsetof(rec, member), FieldKind::kind                                            \
    }

// The fields `--set` may name, per class.
const std::map<uint32_t, std::vector<Field>> &field_table()
{
    // Built on the first call and kept for the life of the process, so pointers to its fields stay
    // valid. A class with no row here accepts no overrides.
    static const std::map<uint32_t, std::vector<Field>> table = {
        {QVT_AEN_CAT_ADAPTER,
         {AEN_FIELD(qvt_adapter_aen_data_t, serial_num, serial),
          AEN_FIELD(qvt_adapter_aen_data_t, nports, u32),
          AEN_FIELD(qvt_adapter_aen_data_t, pwwn, wwn)}},
        {QVT_AEN_CAT_PORT,
         {AEN_FIELD(qvt_port_aen_data_t, pwwn, wwn), AEN_FIELD(qvt_port_aen_data_t, fwwn, wwn),
          AEN_FIELD(qvt_port_aen_data_t, phy_port_num, u32),
          AEN_FIELD(qvt_port_aen_data_t, ioc_type, u16), AEN_FIELD(qvt_port_aen_data_t, level, u16),
          AEN_FIELD(qvt_port_aen_data_t, mac, mac)}},
        {QVT_AEN_CAT_LPORT,
         {AEN_FIELD(qvt_lport_aen_data_t, vf_id, u16), AEN_FIELD(qvt_lport_aen_data_t, roles, u16),
          AEN_FIELD(qvt_lport_aen_data_t, ppwwn, wwn),
          AEN_FIELD(qvt_lport_aen_data_t, lpwwn, wwn)}},
        {QVT_AEN_CAT_RPORT,
         {AEN_FIELD(qvt_rport_aen_data_t, vf_id, u16),
          AEN_FIELD(qvt_rport_aen_data_t, ppwwn, wwn),
          AEN_FIELD(qvt_rport_aen_data_t, lpwwn, wwn),
          AEN_FIELD(qvt_rport_aen_data_t, rpwwn, wwn),
          {"qos_priority", offsetof(qvt_rport_aen_data_t, priv), FieldKind::u8},
          {"qos_flow_id", offsetof(qvt_rport_aen_data_t, priv) + 4, FieldKind::u32}}},
        {QVT_AEN_CAT_ITNIM,
         {AEN_FIELD(qvt_itnim_aen_data_t, vf_id, u16), AEN_FIELD(qvt_itnim_aen_data_t, ppwwn, wwn),
          AEN_FIELD(qvt_itnim_aen_data_t, lpwwn, wwn),
          AEN_FIELD(qvt_itnim_aen_data_t, rpwwn, wwn)}},
        {QVT_AEN_CAT_AUDIT,
         {AEN_FIELD(qvt_audit_aen_data_t, pwwn, wwn),
          AEN_FIELD(qvt_audit_aen_data_t, partition_inst, u32),
          AEN_FIELD(qvt_audit_aen_data_t, partition_type, u32)}},
        {QVT_AEN_CAT_IOC,
         {AEN_FIELD(qvt_ioc_aen_data_t, pwwn, wwn), AEN_FIELD(qvt_ioc_aen_data_t, ioc_type, u16),
          AEN_FIELD(qvt_ioc_aen_data_t, mac, mac)}},
        {QVT_AEN_CAT_ETHPORT,
         {AEN_FIELD(qvt_ethport_aen_data_t, mac, mac),
          AEN_FIELD(qvt_ethport_aen_data_t, cee_state, u16)}},
    };
    return table;
}

#undef AEN_FIELD

// Accepts exactly two hex digits per byte with colons between: 8 bytes need 8 * 3 - 1 = 23
// characters and 6 bytes need 17. Every index with remainder 2 (2, 5, 8 and so on) must be a
// colon.
bool is_wwn_text(const std::string &v, size_t bytes)
{
    if (v.size() != bytes * 3 - 1)
        return false;
    for (size_t i = 0; i < v.size(); i++)
        if (i % 3 == 2 ? v[i] != ':' : !isxdigit((unsigned char)v[i]))
            return false;
    return true;
}

// Sets one field from its text; false for a value of the wrong form.
bool set_field(uint8_t *data, const Field &f, const std::string &value)
{
    uint8_t *at = data + f.offset;
    switch (f.kind) {
    case FieldKind::wwn: {
        if (!is_wwn_text(value, 8))
            return false;
        uint64_t w = wwn_of(Json::Value(value));
        // Copied bytewise, since the field's address need not be aligned for a 64-bit store.
        memcpy(at, &w, 8);
        return true;
    }
    case FieldKind::mac:
        if (!is_wwn_text(value, 6))
            return false;
        mac_of(Json::Value(value), at);
        return true;
    case FieldKind::serial:
        if (value.size() > sizeof(qvt_adapter_aen_data_t::serial_num))
            return false;
        // Clearing the whole field first removes the tail of the longer serial that the topology
        // may have put there. A value of full length leaves no terminator.
        memset(at, 0, sizeof(qvt_adapter_aen_data_t::serial_num));
        memcpy(at, value.data(), value.size());
        return true;
    // The integer kinds leave the switch to share the parsing below.
    default:
        break;
    }
    char *end = nullptr;
    // Base 0 lets the prefix choose the radix: 16, 0x10 and 020 all give sixteen.
    long long n = strtoll(value.c_str(), &end, 0);
    // Empty text needs its own test, because strtoll then leaves end on the terminator and *end
    // alone would pass it. Trailing characters, as in 12x, are refused.
    if (value.empty() || *end)
        return false;
    if (f.kind == FieldKind::u8)
        *at = (uint8_t)n;
    else if (f.kind == FieldKind::u16) {
        uint16_t v = (uint16_t)n;
        memcpy(at, &v, 2);
    } else {
        uint32_t v = (uint32_t)n;
        memcpy(at, &v, 4);
    }
    return true;
}

int16_t ioc_type_of(const Json::Value &fn)
{
    std::string t = fn["type"].asString();
    // Any type other than fc or fcoe, including a missing one, falls through to the LL value.
    return t == "fc" ? QVT_IOC_TYPE_FC : t == "fcoe" ? QVT_IOC_TYPE_FCoE : QVT_IOC_TYPE_LL;
}

// The class's data record filled from the function and its adapter.
void fill_from_topology(uint32_t category, const Json::Value &fn, const Json::Value &adapter,
                        qvt_aen_data_t &d)
{
    const wwn_t pwwn = wwn_of(fn["pwwn"]);
    // A function without remote ports yields 0 here, which the remote port and ITNIM records then
    // carry.
    const wwn_t rpwwn =
        fn["rports"].isArray() && fn["rports"].size() ? wwn_of(fn["rports"][0]["pwwn"]) : 0;
    mac_t mac{};
    mac_of(fn["mac"], mac.mac);
    // The records share one union, so only the member belonging to the category may be written.
    // Fields not assigned here keep the zeros of the entry that build_event cleared.
    switch (category) {
    case QVT_AEN_CAT_ADAPTER: {
        // A 12-character serial fills the field without terminator.
        std::string serial = adapter["serial"].asString();
        // The copy is bounded by the field, so a longer serial is cut and a shorter one is
        // followed by the zeros already there.
        memcpy(d.adapter.serial_num, serial.data(),
               std::min(serial.size(), sizeof d.adapter.serial_num));
    }
        d.adapter.nports = adapter["nports"].asUInt();
        d.adapter.pwwn = pwwn;
        break;
    case QVT_AEN_CAT_PORT:
        d.port.pwwn = pwwn;
        d.port.phy_port_num = fn["port"].asInt();
        d.port.ioc_type = ioc_type_of(fn);
        d.port.mac = mac;
        break;
    case QVT_AEN_CAT_LPORT:
        d.lport.roles = 1;  // initiator
        d.lport.ppwwn = d.lport.lpwwn = pwwn;
        break;
    case QVT_AEN_CAT_RPORT:
        d.rport.ppwwn = d.rport.lpwwn = pwwn;
        d.rport.rpwwn = rpwwn;
        break;
    case QVT_AEN_CAT_ITNIM:
        d.itnim.ppwwn = d.itnim.lpwwn = pwwn;
        d.itnim.rpwwn = rpwwn;
        break;
    case QVT_AEN_CAT_AUDIT:
        d.audit.pwwn = pwwn;
        break;
    case QVT_AEN_CAT_IOC:
        d.ioc.pwwn = pwwn;
        d.ioc.ioc_type = ioc_type_of(fn);
        d.ioc.mac = mac;
        break;
    case QVT_AEN_CAT_ETHPORT:
        d.ethport.mac = mac;
        break;
    default:
        break;
    }
}

// One file per pair: function 0000:03:00.0 and application 2 share the file aen/0000:03:00.0.2, so
// applications drain independently.
std::string queue_path(const std::string &root, const std::string &pci, uint32_t app)
{
    return state_dir(root) + "/aen/" + pci + "." + std::to_string(app);
}

// Opens and locks a queue file; -1 when it cannot.
int open_queue(const std::string &path, bool create)
{
    // Opened for reading and writing because callers load the queue and rewrite it through the
    // same descriptor. Close-on-exec keeps an executed program from inheriting the descriptor and,
    // with it, the lock.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0)
        return -1;
    // Waits until another holder releases the lock. Callers keep it across their read and write
    // and release it by closing the descriptor, so two updates cannot overwrite each other.
    if (flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::vector<qvt_aen_entry_t> read_queue(int fd)
{
    std::vector<qvt_aen_entry_t> q;
    qvt_aen_entry_t e;
    lseek(fd, 0, SEEK_SET);
    // A short read ends the loop, so an incomplete record at the end of the file is ignored and
    // disappears at the next rewrite.
    while (::read(fd, &e, sizeof e) == (ssize_t)sizeof e)
        q.push_back(e);
    return q;
}

bool write_queue(int fd, const qvt_aen_entry_t *entries, size_t n)
{
    // The seek matters as much as the truncation: read_queue leaves the position at the old end,
    // and writing there would put a gap of zero bytes before the first entry.
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
        return false;
    size_t bytes = n * sizeof *entries;
    // An empty queue is a valid result and leaves a file of length zero.
    return bytes == 0 || ::write(fd, entries, bytes) == (ssize_t)bytes;
}

}  // namespace

bool build_event(const Json::Value &state, const std::string &pci, uint32_t category, int32_t event,
                 const std::vector<std::string> &sets, qvt_aen_entry_t &out, std::string &err)
{
    const Json::Value *fn = nullptr;
    for (const Json::Value &f : state["functions"])
        if (f["pci"].asString() == pci)
            fn = &f;
    if (!fn) {
        err = "no function " + pci;
        return false;
    }
    if (category == 0 || category > QVT_AEN_MAX_CAT) {
        err = "no event class " + std::to_string(category);
        return false;
    }
    // Work happens on a zeroed local copy; the caller's out is assigned only after every override
    // has succeeded.
    qvt_aen_entry_t e{};
    e.aen_category = category;
    e.aen_type = event;
    e.qvtd_num = (*fn)["instance"].asInt();
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    e.aen_tv.tv_sec = (uint32_t)now.tv_sec;
    // Nanoseconds become microseconds, rounded down: 1999 gives 1.
    e.aen_tv.tv_usec = (uint32_t)(now.tv_nsec / 1000);
    fill_from_topology(category, *fn, state["adapters"][(*fn)["adapter"].asUInt()], e.aen_data);
    auto fields = field_table().find(category);
    for (const std::string &set : sets) {
        // Only the first equals sign separates name and value. Overrides apply in order, so a
        // repeated field keeps its last value.
        size_t eq = set.find('=');
        std::string name = set.substr(0, eq);
        const Field *field = nullptr;
        if (fields != field_table().end())
            for (const Field &f : fields->second)
                if (name == f.name)
                    field = &f;
        // Without an equals sign the whole text becomes the name for the error message, and this
        // test stops it before eq + 1 is used.
        if (eq == std::string::npos || !field) {
            err = "no field " + name + " in event class " + std::to_string(category);
            return false;
        }
        if (!set_field(reinterpret_cast<uint8_t *>(&e.aen_data), *field, set.substr(eq + 1))) {
            err = "bad value for " + name;
            return false;
        }
    }
    out = e;
    return true;
}

std::vector<uint8_t> event_message(const qvt_aen_entry_t &entry, uint64_t vendor)
{
    // The entry starts at byte 52, which leaves 116 - 52 = 64 bytes for it. put does no bounds
    // check, so a larger entry would need a larger message.
    std::vector<uint8_t> msg(116, 0);
    auto put = [&](size_t at, const void *v, size_t n) { memcpy(msg.data() + at, v, n); };
    struct nlmsghdr hdr {};
    hdr.nlmsg_len = (uint32_t)msg.size();
    hdr.nlmsg_type = NLMSG_MIN_TYPE + 1;  // the SCSI transport's message type
    put(0, &hdr, sizeof hdr);
    // SCSI netlink header: version 1, FC transport, magic, async event, length.
    const uint8_t version = 1, transport = 1;
    // The length excludes the 16-byte netlink header: 116 - 16 = 100.
    const uint16_t magic = 0xA1B2, msgtype = 1, msglen = (uint16_t)(msg.size() - sizeof hdr);
    put(16, &version, 1);
    put(17, &transport, 1);
    put(18, &magic, 2);
    put(20, &msgtype, 2);
    put(22, &msglen, 2);
    // Widened first because the message has an 8-byte seconds field while the entry's value was
    // stored from 32 bits.
    uint64_t seconds = entry.aen_tv.tv_sec;
    put(24, &seconds, 8);
    put(32, &vendor, 8);
    const uint16_t host = 0, data_len = sizeof entry;
    const uint32_t event_num = 0xFFFF;  // vendor unique
    put(40, &host, 2);
    put(42, &data_len, 2);
    put(44, &event_num, 4);
    // Bytes 48 to 51, between the event number and the entry, stay zero.
    put(52, &entry, sizeof entry);
    return msg;
}

bool queue_event(const std::string &root, const std::string &pci, uint32_t app,
                 const qvt_aen_entry_t &entry)
{
    if (!make_dirs(state_dir(root) + "/aen"))
        return false;
    int fd = open_queue(queue_path(root, pci, app), true);
    if (fd < 0)
        return false;
    std::vector<qvt_aen_entry_t> q = read_queue(fd);
    q.push_back(entry);
    // With 256 entries stored, the new one makes 257, so drop is 1 and the write starts at the
    // second entry.
    size_t drop = q.size() > kEventQueueMax ? q.size() - kEventQueueMax : 0;
    bool ok = write_queue(fd, q.data() + drop, q.size() - drop);
    ::close(fd);
    return ok;
}

size_t drain_events(const std::string &root, const std::string &pci, uint32_t app,
                    qvt_aen_entry_t *out, size_t max)
{
    // Draining does not create the file, so a queue that never received an event simply gives 0.
    int fd = open_queue(queue_path(root, pci, app), false);
    if (fd < 0)
        return 0;
    std::vector<qvt_aen_entry_t> q = read_queue(fd);
    size_t n = std::min(max, q.size());
    // Skips the copy when nothing is taken, since an empty vector's data pointer may be null.
    if (n)
        memcpy(out, q.data(), n * sizeof *out);
    // Entries beyond n move to the front of the file and keep their order for the next call.
    write_queue(fd, q.data() + n, q.size() - n);
    ::close(fd);
    return n;
}

}  // namespace qvtsim
