// debugfs, fc_host and ethtool service of the simulated drivers.
#include "sim_special_files.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/ethtool.h>
#include <net/if.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "qvt_flash_records.h"
#include "sim_codec.h"
#include "sim_flash.h"
#include "sim_journal_line.h"
#include "sim_store.h"
#include "sim_trace.h"
#include "sim_views.h"
#include "handlers/sim_scsi_devices.h"

namespace qvtsim {

namespace {

// Answers file writes and ethtool requests as the simulated drivers would, with the root's state
// document behind them. A path is first classified by is_special_file; a trace file is then filled
// at open, and a write is dispatched by the last component of its path to the register,
// virtual-port or SCSI code. Ethtool requests come in separately, find their function by interface
// name, and are journalled with their outcome. Requests that only look at the state run in
// read_state, those that may edit it in with_state, whose callback returns true to have the edit
// written back. Failures reach the caller as -1 with errno.
const char *const kDebugfs = "/sys/kernel/debug/";
const char *const kFcHost = "/sys/class/fc_host/host";

bool starts_with(const std::string &s, const std::string &p)
{
    return s.compare(0, p.size(), p) == 0;
}

// A path without a slash comes back whole, since npos + 1 wraps to 0.
std::string leaf(const std::string &path)
{
    return path.substr(path.rfind('/') + 1);
}

// The PCI address of a debugfs path ".../pci_dev:<pci>/<leaf>".
std::string debugfs_pci(const std::string &path)
{
    // Nine characters are skipped, the length of "/pci_dev:", so ".../pci_dev:0000:03:00.0/regrd"
    // gives "0000:03:00.0". An address with no slash after it gives an empty string, which
    // is_special_file takes as not special.
    size_t at = path.find("/pci_dev:");
    if (at == std::string::npos)
        return "";
    size_t from = at + 9, to = path.find('/', from);
    return to == std::string::npos ? "" : path.substr(from, to - from);
}

bool write_text(const std::string &path, const std::string &text)
{
    return write_file_atomic(path, text, 0644);
}

std::string read_text(const std::string &path)
{
    // The result of read_file is ignored: a file that cannot be opened reads as empty text, which
    // atoi in serve_vport turns into 0.
    std::string s;
    read_file(path, s);
    return s;
}

ssize_t fail(int err)
{
    errno = err;
    return -1;
}

// A trace file gets its ring afresh at each open; the header's ticks count
// the reads, and a driver trace switched off reads as stopped.
void fill_trace(Instance &inst, const std::string &path, int fd, TraceFile kind)
{
    uint32_t reads = 0;
    bool ethernet = false, stopped = false;
    // Reading is enough here, as the read counter lives in the shared area and not in the
    // document. When no function has this address the defaults stay, and the ring is made for 0
    // reads, not Ethernet and not stopped.
    inst.store.read_state([&](const Json::Value &state) {
        int fn = StateView(state, &inst.store.index()).find_by_pci(debugfs_pci(path));
        if (fn < 0)
            return;
        FunctionView f = StateView(state).function((size_t)fn);
        // The tick is the base kept in the state plus the shared count, which already includes
        // this open, cut to 32 bits.
        reads = (uint32_t)(f.counter_base(Counter::trace_reads) +
                           inst.store.shared().count_read((size_t)fn, Counter::trace_reads));
        ethernet = f.is_rzn();
        stopped = !f.flag("drv_trace");
    });
    std::string ring = trace_ring(kind, ethernet, reads, stopped);
    // pwrite leaves the descriptor's offset alone, so the opener's first read starts at the top of
    // the new ring. If the file cannot be truncated, its old contents stay.
    if (ftruncate(fd, 0) == 0)
        (void)!pwrite(fd, ring.data(), ring.size(), 0);
}

// "off:nwords" to regrd: the words follow in the same file; "off:word" to
// regwr sets a register.
ssize_t serve_register(Instance &inst, const std::string &path, int fd, const char *text,
                       size_t len)
{
    std::string t(text, len);
    unsigned off = 0, val = 0;
    // Both numbers are hexadecimal, the word count too: "1000:10" to regrd asks for 16 words, from
    // 0x1000 up to 0x103c.
    if (sscanf(t.c_str(), "%x:%x", &off, &val) != 2)
        return fail(EINVAL);
    bool read = leaf(path) == "regrd";
    // Bounds the reply to 4096 words, 16 KiB, before the loop below builds it.
    if (read && val > 4096)
        return fail(EINVAL);
    std::vector<uint32_t> words;
    bool found = false;
    if (read) {
        inst.store.read_state([&](const Json::Value &state) {
            int fn = StateView(state, &inst.store.index()).find_by_pci(debugfs_pci(path));
            if (fn < 0)
                return;
            found = true;
            // Registers are 4 bytes apart, so the offset advances by 4 for each word.
            for (unsigned i = 0; i < val; i++)
                words.push_back(StateView(state).function((size_t)fn).reg(off + 4 * i));
        });
    } else {
        inst.store.with_state([&](Json::Value &state) {
            int fn = StateView(state, &inst.store.index()).find_by_pci(debugfs_pci(path));
            if (fn < 0)
                return false;
            found = true;
            StateEdit(state).function((size_t)fn).set_reg(off, val);
            return true;
        });
    }
    // Also reached when the state could not be read, because the callback then never ran.
    if (!found)
        return fail(ENODEV);
    // The file is rewritten as the request text with the raw words, in host byte order, straight
    // after it. For "1000:4" the text fills bytes 0 to 5 and the four words bytes 6 to 21.
    if (ftruncate(fd, 0) != 0 || pwrite(fd, text, len, 0) != (ssize_t)len)
        return -1;
    if (read && !words.empty() &&
        pwrite(fd, words.data(), words.size() * 4, (off_t)len) != (ssize_t)(words.size() * 4))
        return -1;
    // pwrite did not move the offset; placing it after the text lets the caller's next read on
    // this descriptor return the words at once.
    lseek(fd, (off_t)len, SEEK_SET);
    return (ssize_t)len;
}

// "pppppppppppppppp:nnnnnnnnnnnnnnnn" to vport_create or vport_delete.
ssize_t serve_vport(Instance &inst, const std::string &path, const char *text, size_t len)
{
    // The path must start with kFcHost, as is_special_file checked, because the host number is
    // parsed right behind that prefix.
    int host = -1;
    if (sscanf(path.c_str() + strlen(kFcHost), "%d", &host) != 1)
        return fail(EINVAL);
    std::string t(text, len);
    while (!t.empty() && (t.back() == '\n' || t.back() == ' '))
        t.pop_back();
    // 33 is 16 digits, the colon and 16 digits. Upper-case digits and a "0x" prefix are refused.
    if (t.size() != 33 || t[16] != ':' ||
        t.find_first_not_of("0123456789abcdef:") != std::string::npos)
        return fail(EINVAL);
    std::string pw = t.substr(0, 16), nw = t.substr(17);
    std::string hostdir = inst.root + kFcHost + std::to_string(host);
    bool create = leaf(path) == "vport_create";
    int err = 0;
    inst.store.with_state([&](Json::Value &state) {
        int index = StateView(state, &inst.store.index()).find_by_host(host);
        if (index < 0) {
            err = ENODEV;
            return false;
        }
        FunctionEdit fn = StateEdit(state).function((size_t)index);
        // Negative when the function has no port of this name: create needs that, delete refuses
        // it.
        int number = fn.vport_number(pw);
        auto dir_of = [&](unsigned n) {
            return inst.root + "/sys/class/fc_vports/vport-" + std::to_string(host) + ":0-" +
                   std::to_string(n);
        };
        if (create) {
            // A limit file that is missing counts as 0, so creation then ends in ENOSPC.
            unsigned max = (unsigned)atoi(read_text(hostdir + "/max_npiv_vports").c_str());
            if (number >= 0) {
                err = EEXIST;
                return false;
            }
            if (fn.vport_count() >= max) {
                err = ENOSPC;
                return false;
            }
            // The port is added to the state first because its number names the directory.
            std::string dir = dir_of(fn.add_vport(pw, nw));
            if (!make_dirs(dir) || !write_text(dir + "/port_name", "0x" + pw + "\n") ||
                !write_text(dir + "/node_name", "0x" + nw + "\n") ||
                !write_text(dir + "/symbolic_name", "")) {
                err = EIO;
                fn.remove_vport(pw);
                return true;  // no port; its number stays used
            }
        } else {
            if (number < 0) {
                err = ENOENT;
                return false;
            }
            // The files go first, since rmdir removes only an empty directory.
            std::string dir = dir_of((unsigned)number);
            for (const char *f : {"/port_name", "/node_name", "/symbolic_name"})
                unlink((dir + f).c_str());
            rmdir(dir.c_str());
            fn.remove_vport(pw);
        }
        // Written while the exclusive lock is still held, so that concurrent creates and deletes
        // cannot leave an older count in the file.
        write_text(hostdir + "/npiv_vports_inuse", std::to_string(fn.vport_count()) + "\n");
        return true;
    });
    // Success reports the full length, including trailing newlines or spaces that were stripped
    // before parsing.
    return err ? fail(err) : (ssize_t)len;
}

}  // namespace

// Takes paths as the program sees them, without the simulator's root in front. A debugfs path
// needs both a PCI address and a known last component.
bool is_special_file(const std::string &path)
{
    if (starts_with(path, kDebugfs) && !debugfs_pci(path).empty()) {
        std::string l = leaf(path);
        return l == "drvtrc" || l == "fwtrc" || l == "fwsave" || l == "regrd" || l == "regwr";
    }
    if (starts_with(path, kFcHost)) {
        std::string l = leaf(path);
        return l == "vport_create" || l == "vport_delete";
    }
    return is_scsi_sysfs_file(path);
}

// Looks only at the last component, so the caller must already know that the path is a special
// one.
void special_file_opened(Instance &inst, const std::string &path, int fd)
{
    TraceFile kind;
    if (trace_file_of(leaf(path), kind))
        fill_trace(inst, path, fd, kind);
}

namespace {

ssize_t serve_special_write(Instance &inst, const std::string &path, int fd, const void *buf,
                            size_t len)
{
    std::string l = leaf(path);
    const char *text = static_cast<const char *>(buf);
    if (l == "regrd" || l == "regwr")
        return serve_register(inst, path, fd, text, len);
    if (l == "vport_create" || l == "vport_delete")
        return serve_vport(inst, path, text, len);
    if (is_scsi_sysfs_file(path))
        return scsi_sysfs_write(inst, path, text, len);
    // What is left, such as a write to a trace file, goes to the real file unchanged.
    return ::write(fd, buf, len);
}

// One ethtool request, journalled like a driver command; its payload is the
// request's fixed part (for EEPROM requests cmd, magic, offset, len).
void journal(Instance &inst, const Json::Value &state, const char *ifname, uint32_t cmd,
             const std::string &detail, int err)
{
    // Must run inside a store callback, because the journal's size limit is taken from the state
    // that callback sees.
    if (!member(member(state, "control"), "journal").asBool())
        return;
    JournalLine line;
    line.num("pid", current_pid())
        .str("node", std::string("ethtool:") + ifname)
        .str("transport", "ethtool")
        .num("request", cmd)
        .num("code", cmd)
        .str("payload", inst.store.journal_payload(state) ? detail : std::string())
        .num("status", 0)
        .num("errno", err);
    inst.store.journal(line.finish());
}

// The EEPROM magic of a function: its PCI vendor and device ids.
uint32_t eeprom_magic(const FunctionView &fn)
{
    // Vendor 0x1234 with device 0x5678 gives 0x56781234.
    return fn.uint("vendor_id") | (fn.uint("device_id") << 16);
}

int eeprom_read(Instance &inst, const FunctionView &fn, struct ethtool_eeprom *req,
                std::string &detail)
{
    // Checked before detail is filled, so a request with the wrong magic is journalled with an
    // empty payload.
    if (req->magic != eeprom_magic(fn))
        return EINVAL;
    detail = to_hex(req, sizeof *req);
    // The offset selects the partition, and the length may not exceed that partition's size.
    const FlashPart *part = flash_part_at(req->offset);
    if (!part || req->len > part->size)
        return EINVAL;
    // The caller's buffer must have room for req->len bytes behind the header. An empty result
    // leaves that buffer untouched.
    std::vector<uint8_t> data = flash_read(inst.root, fn.adapter_index(), *part, req->len);
    if (!data.empty())
        memcpy(req->data, data.data(), data.size());
    return 0;
}

// A write carries its length in front, 4 bytes before the partition.
int eeprom_write(Instance &inst, const FunctionView &fn, struct ethtool_eeprom *req,
                 std::string &detail)
{
    if (req->magic != eeprom_magic(fn))
        return EINVAL;
    detail = to_hex(req, sizeof *req);
    // Must come before the length bytes are read from data[0] to data[3].
    if (req->len < 4)
        return EINVAL;
    // The request's offset points at the length prefix, so 0xfffc means the partition at 0x10000.
    // Offset 0 has no room in front of it and is used as it is.
    const FlashPart *part = flash_part_at(req->offset == 0 ? 0 : req->offset + 4);
    // The prefix is little-endian: bytes 00 02 00 00 mean 512, and the request must then be 516
    // bytes long. Both lengths have to agree before anything is written.
    uint32_t len =
        req->data[0] | (req->data[1] << 8) | (req->data[2] << 16) | ((uint32_t)req->data[3] << 24);
    if (!part || len != req->len - 4 || len > part->size)
        return EINVAL;
    return flash_write(inst.root, fn.adapter_index(), *part, req->data + 4, len) ? 0 : EIO;
}

int flashdev(Instance &inst, StateEdit state, size_t fn_index, struct ethtool_flash *req,
             std::string &detail)
{
    // The name may fill the whole array without a terminating zero, hence the bounded length.
    std::string name(req->data, strnlen(req->data, sizeof req->data));
    detail = to_hex(req, sizeof *req);
    // Refusing a slash keeps the name to a direct entry of the firmware directory.
    if (name.empty() || name.find('/') != std::string::npos || req->region != 2)
        return EINVAL;
    std::string path = inst.root + "/lib/firmware/" + name;
    struct stat st;
    // lstat does not follow links, so a symbolic link is no regular file here and gives ENOENT
    // like a missing one.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return ENOENT;
    std::string image;
    if (!read_file(path, image))
        return EIO;
    // The qualified call picks the read-only view's function(), which StateEdit's own function()
    // would otherwise hide.
    unsigned adapter = state.StateView::function(fn_index).adapter_index();
    state.adapter(adapter).set_last_fw_file(name, (unsigned)(st.st_mode & 07777));
    const FlashPart *part = flash_part(QVT_FLASH_PART_FWIMG, 0);
    if (!part || image.size() > part->size)
        return EFBIG;
    if (!flash_write(inst.root, adapter, *part, reinterpret_cast<const uint8_t *>(image.data()),
                     image.size()))
        return EIO;
    return 0;
}

}  // namespace

namespace {

int ethtool_request(Instance &inst, void *arg)
{
    struct ifreq *ifr = static_cast<struct ifreq *>(arg);
    if (!ifr || !ifr->ifr_data) {
        errno = EFAULT;
        return -1;
    }
    // One byte more than IFNAMSIZ keeps the name terminated even when the request fills the whole
    // field.
    char ifname[IFNAMSIZ + 1] = {0};
    memcpy(ifname, ifr->ifr_name, IFNAMSIZ);
    uint32_t cmd;
    // Ethtool requests start with their 32-bit command, so it can be read before the request's
    // type is known.
    memcpy(&cmd, ifr->ifr_data, sizeof cmd);
    int err = 0;
    // Reads share the lock; writes take it alone.
    auto body = [&](const Json::Value &state, Json::Value *edit) {
        std::string detail;
        StateView view(state, &inst.store.index());
        int fn = view.find_by_eth_name(ifname);
        // The key uses the decimal command: ETHTOOL_GEEPROM, 0x0b, is looked up as "ethtool-11".
        std::string key = "ethtool-" + std::to_string(cmd);
        const Json::Value &forced = member(member(member(state, "control"), "force"), key.c_str());
        // An unknown interface wins over a forced error, and a forced error keeps the request's
        // handler from running.
        if (fn < 0)
            err = ENODEV;
        else if (forced["errno"].asInt() > 0)
            err = forced["errno"].asInt();
        else if (cmd == ETHTOOL_GEEPROM)
            err = eeprom_read(inst, view.function((size_t)fn),
                              reinterpret_cast<struct ethtool_eeprom *>(ifr->ifr_data), detail);
        else if (cmd == ETHTOOL_SEEPROM)
            err = eeprom_write(inst, view.function((size_t)fn),
                               reinterpret_cast<struct ethtool_eeprom *>(ifr->ifr_data), detail);
        else if (cmd == ETHTOOL_FLASHDEV && edit)
            err = flashdev(inst, StateEdit(*edit), (size_t)fn,
                           reinterpret_cast<struct ethtool_flash *>(ifr->ifr_data), detail);
        else
            err = EOPNOTSUPP;
        // Failed requests are journalled too, with the errno the caller will get.
        journal(inst, state, ifname, cmd, detail, err);
        return err == 0 && cmd == ETHTOOL_FLASHDEV;
    };
    bool ok = cmd == ETHTOOL_GEEPROM
                  ? inst.store.read_state([&](const Json::Value &s) { body(s, nullptr); })
                  : inst.store.with_state([&](Json::Value &s) { return body(s, &s); });
    // The store failed without the request itself reporting an error, for example when the state
    // could not be read or saved.
    if (!ok && err == 0)
        err = EIO;
    if (err) {
        errno = err;
        return -1;
    }
    return 0;
}

}  // namespace

// Nothing thrown by the state's JSON crosses into the library.
int ethtool_ioctl(Instance &inst, void *arg)
{
    // By the time an exception arrives here the store has released its lock, and after a failed
    // change it reads the document again at its next use.
    try {
        return ethtool_request(inst, arg);
    } catch (...) {
        errno = EIO;
        return -1;
    }
}

ssize_t special_file_write(Instance &inst, const std::string &path, int fd, const void *buf,
                           size_t len)
{
    try {
        return serve_special_write(inst, path, fd, buf, len);
    } catch (...) {
        errno = EIO;
        return -1;
    }
}

}  // namespace qvtsim
