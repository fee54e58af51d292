// Boot BIOS settings.
#include "qvtl_bios.h"

#include <string.h>

#include "qvt_ioctl.h"
#include "qvtl_port.h"

// Keeps the adapter's boot record and the port settings in step. Writing a record stamps it with
// an XOR checksum, sends it, then applies its speed and topology to the port according to the
// port's mode. Reading one back checks its version, and an adapter without a current record is
// given a default one through the same write path.
uint16_t qvt_checksum_u16(const void *record, size_t len)
{
    const uint8_t *b = static_cast<const uint8_t *>(record);
    uint16_t sum = 0;
    for (size_t i = 0; i + 1 < len; i += 2) {
        // Skipping bytes 2 and 3 lets the sum be taken whatever the field holds. Bytes 01 02 xx xx
        // 03 04 give 0x0201 ^ 0x0403 = 0x0602.
        if (i == 2)
            continue;  // the checksum field
        sum ^= (uint16_t)(b[i] | (b[i + 1] << 8));
    }
    return sum;
}

qvt_status_t qvtl_bios_cfg(qvtl_t *qvtl, qvt_boot_cfg_t *cfg)
{
    if (!qvtl || !cfg)
        return QVT_STATUS_EINVAL;
    if (cfg->enable == 1 && cfg->speed == 0)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_boot_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    c.rec.cfg = *cfg;
    // Computed on the copy, so the caller's record keeps its old checksum.
    c.rec.cfg.chksum = qvt_checksum_u16(&c.rec.cfg, sizeof c.rec.cfg);
    qvt_status_t st = qvtl_send(qvtl, QVT_IOCMD_BIOS_CFG, c);
    if (st != QVT_STATUS_OK)
        return st;
    qvt_mode_t mode = QVT_MODE_HBA;
    st = qvtl_port_mode_get(qvtl, QVT_TRUE, &mode);
    if (st != QVT_STATUS_OK)
        return st;
    bool hba = mode == QVT_MODE_HBA;
    // The boot record is already written by now; a failure from here on does not take it back.
    // Outside HBA mode the port gets 10 Gbps whatever cfg->speed says, and the topology is left
    // alone.
    st = qvtl_port_cfg_speed(qvtl, hba ? (qvt_port_speed_t)cfg->speed : QVT_PORT_SPEED_10GBPS);
    if (st != QVT_STATUS_OK)
        return st;
    if (hba)
        st = qvtl_port_cfg_topology(qvtl, (qvt_port_topology_t)cfg->topology);
    return st;
}

qvt_status_t qvtl_bios_query(qvtl_t *qvtl, qvt_boot_cfg_t *cfg)
{
    if (!qvtl || !cfg)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_boot_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    qvt_status_t st = qvtl_ioctl(qvtl, QVT_IOCMD_BIOS_QUERY, &c.args, 0, 0, (int)sizeof c.rec);
    if (st != QVT_STATUS_OK)
        return st;
    if (c.rec.status != QVT_STATUS_OK) {
        *cfg = c.rec.cfg;
        return (qvt_status_t)c.rec.status;
    }
    if (c.rec.cfg.version == QVT_BOOT_CFG_VERSION) {
        *cfg = c.rec.cfg;
        qvt_mode_t mode = QVT_MODE_HBA;
        st = qvtl_port_mode_get(qvtl, QVT_TRUE, &mode);
        if (st != QVT_STATUS_OK)
            return st;
        // Mirrors the write path, where the record's speed has no effect outside HBA mode.
        if (mode != QVT_MODE_HBA)
            cfg->speed = QVT_PORT_SPEED_AUTO;
        return QVT_STATUS_OK;
    }
    // No valid record on the adapter: write the default one.
    qvt_boot_cfg_t def;
    // The checksum covers every byte of the record, so unset fields and padding must be zero.
    memset(&def, 0, sizeof def);
    def.version = QVT_BOOT_CFG_VERSION;
    def.enable = 1;
    def.speed = QVT_PORT_SPEED_AUTO;
    def.topology = QVT_PORT_TOPOLOGY_AUTO;
    st = qvtl_bios_cfg(qvtl, &def);
    if (st == QVT_STATUS_OK) {
        // qvtl_bios_cfg stamped its own copy; this gives the caller the same checksum.
        def.chksum = qvt_checksum_u16(&def, sizeof def);
        *cfg = def;
    }
    return st;
}

qvt_status_t qvtl_bios_pbc_query(qvtl_t *qvtl, qvt_boot_pbc_t *cfg)
{
    if (!qvtl || !cfg)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_preboot_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    qvt_status_t st = qvtl_ioctl(qvtl, QVT_IOCMD_BIOS_PBC_QUERY, &c.args, 0, 0, (int)sizeof c.rec);
    if (st != QVT_STATUS_OK)
        return st;
    *cfg = c.rec.cfg;
    return (qvt_status_t)c.rec.status;
}
