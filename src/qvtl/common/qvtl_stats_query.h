#ifndef QVTL_STATS_QUERY_H
#define QVTL_STATS_QUERY_H

// The two commands of a driver counter block: its read, which hands out the
// block and the descriptor table of its rows, and its reset. Each caller
// names its command code and record at the call site; `send` fills the
// record's addressing fields and sends it (the object's own send form).

#include "qvt_ioctl.h"
#include "qvt_status.h"
#include "qvtl_send.h"
#include "qvtl_stats_nvpair.h"
#include "qvtl_types.h"

// Reads the counter block `block` of the zeroed record Rec, which `send(c)`
// addresses and sends. When it returns QVT_STATUS_OK the block is copied to
// *out and *stats_desc (when given) names `table`, the block's rows; both
// are untouched otherwise. QVT_STATUS_EINVAL without a handle or `out`
// (nothing sent), else what `send` returns.
template <class Rec, class Block, class Send>
qvt_status_t qvtl_stats_read(qvtl_t *qvtl, Block Rec::*block, const qvtl_stats_t &table,
                             const qvtl_stats_t **stats_desc, Block *out, Send send)
{
    qvt_status_t st = qvtl_query_member(qvtl, block, out, send);
    if (st == QVT_STATUS_OK && stats_desc)
        *stats_desc = &table;
    return st;
}

// Resets a counter block with the zeroed record Rec, which `send(c)`
// addresses and sends. QVT_STATUS_EINVAL without a handle (nothing sent),
// else what `send` returns.
template <class Rec, class Send>
qvt_status_t qvtl_stats_reset(qvtl_t *qvtl, Send send)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<Rec> c;
    return send(c);
}

#endif  // QVTL_STATS_QUERY_H
