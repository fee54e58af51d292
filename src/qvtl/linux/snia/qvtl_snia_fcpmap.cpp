// The FCP target mapping: which operating-system SCSI device belongs to
// which LUN of which FC target. Built on every call from the targets a
// local FC function sees, one REPORT LUNS per target and one device lookup
// per LUN; nothing is cached.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <new>

#include "qvtl_fc_frame.h"
#include "qvtl_lport.h"
#include "qvtl_scsi.h"
#include "qvtl_snia.h"

namespace {

// The single-level LUN of an FCP LUN: its first two bytes without the
// address-method bits.
uint32_t os_lun(const lun_t &lun)
{
    return (uint32_t)(lun.lun[0] & 0x3F) << 8 | lun.lun[1];
}

// The LUN list of a target (REPORT LUNS on LUN 0) into `*list` (the caller
// frees it) and into `*nluns` the number of entries that lie inside the
// reply; 0 entries when the command fails or the target reports trouble
// (the reason printed). Returns QVT_STATUS_ENOMEM when the reply buffer
// could not be allocated, else 0.
qvt_status_t report_luns(qvtl_t *fc, wwn_t lpwwn, wwn_t rpwwn, void **list, uint32_t *nluns)
{
    *nluns = 0;
    scsi_cdb_t cdb;
    memset(&cdb, 0, sizeof cdb);
    uint8_t sense[256];
    memset(sense, 0, sizeof sense);
    uint32_t sense_size = sizeof sense;
    uint32_t list_size = 0;
    uint8_t scsi_status = 0;
    const lun_t lun0 = {};
    qvt_status_t st = qvtl_scsi_reportluns_sized(fc, 0, lpwwn, rpwwn, lun0, &cdb, list, &list_size,
                                                 &scsi_status, sense, &sense_size);
    if (st == QVT_STATUS_ENOMEM)
        return st;
    if (st != QVT_STATUS_OK || scsi_status != 0) {
        printf("Report Luns failed \n");
        if (st == QVT_STATUS_OK)
            printf("\tASC = %02x and ASCQ = %02x\n", sense[12], sense[13]);
        return QVT_STATUS_OK;
    }
    if (!*list || list_size < 8)
        return QVT_STATUS_OK;
    const uint8_t *head = static_cast<const uint8_t *>(*list);
    *nluns = std::min(qvtl_get_be32(head) / 8, (list_size - 8) / 8);
    return QVT_STATUS_OK;
}

// Adds one entry for a LUN of the target at host:bus:target; false when the
// mapping is full.
bool add_entry(qvt_port_fcpmap_t *map, int *nmaps, const qvt_rport_attr_t &rport, uint32_t host,
               uint32_t bus, uint32_t target, const lun_t &lun)
{
    if (*nmaps >= kSniaMaxMappings)
        return false;
    qvt_port_fcpmap_t &entry = map[(*nmaps)++];
    memset(&entry, 0, sizeof entry);
    entry.bus = bus;
    entry.target = target;
    entry.oslun = os_lun(lun);
    char name[64] = {0};
    char *name_ptr = name;
    uint32_t count = 0;
    if (qvtl_get_osname(host, bus, target, entry.oslun, &name_ptr, &count) == QVT_STATUS_OK)
        memcpy(entry.osdevname, name, sizeof name);
    entry.osdevname[sizeof name - 1] = '\0';
    entry.fcid = rport.pid;
    entry.nwwn = rport.nwwn;
    entry.pwwn = rport.pwwn;
    entry.fcplun = lun;
    return true;
}

// The entries of one target-role remote port, in the order of its LUN
// list. `*full` becomes true when the mapping has no more room. Returns
// QVT_STATUS_ENOMEM when the LUN list could not be read for want of
// memory, else 0.
qvt_status_t map_target(qvtl_t *fc, wwn_t lpwwn, const qvt_rport_attr_t &rport, uint32_t host,
                        uint32_t bus, uint32_t target, qvt_port_fcpmap_t *map, int *nmaps,
                        bool *full)
{
    void *list = nullptr;
    uint32_t nluns = 0;
    qvt_status_t st = report_luns(fc, lpwwn, rport.pwwn, &list, &nluns);
    if (st != QVT_STATUS_OK) {
        free(list);
        return st;
    }
    bool room = true;
    if (nluns == 0) {
        const lun_t lun0 = {};
        room = add_entry(map, nmaps, rport, host, bus, target, lun0);
    }
    for (uint32_t n = 0; n < nluns && room; n++) {
        lun_t lun;
        memcpy(&lun, static_cast<const uint8_t *>(list) + 8 + 8 * n, sizeof lun);
        room = add_entry(map, nmaps, rport, host, bus, target, lun);
    }
    free(list);
    *full = !room;
    return QVT_STATUS_OK;
}

// Copies the mapping into the caller's entries (as many as its
// NumberOfEntries said there is room for) and sets NumberOfEntries to the
// full count.
template <typename Mapping>
HBA_STATUS hand_over(const qvt_port_fcpmap_t *map, int nmaps, Mapping *mapping)
{
    const HBA_UINT32 room = mapping->NumberOfEntries;
    mapping->NumberOfEntries = (HBA_UINT32)nmaps;
    for (HBA_UINT32 i = 0; i < (HBA_UINT32)nmaps && i < room; i++) {
        auto &out = mapping->entry[i];
        memset(&out, 0, sizeof out);
        memcpy(out.ScsiId.OSDeviceName, map[i].osdevname, sizeof out.ScsiId.OSDeviceName);
        out.ScsiId.ScsiBusNumber = map[i].bus;
        out.ScsiId.ScsiTargetNumber = map[i].target;
        out.ScsiId.ScsiOSLun = map[i].oslun;
        out.FcpId.FcId = map[i].fcid;
        out.FcpId.NodeWWN = qvtl_snia_hba_wwn(map[i].nwwn);
        out.FcpId.PortWWN = qvtl_snia_hba_wwn(map[i].pwwn);
        static_assert(sizeof out.FcpId.FcpLun == sizeof map[i].fcplun, "an FCP LUN is 8 bytes");
        memcpy(&out.FcpId.FcpLun, &map[i].fcplun, sizeof map[i].fcplun);
    }
    return (HBA_UINT32)nmaps > room ? HBA_STATUS_ERROR_MORE_DATA : HBA_STATUS_OK;
}

template <typename Mapping>
HBA_STATUS target_mapping(qvtl_t *fc, Mapping *mapping)
{
    if (!mapping)
        return HBA_STATUS_ERROR_ARG;
    std::unique_ptr<qvt_port_fcpmap_t[]> map(new (std::nothrow)
                                                 qvt_port_fcpmap_t[kSniaMaxMappings]);
    if (!map)
        return HBA_STATUS_ERROR;
    int nmaps = 0;
    qvt_status_t st = qvtl_port_get_fcpmapping(fc, map.get(), &nmaps);
    if (st != QVT_STATUS_OK)
        return (HBA_STATUS)st;
    return hand_over(map.get(), nmaps, mapping);
}

}  // namespace

qvt_status_t qvtl_port_get_fcpmapping(qvtl_t *fc, qvt_port_fcpmap_t *map, int *nmaps)
{
    qvt_ioctl_ioc_info_t info;
    memset(&info, 0, sizeof info);
    qvt_status_t st = qvtl_ioc_get_info(fc, &info);
    if (st != QVT_STATUS_OK)
        return st;
    const wwn_t lpwwn = info.pwwn;
    wwn_t rports[kSniaMaxRports];
    uint32_t count = 0;
    st = qvtl_snia_lport_rports(fc, lpwwn, rports, &count);
    if (st != QVT_STATUS_OK)
        return st;

    int built = 0;
    for (uint32_t i = 0; i < count; i++) {
        qvt_rport_attr_t rport;
        memset(&rport, 0, sizeof rport);
        if (qvtl_rport_get_attr(fc, 0, lpwwn, rports[i], &rport) != QVT_STATUS_OK ||
            rport.scsi_function != QVT_RPORT_TARGET)
            continue;
        uint32_t host = 0, bus = 0, target = 0;
        if (qvtl_rport_get_scsi_address(fc, 0, lpwwn, rports[i], &host, &bus, &target) !=
            QVT_STATUS_OK)
            continue;
        bool full = false;
        st = map_target(fc, lpwwn, rport, host, bus, target, map, &built, &full);
        if (st != QVT_STATUS_OK)
            return st;
        if (full)
            break;  // the data model holds no more
    }
    *nmaps = built;
    return QVT_STATUS_OK;
}

HBA_STATUS qvtl_port_get_fcp_target_mapping(HBA_HANDLE handle, HBA_FCPTARGETMAPPING *mapping)
{
    qvtl_snia_port_ref ref = qvtl_snia_first_port_of(handle);
    return ref.fc ? target_mapping(ref.fc, mapping) : ref.status;
}

HBA_STATUS qvtl_port_get_fcp_target_mapping_v2(HBA_HANDLE, const HBA_WWN &port_wwn,
                                               HBA_FCPTARGETMAPPINGV2 *mapping)
{
    qvtl_snia_port_ref ref = qvtl_snia_port_by_wwn(port_wwn);
    return ref.fc ? target_mapping(ref.fc, mapping) : ref.status;
}
