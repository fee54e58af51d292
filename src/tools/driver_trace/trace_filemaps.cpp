// Driver-side source names (every table but the firmware's) and the choice
// of table by module number.
#include "trace_filemaps.h"

namespace qvttrc {

// Ids 1-3, 12, 13, 17-19, 21, 23, 24; 61 and 62 are the Ethernet files.
void halinit(FileMap256 &m)
{
    m[1] = QVT_TRC_SRC "/hal/hal_core.c";
    m[2] = QVT_TRC_SRC "/hal/hal_ioc.c";
    m[3] = QVT_TRC_SRC "/hal/hal_port.c";
    m[12] = QVT_TRC_SRC "/hal/hal_intr.c";
    m[13] = QVT_TRC_SRC "/hal/hal_msgq.c";
    m[17] = QVT_TRC_SRC "/hal/hal_flash.c";
    m[18] = QVT_TRC_SRC "/hal/hal_diag.c";
    m[19] = QVT_TRC_SRC "/hal/hal_sfp.c";
    m[21] = QVT_TRC_SRC "/hal/hal_cee.c";
    m[23] = QVT_TRC_SRC "/hal/hal_ablk.c";
    m[24] = QVT_TRC_SRC "/hal/hal_fcxp.c";
    m[61] = QVT_TRC_SRC "/hal/eth/hal_enet.c";
    m[62] = QVT_TRC_SRC "/hal/eth/hal_rxf.c";
}

// Ids 1-6.
void fcsinit(FileMap64 &m)
{
    m[1] = QVT_TRC_SRC "/fcs/fcs_fabric.c";
    m[2] = QVT_TRC_SRC "/fcs/fcs_lport.c";
    m[3] = QVT_TRC_SRC "/fcs/fcs_rport.c";
    m[4] = QVT_TRC_SRC "/fcs/fcs_vport.c";
    m[5] = QVT_TRC_SRC "/fcs/fcs_ns.c";
    m[6] = QVT_TRC_SRC "/fcs/fcs_fdmi.c";
}

// FC driver ids 1, 5, 7-12, 14-17; Ethernet driver ids 55, 58-61, 63.
void ldrvinit(FileMap256 &m)
{
    m[1] = QVT_TRC_SRC "/drv/linux/fc/qvtd_main.c";
    m[5] = QVT_TRC_SRC "/drv/linux/fc/qvtd_attr.c";
    m[7] = QVT_TRC_SRC "/drv/linux/fc/qvtd_ioctl.c";
    m[8] = QVT_TRC_SRC "/drv/linux/fc/qvtd_im.c";
    m[9] = QVT_TRC_SRC "/drv/linux/fc/qvtd_fcpim.c";
    m[10] = QVT_TRC_SRC "/drv/linux/fc/qvtd_bsg.c";
    m[11] = QVT_TRC_SRC "/drv/linux/fc/qvtd_debugfs.c";
    m[12] = QVT_TRC_SRC "/drv/linux/fc/qvtd_fc_trans.c";
    m[14] = QVT_TRC_SRC "/drv/linux/fc/qvtd_hw.c";
    m[15] = QVT_TRC_SRC "/drv/linux/fc/qvtd_aen.c";
    m[16] = QVT_TRC_SRC "/drv/linux/fc/qvtd_netlink.c";
    m[17] = QVT_TRC_SRC "/drv/linux/fc/qvtd_os.c";
    m[55] = QVT_TRC_SRC "/drv/linux/eth/rzn_main.c";
    m[58] = QVT_TRC_SRC "/drv/linux/eth/rzn_ethtool.c";
    m[59] = QVT_TRC_SRC "/drv/linux/eth/rzn_tx.c";
    m[60] = QVT_TRC_SRC "/drv/linux/eth/rzn_rx.c";
    m[61] = QVT_TRC_SRC "/drv/linux/eth/rzn_ioctl.c";
    m[63] = QVT_TRC_SRC "/drv/linux/eth/rzn_debugfs.c";
}

// FC driver ids 1-7; Ethernet driver ids 59-63.
void sdrvinit(FileMap256 &m)
{
    m[1] = QVT_TRC_SRC "/drv/solaris/fc/qvts_main.c";
    m[2] = QVT_TRC_SRC "/drv/solaris/fc/qvts_attach.c";
    m[3] = QVT_TRC_SRC "/drv/solaris/fc/qvts_ioctl.c";
    m[4] = QVT_TRC_SRC "/drv/solaris/fc/qvts_fcp.c";
    m[5] = QVT_TRC_SRC "/drv/solaris/fc/qvts_fct.c";
    m[6] = QVT_TRC_SRC "/drv/solaris/fc/qvts_intr.c";
    m[7] = QVT_TRC_SRC "/drv/solaris/fc/qvts_os.c";
    m[59] = QVT_TRC_SRC "/drv/solaris/eth/rzns_main.c";
    m[60] = QVT_TRC_SRC "/drv/solaris/eth/rzns_gld.c";
    m[61] = QVT_TRC_SRC "/drv/solaris/eth/rzns_tx.c";
    m[62] = QVT_TRC_SRC "/drv/solaris/eth/rzns_rx.c";
    m[63] = QVT_TRC_SRC "/drv/solaris/eth/rzns_ndd.c";
}

// FC driver ids 1-7; Ethernet driver ids 58-66.
void wdrvinit(FileMap256 &m)
{
    m[1] = QVT_TRC_SRC "/drv/windows/fc/qvtw_main.c";
    m[2] = QVT_TRC_SRC "/drv/windows/fc/qvtw_storport.c";
    m[3] = QVT_TRC_SRC "/drv/windows/fc/qvtw_ioctl.c";
    m[4] = QVT_TRC_SRC "/drv/windows/fc/qvtw_wmi.c";
    m[5] = QVT_TRC_SRC "/drv/windows/fc/qvtw_pnp.c";
    m[6] = QVT_TRC_SRC "/drv/windows/fc/qvtw_intr.c";
    m[7] = QVT_TRC_SRC "/drv/windows/fc/qvtw_os.c";
    m[58] = QVT_TRC_SRC "/drv/windows/eth/rznw_main.c";
    m[59] = QVT_TRC_SRC "/drv/windows/eth/rznw_ndis.c";
    m[60] = QVT_TRC_SRC "/drv/windows/eth/rznw_oid.c";
    m[61] = QVT_TRC_SRC "/drv/windows/eth/rznw_tx.c";
    m[62] = QVT_TRC_SRC "/drv/windows/eth/rznw_rx.c";
    m[63] = QVT_TRC_SRC "/drv/windows/eth/rznw_intr.c";
    m[64] = QVT_TRC_SRC "/drv/windows/eth/rznw_pnp.c";
    m[65] = QVT_TRC_SRC "/drv/windows/eth/rznw_wmi.c";
    m[66] = QVT_TRC_SRC "/drv/windows/eth/rznw_os.c";
}

// Id 1.
void aeninit(FileMap64 &m)
{
    m[1] = QVT_TRC_SRC "/aen/aen.c";
}

// Ids 1-10, 12, 13.
void cnainit(FileMap64 &m)
{
    m[1] = QVT_TRC_SRC "/cna/cna_port.c";
    m[2] = QVT_TRC_SRC "/cna/cna_ioc.c";
    m[3] = QVT_TRC_SRC "/cna/cna_cee.c";
    m[4] = QVT_TRC_SRC "/cna/cna_flash.c";
    m[5] = QVT_TRC_SRC "/cna/cna_diag.c";
    m[6] = QVT_TRC_SRC "/cna/cna_sfp.c";
    m[7] = QVT_TRC_SRC "/cna/cna_ablk.c";
    m[8] = QVT_TRC_SRC "/cna/cna_msgq.c";
    m[9] = QVT_TRC_SRC "/cna/cna_fwtrc.c";
    m[10] = QVT_TRC_SRC "/cna/cna_pci.c";
    m[12] = QVT_TRC_SRC "/cna/cna_stats.c";
    m[13] = QVT_TRC_SRC "/cna/cna_vpd.c";
}

// Ids 40-49.
void imdrvinit(FileMap64 &m)
{
    m[40] = QVT_TRC_SRC "/drv/windows/im/qvtim_main.c";
    m[41] = QVT_TRC_SRC "/drv/windows/im/qvtim_bind.c";
    m[42] = QVT_TRC_SRC "/drv/windows/im/qvtim_team.c";
    m[43] = QVT_TRC_SRC "/drv/windows/im/qvtim_vlan.c";
    m[44] = QVT_TRC_SRC "/drv/windows/im/qvtim_oid.c";
    m[45] = QVT_TRC_SRC "/drv/windows/im/qvtim_lbfo.c";
    m[46] = QVT_TRC_SRC "/drv/windows/im/qvtim_ioctl.c";
    m[47] = QVT_TRC_SRC "/drv/windows/im/qvtim_rx.c";
    m[48] = QVT_TRC_SRC "/drv/windows/im/qvtim_tx.c";
    m[49] = QVT_TRC_SRC "/drv/windows/im/qvtim_os.c";
}

TraceFileMaps::TraceFileMaps()
{
    fwinit(fwfilemap);
    halinit(halfilemap);
    fcsinit(fcsfilemap);
    ldrvinit(ldrvfilemap);
    sdrvinit(sdrvfilemap);
    wdrvinit(wdrvfilemap);
    aeninit(aenfilemap);
    cnainit(cnafilemap);
    imdrvinit(imdrvfilemap);
}

namespace {
template <size_t N>
FileMapRef ref(const std::array<const char *, N> &table)
{
    return FileMapRef{table.data(), N};
}
}  // namespace

FileMapRef TraceFileMaps::table_for_module(unsigned module) const
{
    switch (module) {
    case 1:
        return ref(fwfilemap);
    case 2:
    case 15:
        return ref(halfilemap);
    case 3:
        return ref(fcsfilemap);
    case 4:
    case 14:
        return ref(ldrvfilemap);
    case 5:
    case 13:
        return ref(sdrvfilemap);
    case 7:
    case 11:
        return ref(wdrvfilemap);
    case 8:
        return ref(aenfilemap);
    case 16:
        return ref(cnafilemap);
    case 17:
        return ref(imdrvfilemap);
    default:
        return FileMapRef{};  // 0, 6, 9, 10, 12, 18-63: not printed
    }
}

}  // namespace qvttrc
