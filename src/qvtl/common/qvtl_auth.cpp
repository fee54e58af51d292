// FC-SP authentication settings of an FC port.
#include "qvtl_auth.h"

#include <string.h>

#include "qvt_ids.h"
#include "qvt_ioctl.h"
#include "qvtl_config.h"
#include "qvtl_config_setters.h"
#include "qvtl_send.h"

// Reads and changes the authentication settings of an FC port through driver commands, and
// scrambles the shared secret into one code per character. Policy, algorithm, group and secret
// source share one path that sends the value and then records it in the configuration file. A new
// secret is sent together with its codes and only the codes are recorded; codes already recorded
// can be sent again without being rewritten.
uint32_t qvtl_auth_scramble(uint8_t ch)
{
    // 32-bit products that wrap before each reduction; only the first
    // squaring of a widened byte above 127 ever wraps.
    uint32_t x = (uint32_t)(int32_t)(int8_t)ch;
    uint32_t e = QVT_AUTH_SCRAMBLE_EXPONENT;
    uint32_t r = 1;
    while (e != 0) {
        // Square and multiply: x runs through the powers 1, 2, 4 and so on of the byte, and r
        // collects those whose bit is set in e. An exponent of 5, binary 101, would multiply in x
        // and x^4.
        if (e & 1)
            r = (r * x) % QVT_AUTH_SCRAMBLE_MODULUS;
        // The wrap yields the square of the signed value: byte 0xE9 widens to 0xFFFFFFE9, which is
        // -23, and squares to 529 before the reduction.
        x = (x * x) % QVT_AUTH_SCRAMBLE_MODULUS;
        e >>= 1;
    }
    return r;
}

qvt_status_t qvtl_auth_get_attr(qvtl_t *qvtl, qvt_auth_attr_t *attr)
{
    if (!qvtl || !attr)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_auth_attr_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    qvt_status_t st = qvtl_ioctl(qvtl, QVT_IOCMD_AUTH_GET_ATTR, &c.args, 0, 0, (int)sizeof c.rec);
    if (st != QVT_STATUS_OK)
        return st;
    *attr = c.rec.attr;
    return (qvt_status_t)c.rec.status;
}

qvt_status_t qvtl_auth_get_stats(qvtl_t *qvtl, const qvtl_stats_t **stats_desc,
                                 qvt_auth_stats_t *stats)
{
    if (!qvtl || !stats)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_auth_stats_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    qvt_status_t st = qvtl_ioctl(qvtl, QVT_IOCMD_AUTH_GET_STATS, &c.args, 0, 0, (int)sizeof c.rec);
    if (st != QVT_STATUS_OK)
        return st;
    *stats = c.rec.stats;
    // The descriptor table is optional; a caller that wants only the counters passes null.
    if (stats_desc)
        *stats_desc = &qvtl_qvt_auth_stats;
    return (qvt_status_t)c.rec.status;
}

qvt_status_t qvtl_auth_reset_stats(qvtl_t *qvtl)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_gen_t> c;
    return qvtl_send_for_ioc(qvtl, QVT_IOCMD_AUTH_RESET_STATS, c);
}

qvt_status_t qvtl_auth_reinit(qvtl_t *qvtl)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_gen_t> c;
    return qvtl_send_for_ioc(qvtl, QVT_IOCMD_AUTH_REINIT, c);
}

qvt_status_t qvtl_auth_set_policy(qvtl_t *qvtl, qvt_boolean_t mode)
{
    // Command, record field and recording function belong together; a setter copied for a new
    // setting must change all three, or the file and the driver would disagree.
    return qvtl_set_and_record(qvtl, QVT_IOCMD_AUTH_SET_POLICY, &qvt_ioctl_auth_policy_t::mode,
                               (uint32_t)mode, [&] { qvtl_config_auth_policy(qvtl, mode); });
}

qvt_status_t qvtl_auth_set_algo(qvtl_t *qvtl, qvt_auth_algo_t algo)
{
    return qvtl_set_and_record(qvtl, QVT_IOCMD_AUTH_SET_ALGO, &qvt_ioctl_auth_algo_t::algo,
                               (uint32_t)algo, [&] { qvtl_config_auth_algo(qvtl, algo); });
}

qvt_status_t qvtl_auth_set_group(qvtl_t *qvtl, qvt_auth_group_t group)
{
    return qvtl_set_and_record(qvtl, QVT_IOCMD_AUTH_SET_GROUP, &qvt_ioctl_auth_group_t::group,
                               (uint32_t)group, [&] { qvtl_config_auth_group(qvtl, group); });
}

qvt_status_t qvtl_auth_set_secretsource(qvtl_t *qvtl, qvt_auth_secretsource_t source)
{
    return qvtl_set_and_record(qvtl, QVT_IOCMD_AUTH_SET_SECRETSOURCE,
                               &qvt_ioctl_auth_secretsource_t::source, (uint32_t)source,
                               [&] { qvtl_config_auth_secretsource(qvtl, source); });
}

qvt_status_t qvtl_auth_set_secretstring(qvtl_t *qvtl, const char *secret)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    // Looking one character past the limit is enough to tell a secret that fits from one that does
    // not: 85 characters give 85, any longer secret gives 86 and is refused.
    size_t n = secret ? strnlen(secret, QVTL_AUTH_SECRET_MAX + 1) : 0;
    // Refused rather than cut: a cut secret would leave the file with a
    // different secret from the driver's.
    if (n > QVTL_AUTH_SECRET_MAX)
        return QVT_STATUS_EINVAL;
    // The codes recorded are the ones computed here, whatever the reply holds.
    uint32_t codes[QVTL_AUTH_SECRET_MAX] = {};
    for (size_t i = 0; i < n; i++)
        codes[i] = qvtl_auth_scramble((uint8_t)secret[i]);
    qvtl_cmd<qvt_ioctl_auth_secretstring_t> c;
    c.rec.len = (uint16_t)n;
    // The whole array is copied, so entries past the secret's length go out as zero.
    memcpy(c.rec.encrypt, codes, sizeof codes);
    // memcpy may not be given a null pointer even for zero bytes, and secret may be null when n is
    // 0.
    if (n)
        memcpy(c.rec.secret, secret, n);
    qvt_status_t st = qvtl_send_for_ioc(qvtl, QVT_IOCMD_AUTH_SET_SECRETSTRING, c);
    // Wiped on success and failure alike, before the file is touched. explicit_bzero is used
    // because a plain memset of a buffer not read again may be optimized away.
    explicit_bzero(&c, sizeof c);
    if (st == QVT_STATUS_OK)
        st = qvtl_config_persist([&] { qvtl_config_auth_secretstring(qvtl, codes, (int)n); });
    // Must follow the recording, whose lambda reads codes by reference.
    explicit_bzero(codes, sizeof codes);
    return st;
}

qvt_status_t qvtl_auth_set_encryptstring(qvtl_t *qvtl, const uint32_t *codes, uint16_t count)
{
    // The bound is checked before the copy below, which would otherwise run past the record's code
    // array.
    if (!qvtl || count > QVT_AUTH_SECRET_CODES || (count && !codes))
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_auth_secretstring_t> c;
    c.rec.len = count;
    if (count)
        memcpy(c.rec.encrypt, codes, count * sizeof codes[0]);
    qvt_status_t st = qvtl_send_for_ioc(qvtl, QVT_IOCMD_AUTH_SET_SECRETSTRING, c);
    explicit_bzero(&c, sizeof c);
    return st;
}
