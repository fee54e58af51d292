// From a received netlink message to the class delivery functions, and the
// SNIA codes of events.
#include <linux/netlink.h>
#include <string.h>

#include "qvt_ids.h"
#include "qvtl_aen.h"

namespace {

// The kernel's FC transport vendor event after the 16-byte netlink header.
constexpr size_t kNlHeader = sizeof(struct nlmsghdr);
// Byte offsets into the whole message, counted from the start of the netlink header: with its 16
// bytes the vendor id sits at 32, the data length at 42 and the entry at 52. 52 + 64 gives the 116
// asserted below, which fits the event thread's 120-byte buffer.
constexpr size_t kVendorIdAt = kNlHeader + 16;  // uint64
constexpr size_t kDataLenAt = kNlHeader + 26;   // uint16
constexpr size_t kDataAt = kNlHeader + 36;      // the event entry
constexpr size_t kMessageBytes = kDataAt + sizeof(qvt_aen_entry_t);
static_assert(kMessageBytes == 116, "a driver event message is 116 bytes");

}  // namespace

bool qvtl_aen_accept_message(const uint8_t *msg, size_t len, const struct sockaddr *from,
                             socklen_t fromlen, qvt_aen_entry_t *out)
{
    // Only the kernel (port id 0) raises driver events; a user process
    // could otherwise forge one, a heart-beat failure among them.
    if (!msg || !out || !from || fromlen < (socklen_t)sizeof(struct sockaddr_nl))
        return false;
    // Copied out, as are the fields below, since the incoming pointers promise no alignment; the
    // entry at offset 52, for one, is not on an 8-byte boundary.
    struct sockaddr_nl nl;
    memcpy(&nl, from, sizeof nl);
    if (nl.nl_family != AF_NETLINK || nl.nl_pid != 0)
        return false;
    // Lengths before contents.
    if (len < kMessageBytes)
        return false;
    struct nlmsghdr hdr;
    memcpy(&hdr, msg, sizeof hdr);
    // The header's own length must cover a whole entry and stay within what was received. A longer
    // message cut to the 120-byte buffer still states its full length, say 180, and is dropped
    // here.
    if (hdr.nlmsg_len < kMessageBytes || hdr.nlmsg_len > len)
        return false;
    uint16_t data_len;
    memcpy(&data_len, msg + kDataLenAt, sizeof data_len);
    // A larger data length passes, but the copy below takes one entry whatever it says.
    if (data_len < sizeof(qvt_aen_entry_t))
        return false;
    uint64_t vendor;
    memcpy(&vendor, msg + kVendorIdAt, sizeof vendor);
    if (vendor != QVT_NL_VENDOR_ID)
        return false;
    // The only write to the output, after the last check, so a rejected message leaves the
    // caller's entry as it was.
    memcpy(out, msg + kDataAt, sizeof *out);
    return true;
}

uint32_t qvtl_snia_event_convert(qvt_aen_category_t category, uint32_t event)
{
    static const struct {
        qvt_aen_category_t category;
        uint32_t event;
        uint32_t code;
    } kCodes[] = {
        {QVT_AEN_CAT_ADAPTER, QVT_ADAPTER_AEN_ADD, 0x101},
        {QVT_AEN_CAT_ADAPTER, QVT_ADAPTER_AEN_REMOVE, 0x102},
        {QVT_AEN_CAT_LPORT, QVT_LPORT_AEN_ONLINE, 0x202},
        {QVT_AEN_CAT_LPORT, QVT_LPORT_AEN_OFFLINE, 0x201},
        {QVT_AEN_CAT_ITNIM, QVT_ITNIM_AEN_ONLINE, 0x402},
        {QVT_AEN_CAT_ITNIM, QVT_ITNIM_AEN_OFFLINE, 0x401},
        {QVT_AEN_CAT_ITNIM, QVT_ITNIM_AEN_DISCONNECT, 0x403},
    };
    // Category and event must both match, since each class has its own event enumeration.
    for (const auto &c : kCodes)
        if (c.category == category && c.event == event)
            return c.code;
    return 0;
}

void qvtl_aen_handling(int bytes, qvt_aen_entry_t *entries)
{
    if (!entries || bytes <= 0)
        return;
    // The check above keeps a negative size from turning into a huge count here. A partial entry
    // at the end is ignored: 130 bytes give 2 entries.
    const unsigned count = (unsigned)bytes / sizeof(qvt_aen_entry_t);
    for (unsigned i = 0; i < count; i++) {
        qvt_aen_entry_t &e = entries[i];
        // Only the low 16 bits name the instance: 0x10002 gives 2.
        const uint16_t inst = (uint16_t)(e.qvtd_num & 0xFFFF);
        qvt_aen_data_t &d = e.aen_data;
        // The category decides which member of the data is passed on. Callbacks get a pointer into
        // the caller's entry, and a delivery's status is dropped, so a failed one does not hold up
        // the entries after it.
        switch (e.aen_category) {
        case QVT_AEN_CAT_ADAPTER:
            // The one class delivered without an instance; its registrations filter on the
            // adapter's serial number.
            qvtl_adapter_event(&d.adapter, (qvt_adapter_aen_event_t)e.aen_type, e.aen_tv);
            break;
        case QVT_AEN_CAT_PORT:
            qvtl_port_event(inst, &d.port, (qvt_port_aen_event_t)e.aen_type, e.aen_tv);
            break;
        case QVT_AEN_CAT_LPORT:
            qvtl_lport_event(inst, &d.lport, (qvt_lport_aen_event_t)e.aen_type, e.aen_tv);
            break;
        case QVT_AEN_CAT_RPORT:
            qvtl_rport_event(inst, &d.rport, (qvt_rport_aen_event_t)e.aen_type, e.aen_tv);
            break;
        case QVT_AEN_CAT_ITNIM:
            qvtl_itnim_event(inst, &d.itnim, (qvt_itnim_aen_event_t)e.aen_type, e.aen_tv);
            break;
        case QVT_AEN_CAT_AUDIT:
            qvtl_audit_event(inst, &d.audit, (qvt_audit_aen_event_t)e.aen_type, e.aen_tv);
            break;
        case QVT_AEN_CAT_IOC:
            qvtl_ioc_event(inst, &d.ioc, (qvt_ioc_aen_event_t)e.aen_type, e.aen_tv);
            break;
        case QVT_AEN_CAT_ETHPORT:
            qvtl_ethport_event(inst, &d.ethport, (qvt_ethport_aen_event_t)e.aen_type, e.aen_tv);
            break;
        default:
            break;  // classes that are not delivered
        }
    }
}
