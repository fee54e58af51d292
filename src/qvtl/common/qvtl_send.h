#ifndef QVTL_SEND_H
#define QVTL_SEND_H

// The forms every operation uses to send a command for a handle's own IOC.

#include "qvt_ioctl.h"
#include "qvtl_config.h"
#include "qvtl_types.h"

// Sends the record of `c` with `qvtd_num` set to the handle's instance.
// Returns the transport's status when it fails, else the driver's.
template <class T>
qvt_status_t qvtl_send_for_ioc(qvtl_t *qvtl, uint32_t code, qvtl_cmd<T> &c)
{
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    return qvtl_send(qvtl, code, c);
}

// The same for a record addressed to the logical port `pwwn` of virtual
// fabric `vf_id`.
template <class T>
qvt_status_t qvtl_send_for_lport(qvtl_t *qvtl, uint32_t code, uint16_t vf_id, wwn_t pwwn,
                                 qvtl_cmd<T> &c)
{
    c.rec.vf_id = vf_id;
    c.rec.pwwn = pwwn;
    return qvtl_send_for_ioc(qvtl, code, c);
}

// Sends the query record `Rec` and, when the driver answered OK, copies its
// `attr` into `*out` (when given; untouched otherwise).
template <class Rec, class Out>
qvt_status_t qvtl_query_attr(qvtl_t *qvtl, uint32_t code, Out *out)
{
    qvtl_cmd<Rec> c;
    qvt_status_t st = qvtl_send_for_ioc(qvtl, code, c);
    if (st == QVT_STATUS_OK && out)
        *out = c.rec.attr;
    return st;
}

// Reads the member `member` of the zeroed record Rec, which `send(c)`
// addresses and sends: copied to *out when it returns QVT_STATUS_OK,
// untouched otherwise. QVT_STATUS_EINVAL without a handle or `out` (nothing
// sent), else what `send` returns.
template <class Rec, class Member, class Send>
qvt_status_t qvtl_query_member(qvtl_t *qvtl, Member Rec::*member, Member *out, Send send)
{
    if (!qvtl || !out)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<Rec> c;
    qvt_status_t st = send(c);
    if (st == QVT_STATUS_OK)
        *out = c.rec.*member;
    return st;
}

// A command that carries the header only; QVT_STATUS_EINVAL without a handle.
inline qvt_status_t qvtl_send_header(qvtl_t *qvtl, uint32_t code)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_gen_t> c;
    return qvtl_send_for_ioc(qvtl, code, c);
}

// The driver first; `record` changes the store, in a transaction of its own,
// only once the driver accepted the command. Returns the driver's refusal, or
// what qvtl_config_persist returns.
template <class T, class Change>
qvt_status_t qvtl_send_and_record(qvtl_t *qvtl, uint32_t code, qvtl_cmd<T> &c, Change record)
{
    qvt_status_t st = qvtl_send_for_ioc(qvtl, code, c);
    return st != QVT_STATUS_OK ? st : qvtl_config_persist(record);
}

// Sets the field `field` of the zeroed record Rec to `value` and sends it
// with `code` for the handle's IOC, then records the change as
// qvtl_send_and_record does. QVT_STATUS_EINVAL without a handle.
template <class Rec, class Field, class Value, class Change>
qvt_status_t qvtl_set_and_record(qvtl_t *qvtl, uint32_t code, Field Rec::*field, Value value,
                                 Change record)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<Rec> c;
    c.rec.*field = value;
    return qvtl_send_and_record(qvtl, code, c, record);
}

// The same for a header-only command.
template <class Change>
qvt_status_t qvtl_switch_and_record(qvtl_t *qvtl, uint32_t code, Change record)
{
    qvtl_cmd<qvt_ioctl_gen_t> c;
    return qvtl_send_and_record(qvtl, code, c, record);
}

#endif
