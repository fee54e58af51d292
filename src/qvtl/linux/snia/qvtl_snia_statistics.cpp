// Port statistics: the driver's counter block of an FC function, or for an
// FCoE function its Ethernet counters folded into the SNIA record. Counters
// are found by id in the driver's descriptor tables, which hold the layout.
#include <stdio.h>

#include "qvtl_lport.h"
#include "qvtl_snia.h"

namespace {

// The counter with `id` (32 or 64 bits) in the `size` bytes of a record
// that `table` describes; 0 when the table has no such counter inside it.
uint64_t counter_in(const qvtl_stats_t &table, const uint8_t *raw, size_t size, int32_t id)
{
    for (int32_t i = 0; i < table.count; i++) {
        const qvtl_stats_desc_t &row = table.desc[i];
        if (row.id != id)
            continue;
        if (row.type == QVTL_UINT64 && row.offset + 8 <= size) {
            uint64_t v;
            memcpy(&v, raw + row.offset, sizeof v);
            return v;
        }
        if (row.type == QVTL_UINT32 && row.offset + 4 <= size) {
            uint32_t v;
            memcpy(&v, raw + row.offset, sizeof v);
            return v;
        }
    }
    return 0;
}

uint64_t counter(const qvtl_stats_t &table, const qvt_port_stats_t &stats, int32_t id)
{
    return counter_in(table, stats.raw, sizeof stats.raw, id);
}

// Bytes received and sent by the port of `fc`: words times 4 on an FC
// function, the Ethernet byte counters on an FCoE one. The statistics
// query's status; nothing written on failure.
qvt_status_t port_bytes(qvtl_t *fc, uint64_t *rx, uint64_t *tx)
{
    qvt_port_stats_t stats;
    memset(&stats, 0, sizeof stats);
    const qvtl_stats_t *layout = nullptr;
    qvt_status_t st = qvtl_port_get_stats(fc, &layout, &stats);
    if (st != QVT_STATUS_OK)
        return st;
    if (fc->ioc_type == QVT_IOC_TYPE_FC) {
        *rx = counter(qvtl_qvt_port_fc_stats, stats, 1410) * 4;
        *tx = counter(qvtl_qvt_port_fc_stats, stats, 1403) * 4;
    } else {
        *rx = counter(qvtl_qvt_port_eth_stats, stats, 1618);
        *tx = counter(qvtl_qvt_port_eth_stats, stats, 1609);
    }
    return QVT_STATUS_OK;
}

void fill_fc(const qvt_port_stats_t &s, HBA_PORTSTATISTICS &out)
{
    const qvtl_stats_t &t = qvtl_qvt_port_fc_stats;
    out.SecondsSinceLastReset = (HBA_INT64)counter(t, s, 1401);
    out.TxFrames = (HBA_INT64)counter(t, s, 1402);
    out.TxWords = (HBA_INT64)counter(t, s, 1403);
    out.RxFrames = (HBA_INT64)counter(t, s, 1409);
    out.RxWords = (HBA_INT64)counter(t, s, 1410);
    out.LIPCount = (HBA_INT64)counter(t, s, 1411);
    out.NOSCount = (HBA_INT64)counter(t, s, 1412);
    out.ErrorFrames = (HBA_INT64)counter(t, s, 1421);
    out.DumpedFrames = (HBA_INT64)counter(t, s, 1422);
    out.LinkFailureCount = (HBA_INT64)counter(t, s, 1423);
    out.LossOfSyncCount = (HBA_INT64)counter(t, s, 1424);
    out.LossOfSignalCount = (HBA_INT64)counter(t, s, 1425);
    out.PrimitiveSeqProtocolErrCount = (HBA_INT64)counter(t, s, 1426);
    out.InvalidTxWordCount = (HBA_INT64)counter(t, s, 1428);
    out.InvalidCRCCount = (HBA_INT64)counter(t, s, 1416);
}

// An FCoE function has no FC link counters: those stay 0, words are bytes / 4.
void fill_fcoe(const qvt_port_stats_t &s, HBA_PORTSTATISTICS &out)
{
    const qvtl_stats_t &t = qvtl_qvt_port_eth_stats;
    memset(&out, 0, sizeof out);
    out.SecondsSinceLastReset = (HBA_INT64)counter(t, s, 1601);
    out.TxFrames = (HBA_INT64)counter(t, s, 1610);
    out.TxWords = (HBA_INT64)(counter(t, s, 1609) >> 2);
    out.RxFrames = (HBA_INT64)counter(t, s, 1619);
    out.RxWords = (HBA_INT64)(counter(t, s, 1618) >> 2);
    out.ErrorFrames = (HBA_INT64)(counter(t, s, 1627) + counter(t, s, 1628) + counter(t, s, 1629));
    out.DumpedFrames = (HBA_INT64)(counter(t, s, 1614) + counter(t, s, 1624));
    uint64_t crc = 0;
    for (int32_t id : {1625, 1626, 1630, 1615, 1616, 1617})  // jabber, FCS, fragments: rx, tx
        crc += counter(t, s, id);
    out.InvalidCRCCount = (HBA_INT64)crc;
}

}  // namespace

HBA_STATUS qvtl_port_get_statistics(HBA_HANDLE handle, HBA_UINT32 port_index,
                                    HBA_PORTSTATISTICS *statistics)
{
    qvtl_snia_port_ref ref = qvtl_snia_port_at(handle, port_index);
    if (HBA_STATUS st = ref.check(statistics))
        return st;
    qvt_port_stats_t stats;
    memset(&stats, 0, sizeof stats);
    const qvtl_stats_t *layout = nullptr;  // the union's table; each side is chosen below
    if (qvtl_snia_failed(qvtl_port_get_stats(ref.fc, &layout, &stats),
                         "1. qvtl_port_get_stats status %d \n"))
        return HBA_STATUS_ERROR;
    if (ref.fc->ioc_type == QVT_IOC_TYPE_FC)
        fill_fc(stats, *statistics);
    else
        fill_fcoe(stats, *statistics);
    return HBA_STATUS_OK;
}

void qvtl_port_reset_statistics(HBA_HANDLE handle, HBA_UINT32 port_index)
{
    qvtl_snia_port_ref ref = qvtl_snia_port_at(handle, port_index);
    if (!ref.fc)
        return;
    qvtl_snia_failed(qvtl_port_reset_stats(ref.fc), "Statistics Reset Error %d \n");
}

HBA_STATUS qvtl_port_get_fc4_statistics(HBA_HANDLE, const HBA_WWN &port_wwn, HBA_UINT8 fc4_type,
                                        HBA_FC4STATISTICS *statistics)
{
    const HBA_UINT8 kScsiFcp = 8;
    if (fc4_type != kScsiFcp)
        return HBA_STATUS_ERROR_NOT_SUPPORTED;
    qvtl_snia_port_ref ref = qvtl_snia_port_by_wwn(port_wwn, HBA_STATUS_ERROR_ILLEGAL_INDEX);
    if (HBA_STATUS st = ref.check(statistics))
        return st;
    qvtl_t *fc = ref.fc;
    wwn_t rports[kSniaMaxRports];
    uint32_t count = 0;
    if (qvtl_snia_lport_rports(fc, fc->pwwn, rports, &count) != QVT_STATUS_OK)
        return HBA_STATUS_ERROR;

    HBA_FC4STATISTICS out;
    memset(&out, 0, sizeof out);
    const qvtl_stats_t &t = qvtl_qvt_itnim_iostats;
    for (uint32_t i = 0; i < count; i++) {
        qvt_itnim_iostats_t io;
        memset(&io, 0, sizeof io);
        const qvtl_stats_t *layout = nullptr;
        // A nexus whose counters cannot be read adds nothing.
        if (qvtl_itnim_get_iostats(fc, 0, qvtl_snia_wwn(port_wwn), rports[i], &layout, &io) !=
            QVT_STATUS_OK)
            continue;
        out.InputRequests += (HBA_INT64)counter_in(t, io.raw, sizeof io.raw, 10202);
        out.OutputRequests += (HBA_INT64)counter_in(t, io.raw, sizeof io.raw, 10203);
        out.ControlRequests += (HBA_INT64)counter_in(t, io.raw, sizeof io.raw, 10239);
    }
    uint64_t rx = 0, tx = 0;
    if (port_bytes(fc, &rx, &tx) != QVT_STATUS_OK)
        return HBA_STATUS_ERROR;
    const uint64_t kBytesPerMegabyte = 1000000;
    out.InputMegabytes = (HBA_INT64)(rx / kBytesPerMegabyte);
    out.OutputMegabytes = (HBA_INT64)(tx / kBytesPerMegabyte);
    *statistics = out;
    return HBA_STATUS_OK;
}
