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
#include "sim_adapter_state.h"
#include "sim_store.h"

namespace qvtsim {

namespace {

const char *const kDebugfs = "/sys/kernel/debug/";
const char *const kFcHost = "/sys/class/fc_host/host";

bool starts_with(const std::string &s, const std::string &p)
{
    return s.compare(0, p.size(), p) == 0;
}

std::string leaf(const std::string &path)
{
    return path.substr(path.rfind('/') + 1);
}

// The PCI address of a debugfs path ".../pci_dev:<pci>/<leaf>".
std::string debugfs_pci(const std::string &path)
{
    size_t at = path.find("/pci_dev:");
    if (at == std::string::npos)
        return "";
    size_t from = at + 9, to = path.find('/', from);
    return to == std::string::npos ? "" : path.substr(from, to - from);
}

Json::Value *function_by(Json::Value &state, const char *key, const std::string &value)
{
    for (Json::Value &fn : state["functions"])
        if (fn[key].asString() == value)
            return &fn;
    return nullptr;
}

bool write_text(const std::string &path, const std::string &text)
{
    return write_file_atomic(path, text, 0644);
}

std::string read_text(const std::string &path)
{
    std::string s;
    read_file(path, s);
    return s;
}

ssize_t fail(int err)
{
    errno = err;
    return -1;
}

// Trace contents: 16-byte records whose data word counts the reads.
void fill_trace(Instance &inst, const std::string &path, int fd)
{
    uint32_t seq = 0;
    inst.store.with_state([&](Json::Value &state) {
        Json::Value *fn = function_by(state, "pci", debugfs_pci(path));
        if (!fn)
            return false;
        seq = (*fn)["trace_reads"].asUInt() + 1;
        (*fn)["trace_reads"] = seq;
        return true;
    });
    std::vector<uint8_t> trace(64 * 16);
    for (size_t r = 0; r < 64; r++) {
        uint32_t words[4] = {0x51560000u | (uint32_t)r, (uint32_t)(r * 10), seq,
                             0xC0DE0000u + (uint32_t)r};
        memcpy(&trace[r * 16], words, 16);
    }
    if (ftruncate(fd, 0) == 0)
        (void)!pwrite(fd, trace.data(), trace.size(), 0);
}

// "off:nwords" to regrd: the words follow in the same file; "off:word" to
// regwr sets a register.
ssize_t serve_register(Instance &inst, const std::string &path, int fd, const char *text,
                       size_t len)
{
    std::string t(text, len);
    unsigned off = 0, val = 0;
    if (sscanf(t.c_str(), "%x:%x", &off, &val) != 2)
        return fail(EINVAL);
    bool read = leaf(path) == "regrd";
    if (read && val > 4096)
        return fail(EINVAL);
    std::vector<uint32_t> words;
    bool found = false;
    inst.store.with_state([&](Json::Value &state) {
        Json::Value *fn = function_by(state, "pci", debugfs_pci(path));
        if (!fn)
            return false;
        found = true;
        Json::Value &regs = (*fn)["regs"];
        char key[16];
        if (!read) {
            snprintf(key, sizeof key, "%x", off);
            regs[key] = val;
            return true;
        }
        for (unsigned i = 0; i < val; i++) {
            snprintf(key, sizeof key, "%x", off + 4 * i);
            words.push_back(regs.isMember(key) ? regs[key].asUInt() : 0xA5000000u | (off + 4 * i));
        }
        return false;
    });
    if (!found)
        return fail(ENODEV);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, text, len, 0) != (ssize_t)len)
        return -1;
    if (read && !words.empty() &&
        pwrite(fd, words.data(), words.size() * 4, (off_t)len) != (ssize_t)(words.size() * 4))
        return -1;
    lseek(fd, (off_t)len, SEEK_SET);
    return (ssize_t)len;
}

// "pppppppppppppppp:nnnnnnnnnnnnnnnn" to vport_create or vport_delete.
ssize_t serve_vport(Instance &inst, const std::string &path, const char *text, size_t len)
{
    int host = -1;
    if (sscanf(path.c_str() + strlen(kFcHost), "%d", &host) != 1)
        return fail(EINVAL);
    std::string t(text, len);
    while (!t.empty() && (t.back() == '\n' || t.back() == ' '))
        t.pop_back();
    if (t.size() != 33 || t[16] != ':' ||
        t.find_first_not_of("0123456789abcdef:") != std::string::npos)
        return fail(EINVAL);
    std::string pw = t.substr(0, 16), nw = t.substr(17);
    std::string hostdir = inst.root + kFcHost + std::to_string(host);
    bool create = leaf(path) == "vport_create";
    int err = 0;
    inst.store.with_state([&](Json::Value &state) {
        Json::Value *fn = nullptr;
        for (Json::Value &f : state["functions"])
            if (f["driver"].asString() == "qvt" && f["host"].asInt() == host)
                fn = &f;
        if (!fn) {
            err = ENODEV;
            return false;
        }
        Json::Value &vports = (*fn)["vports"];
        if (!vports.isArray())
            vports = Json::Value(Json::arrayValue);
        Json::ArrayIndex found = vports.size();
        for (Json::ArrayIndex i = 0; i < vports.size(); i++)
            if (vports[i]["pwwn"].asString() == pw)
                found = i;
        if (create) {
            unsigned max = (unsigned)atoi(read_text(hostdir + "/max_npiv_vports").c_str());
            if (found != vports.size()) {
                err = EEXIST;
                return false;
            }
            if (vports.size() >= max) {
                err = ENOSPC;
                return false;
            }
            unsigned n = (*fn)["next_vport"].asUInt();
            (*fn)["next_vport"] = n + 1;
            std::string dir = inst.root + "/sys/class/fc_vports/vport-" + std::to_string(host) +
                              ":0-" + std::to_string(n);
            if (!make_dirs(dir) || !write_text(dir + "/port_name", "0x" + pw + "\n") ||
                !write_text(dir + "/node_name", "0x" + nw + "\n") ||
                !write_text(dir + "/symbolic_name", "")) {
                err = EIO;
                return false;
            }
            Json::Value v;
            v["pwwn"] = pw;
            v["nwwn"] = nw;
            v["number"] = n;
            vports.append(v);
        } else {
            if (found == vports.size()) {
                err = ENOENT;
                return false;
            }
            std::string dir = inst.root + "/sys/class/fc_vports/vport-" + std::to_string(host) +
                              ":0-" + vports[found]["number"].asString();
            for (const char *f : {"/port_name", "/node_name", "/symbolic_name"})
                unlink((dir + f).c_str());
            rmdir(dir.c_str());
            Json::Value removed;
            vports.removeIndex(found, &removed);
        }
        write_text(hostdir + "/npiv_vports_inuse", std::to_string(vports.size()) + "\n");
        return true;
    });
    return err ? fail(err) : (ssize_t)len;
}

}  // namespace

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
    return false;
}

void special_file_opened(Instance &inst, const std::string &path, int fd)
{
    std::string l = leaf(path);
    if (l == "drvtrc" || l == "fwtrc" || l == "fwsave")
        fill_trace(inst, path, fd);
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
    return ::write(fd, buf, len);
}

// One ethtool request, journalled like a driver command; its payload is the
// request's fixed part (for EEPROM requests cmd, magic, offset, len).
void journal(Instance &inst, Json::Value &state, const char *ifname, uint32_t cmd,
             const std::string &detail, int err)
{
    Json::Value entry;
    entry["pid"] = (Json::UInt)getpid();
    entry["node"] = std::string("ethtool:") + ifname;
    entry["transport"] = "ethtool";
    entry["request"] = cmd;
    entry["code"] = cmd;
    entry["payload"] = detail;
    entry["status"] = 0;
    entry["errno"] = err;
    if (state["control"].get("journal", true).asBool())
        inst.store.journal(entry);
}

int eeprom(Json::Value &state, Json::Value &fn, struct ethtool_eeprom *req, std::string &detail)
{
    Json::Value &ad = state["adapters"][fn.get("adapter", 0).asUInt()];
    uint32_t magic = uint_of(fn["vendor_id"], 0) | (uint_of(fn["device_id"], 0) << 16);
    if (req->magic != magic)
        return EINVAL;
    detail = to_hex(reinterpret_cast<const uint8_t *>(req), sizeof *req);
    if (req->cmd == ETHTOOL_GEEPROM) {
        Json::Value *part = flash_part_at(ad, req->offset);
        if (!part || req->len > (*part)["size"].asUInt())
            return EINVAL;
        std::vector<uint8_t> data = flash_read(*part, req->len);
        if (!data.empty())
            memcpy(req->data, data.data(), data.size());
        return 0;
    }
    // A write carries its length in front, 4 bytes before the partition.
    if (req->len < 4)
        return EINVAL;
    Json::Value *part = flash_part_at(ad, req->offset == 0 ? 0 : req->offset + 4);
    uint32_t len =
        req->data[0] | (req->data[1] << 8) | (req->data[2] << 16) | ((uint32_t)req->data[3] << 24);
    if (!part || len != req->len - 4 || len > (*part)["size"].asUInt())
        return EINVAL;
    flash_write(*part, req->data + 4, len);
    return 0;
}

int flashdev(Instance &inst, Json::Value &state, Json::Value &fn, struct ethtool_flash *req,
             std::string &detail)
{
    std::string name(req->data, strnlen(req->data, sizeof req->data));
    detail = to_hex(reinterpret_cast<const uint8_t *>(req), sizeof *req);
    if (name.empty() || name.find('/') != std::string::npos || req->region != 2)
        return EINVAL;
    std::string path = inst.root + "/lib/firmware/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return ENOENT;
    std::string image;
    if (!read_file(path, image))
        return EIO;
    Json::Value &ad = state["adapters"][fn.get("adapter", 0).asUInt()];
    ad["last_fw_file"] = name;
    ad["last_fw_file_mode"] = (unsigned)(st.st_mode & 07777);
    Json::Value *part = flash_part(ad, QVT_FLASH_PART_FWIMG, 0);
    if (!part || image.size() > (*part)["size"].asUInt())
        return EFBIG;
    flash_write(*part, reinterpret_cast<const uint8_t *>(image.data()), image.size());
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
    char ifname[IFNAMSIZ + 1] = {0};
    memcpy(ifname, ifr->ifr_name, IFNAMSIZ);
    uint32_t cmd;
    memcpy(&cmd, ifr->ifr_data, sizeof cmd);
    int err = 0;
    bool ok = inst.store.with_state([&](Json::Value &state) {
        std::string detail;
        Json::Value *fn = function_by(state, "eth_name", ifname);
        const Json::Value &forced = state["control"]["force"]["ethtool-" + std::to_string(cmd)];
        if (!fn)
            err = ENODEV;
        else if (forced["errno"].asInt() > 0)
            err = forced["errno"].asInt();
        else if (cmd == ETHTOOL_GEEPROM || cmd == ETHTOOL_SEEPROM)
            err = eeprom(state, *fn, reinterpret_cast<struct ethtool_eeprom *>(ifr->ifr_data),
                         detail);
        else if (cmd == ETHTOOL_FLASHDEV)
            err = flashdev(inst, state, *fn,
                           reinterpret_cast<struct ethtool_flash *>(ifr->ifr_data), detail);
        else
            err = EOPNOTSUPP;
        journal(inst, state, ifname, cmd, detail, err);
        return err == 0 && cmd != ETHTOOL_GEEPROM;
    });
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
