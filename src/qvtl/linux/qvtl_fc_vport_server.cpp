// NPIV virtual ports through the FC transport's sysfs files.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qvt_debugfs_records.h"
#include "qvtl_platform.h"
#include "qvtl_special_servers.h"

namespace {

// Creates and deletes NPIV virtual ports by writing "port name:node name" in hex to the
// vport_create or vport_delete file of the handle's FC host. qvtl_fc_vport copies the record out
// of the argument buffer, picks the operation by command code and leaves the outcome in the
// generic status. Creation first compares the host's in-use count with its maximum. If the request
// carries a symbolic name, it then looks up the new port under fc_vports by port name and writes
// the symbolic name there.
const char *kSysClass = "/sys/class";
// Virtual-port numbers searched for a new port beyond those in use.
const int kVportSearchLimit = 4096;

// The eight bytes of a WWN in memory order, two lower-case hex digits each.
void wwn_hex(wwn_t wwn, char out[17])
{
    uint8_t b[8];
    memcpy(b, &wwn, sizeof b);
    // Printing byte by byte keeps the result independent of the host's byte order; 16 digits and
    // the terminator fill `out` exactly.
    snprintf(out, 17, "%02x%02x%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2], b[3], b[4], b[5], b[6],
             b[7]);
}

// Writes `text` to a sysfs file opened write-only.
qvt_status_t write_file(const char *path, const char *text)
{
    int fd = qvtl_pf_open(path, O_WRONLY);
    if (fd < 0)
        return QVT_STATUS_EFOPEN;
    size_t len = strlen(text);
    ssize_t n = qvtl_pf_write(fd, text, len);
    qvtl_pf_close(fd);
    // A short count fails like -1 does: the attribute must take the whole text in one write.
    return n == (ssize_t)len ? QVT_STATUS_OK : QVT_STATUS_FAILED;
}

// Reads a decimal number from a sysfs file of the host.
qvt_status_t read_number(uint32_t host, const char *leaf, long *value)
{
    char path[256];
    snprintf(path, sizeof path, "%s/fc_host/host%u/%s", kSysClass, host, leaf);
    int fd = qvtl_pf_open(path, O_RDONLY);
    if (fd < 0)
        return QVT_STATUS_EFOPEN;
    // Zeroed and one byte longer than the read, so strtol finds a terminator; it stops at the
    // newline, "128\n" giving 128.
    char buf[32] = {0};
    ssize_t n = qvtl_pf_read(fd, buf, sizeof buf - 1);
    qvtl_pf_close(fd);
    if (n < 0)
        return QVT_STATUS_FAILED;
    *value = strtol(buf, nullptr, 10);
    return QVT_STATUS_OK;
}

qvt_status_t vport_delete(qvtl_t *qvtl, const qvt_ioctl_vport_t &rec)
{
    char pw[17], nw[17], text[40], path[256];
    wwn_hex(rec.vpwwn, pw);
    // A zero node name in the record means the handle's own node name.
    wwn_hex(rec.vnwwn ? rec.vnwwn : qvtl->nwwn, nw);
    snprintf(text, sizeof text, "%s:%s", pw, nw);
    snprintf(path, sizeof path, "%s/fc_host/host%u/vport_delete", kSysClass, qvtl->host);
    return write_file(path, text);
}

// The number of the virtual port of the host whose port name is `want`.
qvt_status_t find_vport(uint32_t host, const char *want, int *found)
{
    long inuse = 0;
    qvt_status_t st = read_number(host, "npiv_vports_inuse", &inuse);
    if (st != QVT_STATUS_OK)
        return st;
    // Counts the ports that exist, so the search ends once all in use were seen. With 2 in use at
    // numbers 0 and 5, numbers 1 to 4 are skipped as gaps and 5 is the last one opened.
    long examined = 0;
    for (int n = 0; n < kVportSearchLimit && examined < inuse; n++) {
        char path[256];
        snprintf(path, sizeof path, "%s/fc_vports/vport-%u:0-%d/port_name", kSysClass, host, n);
        int fd = qvtl_pf_open(path, O_RDONLY);
        if (fd < 0) {
            if (errno == ENOENT)
                continue;
            return QVT_STATUS_FAILED;
        }
        // 18 characters are "0x" and 16 digits; the newline after them stays unread, so strcmp can
        // match exactly.
        char name[19] = {0};
        ssize_t got = qvtl_pf_read(fd, name, 18);
        qvtl_pf_close(fd);
        if (got < 0)
            return QVT_STATUS_FAILED;
        if (strcmp(name, want) == 0) {
            *found = n;
            return QVT_STATUS_OK;
        }
        examined++;
    }
    return QVT_STATUS_FAILED;
}

qvt_status_t vport_create(qvtl_t *qvtl, const qvt_ioctl_vport_create_t &rec)
{
    long inuse = 0, max = 0;
    qvt_status_t st = read_number(qvtl->host, "npiv_vports_inuse", &inuse);
    if (st == QVT_STATUS_OK)
        st = read_number(qvtl->host, "max_npiv_vports", &max);
    if (st != QVT_STATUS_OK)
        return st;
    // Checked before the write so that a full host gets its own status instead of a general write
    // failure.
    if (inuse == max)
        return QVT_STATUS_VPORT_MAX;
    const qvt_lport_cfg_t &cfg = rec.port_cfg;
    char pw[17], nw[17], text[40], path[256];
    wwn_hex(cfg.pwwn, pw);
    wwn_hex(cfg.nwwn ? cfg.nwwn : qvtl->nwwn, nw);
    snprintf(text, sizeof text, "%s:%s", pw, nw);
    snprintf(path, sizeof path, "%s/fc_host/host%u/vport_create", kSysClass, qvtl->host);
    st = write_file(path, text);
    // The name may fill its field without a terminator, so the copy has one byte more.
    char sym[sizeof cfg.sym_name + 1];
    memcpy(sym, cfg.sym_name, sizeof cfg.sym_name);
    sym[sizeof cfg.sym_name] = '\0';
    if (st != QVT_STATUS_OK || sym[0] == '\0')
        return st;
    char want[19];
    snprintf(want, sizeof want, "0x%s", pw);
    int n = 0;
    // The port already exists here; an error from now on concerns only its symbolic name.
    st = find_vport(qvtl->host, want, &n);
    if (st != QVT_STATUS_OK)
        return st;
    snprintf(path, sizeof path, "%s/fc_vports/vport-%u:0-%d/symbolic_name", kSysClass, qvtl->host,
             n);
    return write_file(path, sym);
}

}  // namespace

void qvtl_fc_vport(qvtl_t *qvtl, uint32_t cmd, qvtl_args_t *args, int, int)
{
    qvt_status_t st;
    if (cmd == QVT_IOCMD_VPORT_DELETE) {
        qvt_ioctl_vport_t rec;
        memcpy(&rec, args, sizeof rec);
        st = vport_delete(qvtl, rec);
    } else if (cmd == QVT_IOCMD_VPORT_CREATE) {
        qvt_ioctl_vport_create_t rec;
        memcpy(&rec, args, sizeof rec);
        st = vport_create(qvtl, rec);
    } else {
        st = QVT_STATUS_CMD_NOTSUPP;
    }
    // The function returns nothing, so this field is the only way the result reaches the caller,
    // an unsupported command included.
    args->gen.status = st;
}
