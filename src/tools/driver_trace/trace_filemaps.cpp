// Driver-side source names (every table but the firmware's) and the choice
// of table by module number.
#include "trace_filemaps.h"

namespace qvttrc {

namespace {

// Ids 1-3, 12, 13, 17-19, 21, 23, 24; 61 and 62 are the Ethernet files.
const FileName kHalFiles[] = {
    {1, QVT_TRC_SRC "/hal/hal_core.c"},     {2, QVT_TRC_SRC "/hal/hal_ioc.c"},
    {3, QVT_TRC_SRC "/hal/hal_port.c"},     {12, QVT_TRC_SRC "/hal/hal_intr.c"},
    {13, QVT_TRC_SRC "/hal/hal_msgq.c"},    {17, QVT_TRC_SRC "/hal/hal_flash.c"},
    {18, QVT_TRC_SRC "/hal/hal_diag.c"},    {19, QVT_TRC_SRC "/hal/hal_sfp.c"},
    {21, QVT_TRC_SRC "/hal/hal_cee.c"},     {23, QVT_TRC_SRC "/hal/hal_ablk.c"},
    {24, QVT_TRC_SRC "/hal/hal_fcxp.c"},    {61, QVT_TRC_SRC "/hal/eth/hal_enet.c"},
    {62, QVT_TRC_SRC "/hal/eth/hal_rxf.c"},
};

// Ids 1-6.
const FileName kFcsFiles[] = {
    {1, QVT_TRC_SRC "/fcs/fcs_fabric.c"}, {2, QVT_TRC_SRC "/fcs/fcs_lport.c"},
    {3, QVT_TRC_SRC "/fcs/fcs_rport.c"},  {4, QVT_TRC_SRC "/fcs/fcs_vport.c"},
    {5, QVT_TRC_SRC "/fcs/fcs_ns.c"},     {6, QVT_TRC_SRC "/fcs/fcs_fdmi.c"},
};

// FC driver ids 1, 5, 7-12, 14-17; Ethernet driver ids 55, 58-61, 63.
const FileName kLdrvFiles[] = {
    {1, QVT_TRC_SRC "/drv/linux/fc/qvtd_main.c"},
    {5, QVT_TRC_SRC "/drv/linux/fc/qvtd_attr.c"},
    {7, QVT_TRC_SRC "/drv/linux/fc/qvtd_ioctl.c"},
    {8, QVT_TRC_SRC "/drv/linux/fc/qvtd_im.c"},
    {9, QVT_TRC_SRC "/drv/linux/fc/qvtd_fcpim.c"},
    {10, QVT_TRC_SRC "/drv/linux/fc/qvtd_bsg.c"},
    {11, QVT_TRC_SRC "/drv/linux/fc/qvtd_debugfs.c"},
    {12, QVT_TRC_SRC "/drv/linux/fc/qvtd_fc_trans.c"},
    {14, QVT_TRC_SRC "/drv/linux/fc/qvtd_hw.c"},
    {15, QVT_TRC_SRC "/drv/linux/fc/qvtd_aen.c"},
    {16, QVT_TRC_SRC "/drv/linux/fc/qvtd_netlink.c"},
    {17, QVT_TRC_SRC "/drv/linux/fc/qvtd_os.c"},
    {55, QVT_TRC_SRC "/drv/linux/eth/rzn_main.c"},
    {58, QVT_TRC_SRC "/drv/linux/eth/rzn_ethtool.c"},
    {59, QVT_TRC_SRC "/drv/linux/eth/rzn_tx.c"},
    {60, QVT_TRC_SRC "/drv/linux/eth/rzn_rx.c"},
    {61, QVT_TRC_SRC "/drv/linux/eth/rzn_ioctl.c"},
    {63, QVT_TRC_SRC "/drv/linux/eth/rzn_debugfs.c"},
};

// FC driver ids 1-7; Ethernet driver ids 59-63.
const FileName kSdrvFiles[] = {
    {1, QVT_TRC_SRC "/drv/solaris/fc/qvts_main.c"},
    {2, QVT_TRC_SRC "/drv/solaris/fc/qvts_attach.c"},
    {3, QVT_TRC_SRC "/drv/solaris/fc/qvts_ioctl.c"},
    {4, QVT_TRC_SRC "/drv/solaris/fc/qvts_fcp.c"},
    {5, QVT_TRC_SRC "/drv/solaris/fc/qvts_fct.c"},
    {6, QVT_TRC_SRC "/drv/solaris/fc/qvts_intr.c"},
    {7, QVT_TRC_SRC "/drv/solaris/fc/qvts_os.c"},
    {59, QVT_TRC_SRC "/drv/solaris/eth/rzns_main.c"},
    {60, QVT_TRC_SRC "/drv/solaris/eth/rzns_gld.c"},
    {61, QVT_TRC_SRC "/drv/solaris/eth/rzns_tx.c"},
    {62, QVT_TRC_SRC "/drv/solaris/eth/rzns_rx.c"},
    {63, QVT_TRC_SRC "/drv/solaris/eth/rzns_ndd.c"},
};

// FC driver ids 1-7; Ethernet driver ids 58-66.
const FileName kWdrvFiles[] = {
    {1, QVT_TRC_SRC "/drv/windows/fc/qvtw_main.c"},
    {2, QVT_TRC_SRC "/drv/windows/fc/qvtw_storport.c"},
    {3, QVT_TRC_SRC "/drv/windows/fc/qvtw_ioctl.c"},
    {4, QVT_TRC_SRC "/drv/windows/fc/qvtw_wmi.c"},
    {5, QVT_TRC_SRC "/drv/windows/fc/qvtw_pnp.c"},
    {6, QVT_TRC_SRC "/drv/windows/fc/qvtw_intr.c"},
    {7, QVT_TRC_SRC "/drv/windows/fc/qvtw_os.c"},
    {58, QVT_TRC_SRC "/drv/windows/eth/rznw_main.c"},
    {59, QVT_TRC_SRC "/drv/windows/eth/rznw_ndis.c"},
    {60, QVT_TRC_SRC "/drv/windows/eth/rznw_oid.c"},
    {61, QVT_TRC_SRC "/drv/windows/eth/rznw_tx.c"},
    {62, QVT_TRC_SRC "/drv/windows/eth/rznw_rx.c"},
    {63, QVT_TRC_SRC "/drv/windows/eth/rznw_intr.c"},
    {64, QVT_TRC_SRC "/drv/windows/eth/rznw_pnp.c"},
    {65, QVT_TRC_SRC "/drv/windows/eth/rznw_wmi.c"},
    {66, QVT_TRC_SRC "/drv/windows/eth/rznw_os.c"},
};

// Id 1.
const FileName kAenFiles[] = {
    {1, QVT_TRC_SRC "/aen/aen.c"},
};

// Ids 1-10, 12, 13.
const FileName kCnaFiles[] = {
    {1, QVT_TRC_SRC "/cna/cna_port.c"},   {2, QVT_TRC_SRC "/cna/cna_ioc.c"},
    {3, QVT_TRC_SRC "/cna/cna_cee.c"},    {4, QVT_TRC_SRC "/cna/cna_flash.c"},
    {5, QVT_TRC_SRC "/cna/cna_diag.c"},   {6, QVT_TRC_SRC "/cna/cna_sfp.c"},
    {7, QVT_TRC_SRC "/cna/cna_ablk.c"},   {8, QVT_TRC_SRC "/cna/cna_msgq.c"},
    {9, QVT_TRC_SRC "/cna/cna_fwtrc.c"},  {10, QVT_TRC_SRC "/cna/cna_pci.c"},
    {12, QVT_TRC_SRC "/cna/cna_stats.c"}, {13, QVT_TRC_SRC "/cna/cna_vpd.c"},
};

// Ids 40-49.
const FileName kImdrvFiles[] = {
    {40, QVT_TRC_SRC "/drv/windows/im/qvtim_main.c"},
    {41, QVT_TRC_SRC "/drv/windows/im/qvtim_bind.c"},
    {42, QVT_TRC_SRC "/drv/windows/im/qvtim_team.c"},
    {43, QVT_TRC_SRC "/drv/windows/im/qvtim_vlan.c"},
    {44, QVT_TRC_SRC "/drv/windows/im/qvtim_oid.c"},
    {45, QVT_TRC_SRC "/drv/windows/im/qvtim_lbfo.c"},
    {46, QVT_TRC_SRC "/drv/windows/im/qvtim_ioctl.c"},
    {47, QVT_TRC_SRC "/drv/windows/im/qvtim_rx.c"},
    {48, QVT_TRC_SRC "/drv/windows/im/qvtim_tx.c"},
    {49, QVT_TRC_SRC "/drv/windows/im/qvtim_os.c"},
};

}  // namespace

// Ids this list lacks, such as 4 to 11, keep the null pointer the constructor's caller started
// with, and print_record then writes "File not found" with the id instead of a path.
void halinit(FileMap256 &m)
{
    fill_file_map(m, kHalFiles);
}

// The map has 64 slots while a record's file id has ten bits, so an id such as 70 can arrive;
// print_record compares it with the table size before indexing.
void fcsinit(FileMap64 &m)
{
    fill_file_map(m, kFcsFiles);
}

// FC and Ethernet sources share this one table, so their ids must stay distinct: fill_file_map
// assigns in list order, and a repeated id would silently replace the earlier path.
void ldrvinit(FileMap256 &m)
{
    fill_file_map(m, kLdrvFiles);
}

// Ids 8 to 58 lie between the two driver groups and stay null.
void sdrvinit(FileMap256 &m)
{
    fill_file_map(m, kSdrvFiles);
}

// The highest id here is 66, so this table needs the 256-slot map; in a 64-slot one fill_file_map
// would skip ids 64 to 66 without any report.
void wdrvinit(FileMap256 &m)
{
    fill_file_map(m, kWdrvFiles);
}

void aeninit(FileMap64 &m)
{
    fill_file_map(m, kAenFiles);
}

// Id 11 has no entry, so a module 16 record carrying it prints "File not found (0xb)".
void cnainit(FileMap64 &m)
{
    fill_file_map(m, kCnaFiles);
}

// These ids start at 40 and end at 49, which still fits 64 slots; a new id above 63 would be
// dropped unless the map type grows.
void imdrvinit(FileMap64 &m)
{
    fill_file_map(m, kImdrvFiles);
}

// The member initializers null every slot before this body runs, and the fillers only add paths,
// so lookups can tell a hole from a name. Each filler writes its own table, which makes the order
// of these calls free.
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
// Deduces N from the array, so the size in the view always matches the table, and tables of 64,
// 256 and 1024 slots share one return type. The view points into the array and copies nothing.
template <size_t N>
FileMapRef ref(const std::array<const char *, N> &table)
{
    return FileMapRef{table.data(), N};
}
}  // namespace

// The caller passes the top six bits of a record's fileno and indexes the result with the low ten.
// For example, fileno 0x3C0D gives module 15 and file 13, which selects halfilemap and the path of
// hal_msgq.c. The returned view borrows this object's storage, so it must not outlive it.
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
    // Modules 4 and 14 can share a table because the file id alone separates the drivers: 14 with
    // file 59 finds rzn_tx.c, and 4 with file 1 finds qvtd_main.c.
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
        // Null entries make print_record return before it writes anything, unlike an unknown file
        // id in a known module, which still produces a line.
        return FileMapRef{};  // 0, 6, 9, 10, 12, 18-63: not printed
    }
}

}  // namespace qvttrc
