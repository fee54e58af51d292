#ifndef QVT_IOCTL_H
#define QVT_IOCTL_H

// Driver commands: the form of a command code, the header every payload
// record begins with, the argument buffer, and the single entry point that
// sends a command for an IOC.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "qvt_status.h"

// A command code has the form of a Linux _IOWR request: direction 3 in bits
// 31-30, the payload record's size in bits 29-16, the driver module's type
// byte in bits 15-8 and the command number in bits 7-0.
#define QVT_IOCMD(size, type, nr)                                                                  \
    ((uint32_t)(0xC0000000u | ((uint32_t)(size) << 16) | ((uint32_t)(type) << 8) | (uint32_t)(nr)))
#define QVT_IOCMD_SIZE(code) (((uint32_t)(code) >> 16) & 0x3FFFu)
#define QVT_IOCMD_TYPE(code) (((uint32_t)(code) >> 8) & 0xFFu)
#define QVT_IOCMD_NR(code) ((uint32_t)(code)&0xFFu)

// Type bytes (driver modules).
#define QVT_IOC_TYPE_COMMON 0x43
#define QVT_IOC_TYPE_IOCFC 0xB0
#define QVT_IOC_TYPE_ETH_DRIVER 0x44  // every code on the Ethernet driver's device

// Size of the argument buffer: every command exchanges at most this much.
#define QVTL_ARGS_SIZE 4116

// Common header of every payload record.
typedef struct qvt_ioctl_gen_s {
    uint32_t status;    // qvt_status_t written by the driver
    uint16_t qvtd_num;  // driver instance of the IOC
    uint16_t rsvd;      // vf_id in records addressed to a virtual fabric
} qvt_ioctl_gen_t;
static_assert(sizeof(qvt_ioctl_gen_t) == 8, "command header is 8 bytes");
static_assert(offsetof(qvt_ioctl_gen_t, status) == 0, "");
static_assert(offsetof(qvt_ioctl_gen_t, qvtd_num) == 4, "");
static_assert(offsetof(qvt_ioctl_gen_t, rsvd) == 6, "");

// The argument buffer: 4116 bytes with the header in front. Records with
// 64-bit fields need 8-byte alignment, which a 4116-byte type cannot carry;
// build them in a qvtl_cmd<T> (below), whose `args` is this buffer.
typedef union qvtl_ioctl_u {
    qvt_ioctl_gen_t gen;
    uint32_t words[QVTL_ARGS_SIZE / 4];
    uint8_t buf[QVTL_ARGS_SIZE];
} qvtl_ioctl_t;
typedef qvtl_ioctl_t qvtl_args_t;
static_assert(sizeof(qvtl_args_t) == QVTL_ARGS_SIZE, "argument buffer is 4116 bytes");

// A zeroed command buffer holding the payload record T in front of the
// argument buffer, aligned for T.
template <class T>
struct qvtl_cmd {
    static_assert(sizeof(T) <= QVTL_ARGS_SIZE, "record exceeds the argument buffer");
    union {
        T rec;
        qvtl_args_t args;
    };
    qvtl_cmd() { std::memset(static_cast<void *>(this), 0, sizeof *this); }
};

struct qvtl_s;

// Sends one driver command for the IOC `qvtl`: `cmd` is the full command code,
// `qvtl_args` the payload (read and written), `size` the bytes exchanged on
// the FC bsg path (0: 4116); `qvt_len` and `rzn_len` are passed along unused.
// Returns the transport's status: QVT_STATUS_OK when the command reached the
// driver and returned (the driver's verdict is then in the payload's status
// word), else why it did not.
qvt_status_t qvtl_ioctl(struct qvtl_s *qvtl, uint32_t cmd, qvtl_args_t *qvtl_args, int qvt_len,
                        int rzn_len, int size);

// Copies `len` bytes of `buf` into a payload, sends it with `size` = `len`
// and copies `len` bytes back whatever the result (len <= 4116). Returns the
// transport's status.
qvt_status_t qvtl_ioctl_nomask(struct qvtl_s *qvtl, uint32_t cmd, void *buf, int len);

// An ioctl with the code unchanged on the IOC's IP-over-FC descriptor.
qvt_status_t qvtl_ioctl_ipfc(struct qvtl_s *qvtl, uint32_t cmd, qvtl_args_t *qvtl_args, int qvt_len,
                             int rzn_len, int size);

// Sends the record of `c` and returns the transport's status when it is not
// OK, else the status word the driver wrote: the common form of every
// driver-command operation.
template <class T>
qvt_status_t qvtl_send(struct qvtl_s *qvtl, uint32_t code, qvtl_cmd<T> &c)
{
    qvt_status_t st = qvtl_ioctl(qvtl, code, &c.args, 0, 0, (int)sizeof(T));
    return st != QVT_STATUS_OK ? st : (qvt_status_t)c.args.gen.status;
}

#endif  // QVT_IOCTL_H
