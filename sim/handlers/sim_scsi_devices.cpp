// The SCSI device tree of the simulated LUNs and its delete and scan files.
#include "sim_scsi_devices.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../sim_instance.h"
#include "../sim_journal_line.h"
#include "../sim_store.h"
#include "../sim_views.h"

namespace qvtsim {

namespace {

const char *const kScsiDevice = "/sys/class/scsi_device/";
// Has no trailing slash, because the host number follows directly. Unlike kScsiDevice it is
// matched against paths without the instance root.
const char *const kScsiHost = "/sys/class/scsi_host/host";

// sda..sdz, sdaa.. as the kernel names disks.
std::string disk_name(unsigned index)
{
    // Counts in base 26 without a zero digit, hence the + 1 and the i - 1. Index 0 gives sda and
    // 25 gives sdz. For 26, i runs 27, then 1, each giving an 'a', so the name is sdaa.
    std::string letters;
    for (unsigned i = index + 1; i > 0; i = (i - 1) / 26)
        letters.insert(letters.begin(), (char)('a' + (i - 1) % 26));
    return "sd" + letters;
}

// Host, bus, target and lun, with the bus fixed at 0: for example 3:0:2:1. Layout and deletion
// must form the same text to reach the same folder.
std::string address(const Json::Value &d)
{
    return std::to_string(d["host"].asInt()) + ":0:" + std::to_string(d["target"].asInt()) + ":" +
           std::to_string(d["lun"].asUInt());
}

bool touch(const std::string &path)
{
    // Without O_TRUNC an existing file keeps its contents, so repeating the layout does no harm.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool link_to(const std::string &target, const std::string &path)
{
    // A link already there counts as success, so a partly built folder can be completed. Its old
    // target is not compared with the new one.
    return ::symlink(target.c_str(), path.c_str()) == 0 || errno == EEXIST;
}

bool exists(const std::string &path)
{
    struct stat st;
    // lstat looks at the entry itself, so a link whose target is absent still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

bool lay_out_device(const std::string &root, const Json::Value &d)
{
    std::string dev = root + kScsiDevice + address(d) + "/device";
    // Once ok turns false the remaining steps are skipped by the && chain, which leaves errno for
    // scsi_sysfs_write to report.
    bool ok = make_dirs(dev) && touch(dev + "/delete");
    int sg = d["sg"].asInt();
    std::string generic = d["generic"].asString();
    // A negative number means no generic node at all. Otherwise sg3 appears either as the flat
    // entry scsi_generic:sg3 for "older" or as the folder scsi_generic/sg3, and in both cases also
    // under /dev.
    if (sg >= 0) {
        std::string name = "sg" + std::to_string(sg);
        ok = ok && (generic == "older" ? touch(dev + "/scsi_generic:" + name)
                                       : make_dirs(dev + "/scsi_generic/" + name));
        ok = ok && touch(root + "/dev/" + name);
    }
    // A tape has no disk name or block entry, so it must leave before those are read.
    if (d.isMember("tape"))
        return ok &&
               link_to("../../../../../class/scsi_tape/" + d["tape"].asString(), dev + "/tape");
    // The disk name is exposed in one of three shapes: a link called block:sda, a link called
    // block whose target leads to the disk, or a real folder block/sda.
    std::string block = d["block"].asString(), disk = d["disk"].asString();
    if (block == "name")
        return ok && link_to("../../../../block/" + disk, dev + "/block:" + disk);
    if (block == "link")
        return ok && link_to(d["block_target"].asString(), dev + "/block");
    return ok && make_dirs(dev + "/block/" + disk);
}

// Removes `path` and what it holds, links not followed.
void remove_tree(const std::string &path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return;
    // The type comes from lstat, so a link to a folder is unlinked and not entered. Device folders
    // hold links leading out of the tree, and following them would delete what they point to.
    if (S_ISDIR(st.st_mode)) {
        if (DIR *d = ::opendir(path.c_str())) {
            // The entries . and .. must be skipped, or the recursion would loop or climb to the
            // parent. The contents go first because rmdir removes only empty folders.
            while (struct dirent *e = ::readdir(d))
                if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                    remove_tree(path + "/" + e->d_name);
            ::closedir(d);
        }
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

std::string trimmed(const char *text, size_t len)
{
    std::string t(text, len);
    // A shell's echo ends its text with a newline, so "1\n" must compare equal to "1". Leading
    // blanks are kept and make the text invalid.
    while (!t.empty() && (t.back() == '\n' || t.back() == ' '))
        t.pop_back();
    return t;
}

void journal(Instance &inst, const Json::Value &state, const std::string &path, const char *text,
             size_t len, int err)
{
    if (!member(member(state, "control"), "journal").asBool())
        return;
    JournalLine line;
    // The request, code and status stay 0, as a sysfs write carries no command; its outcome is in
    // errno. With payload journaling off, the payload is passed with length 0 and the line is
    // still written.
    line.num("pid", current_pid())
        .str("node", path)
        .str("transport", "sysfs")
        .num("request", 0)
        .num("code", 0)
        .hex("payload", text, inst.store.journal_payload(state) ? len : 0)
        .num("status", 0)
        .num("errno", err);
    inst.store.journal(line.finish());
}

}  // namespace

// Walks functions, remote ports and LUNs in topology order and numbers sg, disk and tape names
// across all hosts. Names thus depend on position: a LUN added early shifts the names after it.
// The records carry the fields lay_out_device and scsi_device_by_sg read.
Json::Value scsi_devices_of(const Json::Value &state)
{
    Json::Value out(Json::arrayValue);
    int sg = 0;
    unsigned disks = 0, tapes = 0, turn = 0;
    const char *const forms[] = {"name", "link", "dir"};
    const Json::Value &fns = member(state, "functions");
    for (Json::ArrayIndex fi = 0; fi < fns.size(); fi++) {
        const Json::Value &fn = fns[fi];
        int host = member(fn, "host").asInt();
        if (host < 0 || !FunctionView(fn).is_fc_side())
            continue;
        const Json::Value &rports = member(fn, "rports");
        for (Json::ArrayIndex k = 0; k < rports.size(); k++) {
            const Json::Value &rport = rports[k];
            for (const Json::Value &lun : member(rport, "luns")) {
                unsigned l = lun.asUInt();
                const Json::Value &opt =
                    member(member(rport, "lun_options"), std::to_string(l).c_str());
                Json::Value d(Json::objectValue);
                d["host"] = host;
                d["target"] = k;
                d["lun"] = l;
                d["fn"] = fi;
                d["rport"] = k;
                std::string generic = member(opt, "generic").asString();
                d["generic"] = generic.empty() ? "dir" : generic;
                // A device without a generic node gets -1 and uses up no number: three LUNs with
                // the second set to "none" get 0, -1 and 1.
                d["sg"] = generic == "none" ? -1 : sg++;
                if (member(opt, "tape").asBool()) {
                    d["tape"] = "st" + std::to_string(tapes++);
                } else {
                    std::string block = member(opt, "block").asString();
                    // Disks without a choice of their own take the three shapes in turn: name,
                    // link, dir, then name again. Tapes and disks with an explicit shape do not
                    // advance the turn.
                    d["block"] = block.empty() ? forms[turn++ % 3] : block;
                    d["disk"] = disk_name(disks++);
                    std::string target = member(opt, "block_target").asString();
                    d["block_target"] =
                        target.empty() ? "../../../../../../block/" + d["disk"].asString() : target;
                }
                out.append(d);
            }
        }
    }
    return out;
}

bool lay_out_scsi_devices(const std::string &root, const Json::Value &state, int host)
{
    // The parent folder is made even when no device follows.
    if (!make_dirs(root + "/sys/class/scsi_device"))
        return false;
    for (const Json::Value &d : member(state, "scsi_devices")) {
        // A negative host selects the devices of all hosts.
        if (host >= 0 && d["host"].asInt() != host)
            continue;
        // Devices whose folder is present are left untouched, so a rescan restores only those that
        // were deleted.
        if (exists(root + kScsiDevice + address(d)))
            continue;
        if (!lay_out_device(root, d))
            return false;
    }
    return true;
}

const Json::Value &scsi_device_by_sg(const Json::Value &state, int sg)
{
    // Results are returned by reference, so a miss needs a null value that outlives the call.
    static const Json::Value none;
    // Devices without a generic node are stored with -1, so a negative number would otherwise
    // match the first of them.
    if (sg < 0)
        return none;
    for (const Json::Value &d : member(state, "scsi_devices"))
        if (d["sg"].asInt() == sg)
            return d;
    return none;
}

bool is_scsi_sysfs_file(const std::string &path)
{
    int h, b, t, l;
    char tail[8];
    if (sscanf(path.c_str(), "/sys/class/scsi_device/%d:%d:%d:%d/device/delete%1s", &h, &b, &t, &l,
               tail) == 4)
        return true;
    return sscanf(path.c_str(), "/sys/class/scsi_host/host%d/scan%1s", &h, tail) == 1;
}

ssize_t scsi_sysfs_write(Instance &inst, const std::string &path, const char *text, size_t len)
{
    std::string t = trimmed(text, len);
    // Collects the outcome inside the callback. errno is set from it only at the end, because
    // journaling in between may overwrite errno.
    int err = 0;
    inst.store.read_state([&](const Json::Value &state) {
        int h = -1, b, tg, l;
        char tail[8];
        if (path.compare(0, strlen(kScsiHost), kScsiHost) == 0) {
            if (t != "- - -" ||
                sscanf(path.c_str(), "/sys/class/scsi_host/host%d/scan%1s", &h, tail) != 1) {
                err = EINVAL;
            } else {
                if (!lay_out_scsi_devices(inst.root, state, h))
                    err = errno ? errno : EIO;
                // Bumped after a failed layout too, since some folders may have been made before
                // it stopped.
                inst.store.shared().bump_tree_epoch();  // once the folders changed
            }
        } else if (t != "1" ||
                   sscanf(path.c_str(), "/sys/class/scsi_device/%d:%d:%d:%d/device/delete%1s", &h,
                          &b, &tg, &l, tail) != 4) {
            err = EINVAL;
        } else {
            std::string base = inst.root + kScsiDevice + std::to_string(h) + ":" +
                               std::to_string(b) + ":" + std::to_string(tg) + ":" +
                               std::to_string(l);
            // The sg number is known only from the state's list, so the /dev node is found there.
            // Listed devices are all on bus 0, hence the test on b.
            for (const Json::Value &d : member(state, "scsi_devices"))
                if (d["host"].asInt() == h && b == 0 && d["target"].asInt() == tg &&
                    d["lun"].asInt() == l && d["sg"].asInt() >= 0)
                    ::unlink((inst.root + "/dev/sg" + std::to_string(d["sg"].asInt())).c_str());
            // Only files go; the device stays in the state's list, so a later scan of its host
            // lays it out again. Deleting a device whose folder is already gone does nothing and
            // succeeds.
            remove_tree(base);
            inst.store.shared().bump_tree_epoch();  // once the folders changed
        }
        // Refused writes are journaled as well, with their error and the text as it came, before
        // trimming.
        journal(inst, state, path, text, len, err);
    });
    if (err) {
        errno = err;
        return -1;
    }
    // Reports the full length, trimmed characters included, as a smaller count would look like a
    // partial write to the caller.
    return (ssize_t)len;
}

}  // namespace qvtsim
