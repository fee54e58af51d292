// The logical port behind a local FC function and the remote ports it has
// discovered, as the SNIA port records show them.
#include <stdio.h>

#include <algorithm>

#include "qvtl_lport.h"
#include "qvtl_snia.h"

// Returns the adapter-access status as it came. `*fabric_name` is written only on success, so a
// caller that ignores the status must set it beforehand.
qvt_status_t qvtl_snia_lport_fabric_name(qvtl_t *fc, wwn_t pwwn, wwn_t *fabric_name)
{
    qvt_lport_attr_t attr;
    memset(&attr, 0, sizeof attr);
    qvt_status_t st = qvtl_lport_get_attr(fc, 0, pwwn, &attr);
    if (st == QVT_STATUS_OK)
        *fabric_name = attr.fabric_name;
    return st;
}

// The array reference fixes the room at compile time: a buffer of another size does not compile.
// On failure `*count` keeps the caller's value.
qvt_status_t qvtl_snia_lport_rports(qvtl_t *fc, wwn_t pwwn, wwn_t (&rports)[kSniaMaxRports],
                                    uint32_t *count)
{
    // Goes in as the room in `rports` and comes back as the number listed: -1 would become a count
    // of 0, and kSniaMaxRports + 5 a count of kSniaMaxRports.
    int n = kSniaMaxRports;
    qvt_status_t st = qvtl_lport_get_rports(fc, 0, pwwn, rports, &n);
    if (st != QVT_STATUS_OK)
        return st;
    // The list call never copies more than the room; the count is clamped
    // anyway so that no caller indexes past it.
    *count = n < 0 ? 0u : (uint32_t)std::min(n, kSniaMaxRports);
    return QVT_STATUS_OK;
}

// Gets the count by reading the whole list into a scratch array, so the result never exceeds
// kSniaMaxRports.
qvt_status_t qvtl_snia_lport_rport_count(qvtl_t *fc, wwn_t pwwn, uint32_t *count)
{
    wwn_t rports[kSniaMaxRports];
    return qvtl_snia_lport_rports(fc, pwwn, rports, count);
}

HBA_STATUS qvtl_rport_get_attributes(HBA_HANDLE handle, HBA_UINT32 port_index,
                                     HBA_UINT32 discovered_index, HBA_PORTATTRIBUTES *attributes)
{
    qvtl_snia_port_ref ref = qvtl_snia_port_at(handle, port_index);
    if (HBA_STATUS st = ref.check(attributes))
        return st;
    qvt_port_attr_t local;
    // The local port's WWN read here keys both the list call and the remote attribute call below.
    if (!qvtl_snia_port_attr(ref.fc, &local))
        return HBA_STATUS_ERROR;
    wwn_t rports[kSniaMaxRports];
    uint32_t count = 0;
    if (qvtl_snia_failed(qvtl_snia_lport_rports(ref.fc, local.pwwn, rports, &count),
                         "qvtl_lport_get_rports status %d \n"))
        return HBA_STATUS_ERROR;
    // Stored before the index check, so a caller with an index out of range still learns how many
    // ports there are. With a count of 3, indexes 0 to 2 pass; with 0, none does.
    attributes->NumberofDiscoveredPorts = count;
    if (discovered_index >= count)
        return HBA_STATUS_ERROR_ILLEGAL_INDEX;

    qvt_rport_attr_t remote;
    memset(&remote, 0, sizeof remote);
    if (qvtl_snia_failed(
            qvtl_rport_get_attr(ref.fc, 0, local.pwwn, rports[discovered_index], &remote),
            "qvtl_rport_get_attr status %d \n"))
        return HBA_STATUS_ERROR;
    // The record is filled field by field: clearing it as a whole here would erase the count
    // stored above.
    HBA_PORTATTRIBUTES &out = *attributes;
    out.NodeWWN = qvtl_snia_hba_wwn(remote.nwwn);
    out.PortWWN = qvtl_snia_hba_wwn(remote.pwwn);
    out.PortFcId = remote.pid;
    out.PortMaxFrameSize = remote.df_sz;
    // The first 128 bytes of the remote symbolic name; the rest is cleared.
    memset(out.PortSymbolicName, 0, sizeof out.PortSymbolicName);
    memcpy(out.PortSymbolicName, remote.symname.symname, 128);
    out.PortSupportedClassofService = remote.cos_supported;
    out.PortType = 0;
    out.PortState = qvtl_port_state_convert(remote.state);
    out.PortSupportedSpeed = 0;
    out.PortSpeed = qvtl_port_speed_convert(remote.curr_speed);
    // Not read from the remote port; cleared so that the caller's old bytes do not pass for an
    // answer.
    memset(&out.PortSupportedFc4Types, 0, sizeof out.PortSupportedFc4Types);
    memset(&out.PortActiveFc4Types, 0, sizeof out.PortActiveFc4Types);
    memset(&out.FabricName, 0, sizeof out.FabricName);
    memset(out.OSDeviceName, 0, sizeof out.OSDeviceName);
    return HBA_STATUS_OK;
}

// Searches the adapter's ports in index order and returns the first FC function whose discovered
// list holds `rpwwn`. The result is nullptr both for a bad handle and for a target no port sees,
// so callers cannot tell them apart.
qvtl_t *qvtl_get_lport_for_rport(HBA_HANDLE handle, const HBA_WWN &rpwwn)
{
    qvtl_snia_port_ref first = qvtl_snia_first_port_of(handle);
    if (!first.port)
        return nullptr;
    if (!first.fc) {
        fprintf(stderr, "Invalid Index\n");
        return nullptr;
    }
    // The first port's function is queried only for the number of ports to search.
    qvt_ioc_attr_t ioc;
    memset(&ioc, 0, sizeof ioc);
    if (qvtl_snia_failed(qvtl_ioc_get_attr(first.fc, &ioc), "qvtl_ioc_get_attr status %d \n"))
        return nullptr;
    const wwn_t wanted = qvtl_snia_wwn(rpwwn);
    for (uint32_t i = 0; i < ioc.adapter_attr.nports; i++) {
        qvtl_snia_port_ref ref = qvtl_snia_port_at(handle, i);
        if (!ref.port)
            continue;
        qvtl_t *candidate = ref.fc;
        // Unlike a missing port or an unreadable list, a port without an FC function ends the
        // whole search.
        if (!candidate) {
            fprintf(stderr, "Invalid Idx\n");
            return nullptr;
        }
        wwn_t rports[kSniaMaxRports];
        uint32_t count = 0;
        // A port whose list cannot be read is passed over.
        if (qvtl_snia_lport_rports(candidate, candidate->pwwn, rports, &count) != QVT_STATUS_OK)
            continue;
        // With two ports, if port 0 lists three others and port 1 lists the wanted WWN, port 0
        // falls through here and port 1's function is returned.
        for (uint32_t k = 0; k < count; k++)
            if (memcmp(&rports[k], &wanted, sizeof wanted) == 0)
                return candidate;
    }
    return nullptr;
}
