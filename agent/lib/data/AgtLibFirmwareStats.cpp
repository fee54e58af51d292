#include "AgtLibFirmwareStats.h"

#include <cstddef>
#include <cstring>

#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibPortRef.h"
#include "AgtLibPortStats.h"
#include "AgtLibResult.h"
#include "AgtLibStats.h"
#include "FixedText.h"
#include "qvt_ids.h"
#include "qvt_ioc_records.h"
#include "qvtl_ioc.h"
#include "qvtl_lport.h"
#include "qvtl_port.h"
#include "qvtl_status.h"

namespace {

// Logical ports a virtual fabric lists at most.
constexpr int kMaxLports = 256;

// The bytes of one member of a record: from its row's offset to the next
// member's (or the record's end). Empty when the table has no such member.
struct Span {
    size_t offset = 0;
    size_t size = 0;
};

Span memberSpan(const qvtl_stats_t &table, size_t recordSize, const char *name)
{
    Span span;
    const qvtl_stats_desc_t *row = nullptr;
    for (int32_t i = 0; i < table.count; ++i)
        if (agtFieldText(table.desc[i].desc) == name)
            row = &table.desc[i];
    if (row == nullptr || row->offset >= recordSize)
        return span;
    size_t end = recordSize;
    for (int32_t i = 0; i < table.count; ++i)
        if (table.desc[i].offset > row->offset && table.desc[i].offset < end)
            end = table.desc[i].offset;
    span.offset = row->offset;
    span.size = end - row->offset;
    return span;
}

// The firmware block as read, walked one member at a time with the layout
// of that member's own record and the member's own size.
class FirmwareBlock {
public:
    explicit FirmwareBlock(const qvt_fw_stats_t &block)
        : bytes_(reinterpret_cast<const unsigned char *>(&block))
    {}

    void append(const char *member, const qvtl_stats_t &layout, const char *filter,
                Json::Value &rows) const
    {
        appendSpan(memberSpan(qvtl_qvt_fw_stats, sizeof(qvt_fw_stats_t), member), layout, filter,
                   rows);
    }

    // A member of the IO record (initiator or target IO counters).
    void appendIo(const char *member, const qvtl_stats_t &layout, Json::Value &rows) const
    {
        const Span io = memberSpan(qvtl_qvt_fw_stats, sizeof(qvt_fw_stats_t), "io_stats");
        Span inner = memberSpan(qvtl_qvt_fw_io_stats, io.size, member);
        inner.offset += io.offset;
        appendSpan(inner, layout, nullptr, rows);
    }

private:
    void appendSpan(const Span &span, const qvtl_stats_t &layout, const char *filter,
                    Json::Value &rows) const
    {
        if (span.size != 0)
            getStatsInJsonFormat(&layout, bytes_ + span.offset, span.size, 0, filter, rows);
    }
    const unsigned char *bytes_;
};

// The AND of the configured roles of every logical port of virtual fabric
// 0, starting from 0xFF (so 0xFF when there is none). Returns the failing
// status of the listing or of an attribute read.
qvt_status_t lportRoleMask(qvtl_t *h, uint32_t *mask)
{
    wwn_t lports[kMaxLports] = {};
    int count = kMaxLports;
    qvt_status_t st = qvtl_fabric_get_lports(h, 0, lports, &count);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_fabric_get_lports returns error - %d", static_cast<int>(st));
        return st;
    }
    *mask = 0xFF;
    for (int i = 0; i < count && i < kMaxLports; ++i) {
        qvt_lport_attr_t attr{};
        st = qvtl_lport_get_attr(h, 0, lports[i], &attr);
        if (st != QVT_STATUS_OK) {
            AGT_LOG(AGT_LOG_ERROR, "qvtl_lport_get_attr returns error - %d", static_cast<int>(st));
            return st;
        }
        *mask &= attr.port_cfg.roles;
    }
    return QVT_STATUS_OK;
}

// The groups of FC and FCoE functions (steps after the IOC rows).
qvt_status_t appendFcGroups(qvtl_t *h, qvt_ioc_type_t type, const FirmwareBlock &fw,
                            Json::Value &rows)
{
    fw.append("iocfc_stats", qvtl_qvt_fw_iocfc_stats, nullptr, rows);

    uint32_t mask = 0xFF;
    const qvt_status_t st = lportRoleMask(h, &mask);
    if (st != QVT_STATUS_OK)
        return st;
    if (mask != QVT_LPORT_ROLE_FCP_TM)
        fw.appendIo("ioim_stats", qvtl_qvt_fw_ioim_stats, rows);
    if (mask != QVT_LPORT_ROLE_FCP_IM)
        fw.appendIo("tio_stats", qvtl_qvt_fw_tio_stats, rows);

    if (type == QVT_IOC_TYPE_FC)
        fw.append("port_stats", qvtl_qvt_fw_port_stats, "fc_uport", rows);
    else if (type == QVT_IOC_TYPE_FCoE)
        fw.append("port_stats", qvtl_qvt_fw_port_stats, "fcoe_port", rows);

    qvt_port_attr_t attr{};
    if (qvtl_port_get_attr(h, &attr) == QVT_STATUS_OK && attr.pport_cfg.trunked == 1) {
        fw.append("aport_stats", qvtl_qvt_fw_aport_stats, nullptr, rows);
        fw.append("trunk_stats", qvtl_qvt_fw_trunk_stats, nullptr, rows);
    }
    return QVT_STATUS_OK;
}

}  // namespace

int agtReadFirmwareStatistics(const std::string &indexStr, Json::Value &rows, bool *portFound)
{
    AGT_LOG(AGT_LOG_TRACE, "adapter_getDynamicFirmwareStatistics BEGIN");
    AgtPortRef port(AgtPortBy::IndexOrEth, indexStr.c_str());
    qvtl_t *h = port.handle();
    *portFound = h != nullptr;
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_TRACE, "Return error. Could not get QVTL HANDLE ");
        AGT_LOG(AGT_LOG_DEBUG, "adapter_getDynamicFirmwareStatistics END");
        return 1;
    }
    qvt_fw_stats_t block{};
    const qvtl_stats_t *table = nullptr;
    qvt_status_t st = qvtl_ioc_get_fwstats(h, &table, &block);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_ioc_get_fwstats returns error - %d", static_cast<int>(st));
        return st;
    }
    const FirmwareBlock fw(block);
    fw.append("ioc_stats", qvtl_qvt_fw_ioc_stats, nullptr, rows);

    const qvt_ioc_type_t type = qvtl_ioc_get_ioc_type(h);
    if (type != QVT_IOC_TYPE_LL) {
        st = appendFcGroups(h, type, fw, rows);
        if (st != QVT_STATUS_OK)
            return st;
    }

    // The converged chip's firmware keeps three module groups more; both of
    // its functions (FCoE and Ethernet) report them.
    qvt_ioc_attr_t attr{};
    if (qvtl_ioc_get_attr(h, &attr) == QVT_STATUS_OK &&
        qvt_devid_in_group_c(attr.pci_attr.device_id)) {
        fw.append("ctmod_stats", qvtl_qvt_fw_ct_mod_stats, nullptr, rows);
        fw.append("macmod_stats", qvtl_qvt_fw_mac_mod_stats, nullptr, rows);
        fw.append("ethsndrcv_stats", qvtl_qvt_fw_eth_sndrcv_stats, nullptr, rows);
    }
    AGT_LOG(AGT_LOG_DEBUG, "adapter_getDynamicFirmwareStatistics END");
    return AGT_LIB_OK;
}

int adapter_getDynamicFirmwareStatistics(std::string indexStr, Json::Value &rows)
{
    bool found = false;
    return agtReadFirmwareStatistics(indexStr, rows, &found);
}

int adapter_resetFirmwareStatistics(const char *indexStr)
{
    AGT_LOG(AGT_LOG_DEBUG, "adapter_resetFirmwareStatistics BEGIN");
    AgtPortRef port(AgtPortBy::IndexOrEth, indexStr);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_TRACE, "Return error. Could not get QVTL HANDLE ");
        return 1;
    }
    const qvt_status_t st = qvtl_ioc_reset_fwstats(h);
    AGT_LOG(AGT_LOG_DEBUG, "adapter_resetFirmwareStatistics END");
    return st;
}
