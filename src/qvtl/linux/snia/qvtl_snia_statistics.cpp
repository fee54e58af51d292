// Port statistics: the driver's counter block of an FC function, or for an
// FCoE function its Ethernet counters folded into the SNIA record. Counters
// are found by id in the driver's descriptor tables, which hold the layout.
#include <stdio.h>

#include "qvtl_snia.h"

namespace {

// The 64-bit counter with `id` in a record that `table` describes; 0 when
// the table has no such counter inside the record.
uint64_t counter(const qvtl_stats_t &table, const qvt_port_stats_t &stats, int32_t id)
{
    for (int32_t i = 0; i < table.count; i++) {
        const qvtl_stats_desc_t &row = table.desc[i];
        if (row.id != id || row.type != QVTL_UINT64 || row.offset + 8 > sizeof stats.raw)
            continue;
        uint64_t v;
        memcpy(&v, stats.raw + row.offset, sizeof v);
        return v;
    }
    return 0;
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
    qvtl_port_t *port = qvtl_snia_port(handle, port_index);
    if (!port)
        return HBA_STATUS_ERROR_INVALID_HANDLE;
    qvtl_t *fc = qvtl_port_get_first_fcioc(port);
    if (!fc)
        return HBA_STATUS_ERROR_ILLEGAL_INDEX;
    if (!statistics)
        return HBA_STATUS_ERROR_ARG;
    qvt_port_stats_t stats;
    memset(&stats, 0, sizeof stats);
    const qvtl_stats_t *layout = nullptr;  // the union's table; each side is chosen below
    qvt_status_t st = qvtl_port_get_stats(fc, &layout, &stats);
    if (st != QVT_STATUS_OK) {
        fprintf(stderr, "1. qvtl_port_get_stats status %d \n", (int)st);
        return HBA_STATUS_ERROR;
    }
    if (fc->ioc_type == QVT_IOC_TYPE_FC)
        fill_fc(stats, *statistics);
    else
        fill_fcoe(stats, *statistics);
    return HBA_STATUS_OK;
}

void qvtl_port_reset_statistics(HBA_HANDLE handle, HBA_UINT32 port_index)
{
    qvtl_t *fc = qvtl_port_get_first_fcioc(qvtl_snia_port(handle, port_index));
    if (!fc)
        return;
    qvt_status_t st = qvtl_port_reset_stats(fc);
    if (st != QVT_STATUS_OK)
        fprintf(stderr, "Statistics Reset Error %d \n", (int)st);
}
